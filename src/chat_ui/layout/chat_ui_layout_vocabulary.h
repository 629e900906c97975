#pragma once
// The small words every chat layout rule is told in: children by name, ensuring a component or a
// named child, the layout lock test, stretching and bands on rectangles.

#include <string_view>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Chat::Presentation::LayoutWords {

// The first direct child by that exact name.
inline Platform::SceneObject* DirectChild(const Platform::SceneObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (Platform::SceneObject& child = parent->GetChild(i); child.name() == name) return &child;
    return nullptr;
}

// Depth first in child order, each child's name tested before its own children; the start object
// itself only when asked.
Platform::SceneObject* FindDeep(Platform::SceneObject* root, std::string_view name, bool includeSelf = false);

template <typename T>
T& Ensure(Platform::SceneObject& object) {
    if (T* found = object.GetComponent<T>()) return *found;
    return object.AddComponent<T>();
}

// A new child of that name with a rectangle, on its parent's layer.
Platform::SceneObject& MakeChild(Platform::SceneObject& parent, std::string_view name);

// The direct child by that name as it is; when missing, made with a rectangle and the given parts.
template <typename... Parts>
Platform::SceneObject& EnsureChild(Platform::SceneObject& parent, std::string_view name) {
    if (Platform::SceneObject* found = DirectChild(&parent, name)) return *found;
    Platform::SceneObject& made = MakeChild(parent, name);
    (made.AddComponent<Parts>(), ...);
    return made;
}

inline bool Locked(const Platform::SceneObject* object) { return ChatUiInspectorLayout::ShouldLockLayout(object); }

inline Platform::UI::RectTransform* RectOf(Platform::SceneObject* object) {
    return object ? object->GetComponent<Platform::UI::RectTransform>() : nullptr;
}

// Anchors (0, 0)-(1, 1), offsets, anchored position zero, unit scale.
void Stretch(Platform::UI::RectTransform& rect);
// Stretched with the given insets from the left, bottom, right and top.
void StretchWithInsets(Platform::UI::RectTransform& rect, float left, float bottom, float right, float top);
// Anchored between the given fractions, zero offsets, pivot in the middle, unit scale.
void ApplyBand(Platform::UI::RectTransform& rect, Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);

}  // namespace Quillmoor::Chat::Presentation::LayoutWords
