#include "chat_ui/layout/chat_ui_inspector_layout.h"

#include "platform/scene/scene_object.h"

namespace Quillmoor::Chat::Presentation {

namespace {

// The component on the object itself, else on the nearest ancestor (inactive ones count: the
// lock belongs to the template, shown or not).
const ChatUiInspectorLayout* InspectorLayoutNearest(const Platform::SceneObject* context) {
    for (const Platform::SceneObject* o = context; o; o = o->parent())
        if (auto* found = o->GetComponent<ChatUiInspectorLayout>()) return found;
    return nullptr;
}

}  // namespace

bool ChatUiInspectorLayout::ShouldLockLayout(const Platform::SceneObject* context) {
    const ChatUiInspectorLayout* found = InspectorLayoutNearest(context);
    return found && found->LockLayoutAtRuntime();
}

bool ChatUiInspectorLayout::ShouldApplyRuntimeColors(const Platform::SceneObject* context) {
    const ChatUiInspectorLayout* found = InspectorLayoutNearest(context);
    return !found || !found->PreserveTemplateColors();
}

}  // namespace Quillmoor::Chat::Presentation
