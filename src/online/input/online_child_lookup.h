#pragma once
// FindChildComponent: the online screens find their panels and labels by a part of the name.

#include <cstddef>
#include <string_view>

#include "platform/scene/scene_object.h"

namespace Quillmoor::Online {

// ASCII case folding: the names searched for are the screens' own Latin names.
bool NameContainsIgnoringCase(std::string_view name, std::string_view fragment);

// The component of the first object under the root (the root and inactive objects included, in
// hierarchy order) whose name holds the fragment and that carries one; none otherwise.
template <typename T>
T* FindChildComponent(Platform::SceneObject* root, std::string_view fragment) {
    if (!root) return nullptr;
    T* found = nullptr;
    root->ForEachDepthFirst([&](Platform::SceneObject& object) {
        if (NameContainsIgnoringCase(object.name(), fragment)) found = object.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

}  // namespace Quillmoor::Online
