#include "core/ui/layout_node.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Core::Modules::GUI {

Platform::UI::RectTransform& Node(Platform::SceneObject& parent, const char* name, Platform::Vector2 anchor,
                                  Platform::Vector2 size, Platform::Vector2 pos) {
    Platform::UI::RectTransform& rt = Platform::UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}

}  // namespace Quillmoor::Core::Modules::GUI
