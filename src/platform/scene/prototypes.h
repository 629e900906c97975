#pragma once
// Prototypes: named object-tree builders ("CanvasRoot", "Ui/Windows/Shop"), registered once and
// instantiated any number of times.
//   Prototypes::Register(name, builder)  - builder(root) fills a fresh root object
//   Prototypes::Has(name)
//   Instantiate(name, parent)            - builds one at the origin with no rotation under parent (nullptr:
//                                          a root of the active scene), named "<last path part>(Clone)";
//                                          Awake/OnEnable run after the builder returns

#include <string>
#include <string_view>

#include "platform/scene/scene_tree.h"

namespace Quillmoor::Platform {

class Prototypes {
public:
    static void Register(std::string name, PrototypeBuilder builder) {
        SceneTree::Require().RegisterPrototype(std::move(name), std::move(builder));
    }
    static bool Has(std::string_view name) { return SceneTree::Require().HasPrototype(name); }
};

inline SceneObject& Instantiate(std::string_view prototype, SceneObject* parent = nullptr) {
    return SceneTree::Require().InstantiatePrototype(prototype, parent);
}

}  // namespace Quillmoor::Platform
