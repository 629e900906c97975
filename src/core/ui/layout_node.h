#pragma once
// The built-in layouts place each part as a child rect pinned to one anchor point of its parent,
// with a size and an offset from that point.

#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {
class SceneObject;
namespace UI {
class RectTransform;
}
}  // namespace Quillmoor::Platform

namespace Quillmoor::Core::Modules::GUI {

Platform::UI::RectTransform& Node(Platform::SceneObject& parent, const char* name, Platform::Vector2 anchor,
                                  Platform::Vector2 size, Platform::Vector2 pos);
// Pinned to the parent's centre.
inline Platform::UI::RectTransform& Node(Platform::SceneObject& parent, const char* name, Platform::Vector2 size,
                                         Platform::Vector2 pos) {
    return Node(parent, name, {0.5f, 0.5f}, size, pos);
}

}  // namespace Quillmoor::Core::Modules::GUI
