#pragma once
// The built-in UI prototypes: "CanvasRoot" (the canvas all top-level windows live under, with the
// app's event system) and the window prototypes under "Ui/Windows". Window prototypes are listed
// here, in registration order, because the engine's registry cannot be walked by folder.

#include "platform/scene/scene_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Core::Modules::GUI {

class UiPrototypes {
public:
    static constexpr std::string_view WindowsPath = "Ui/Windows";
    static constexpr std::string_view CanvasRootName = "CanvasRoot";

    // `name` is the part after "Ui/Windows/". Registers into the running engine too, when there is one.
    static void RegisterWindow(std::string_view name, Platform::PrototypeBuilder builder);
    // Full prototype names ("Ui/Windows/Shop"), in registration order.
    static std::vector<std::string> WindowPrototypeNames();
    // Registers every listed prototype the tree does not know yet, and the default "CanvasRoot".
    static void Install(Platform::SceneTree& tree);
    // The reset point for tests: forget the listed window prototypes.
    static void ResetForTests();

    // Overlay canvas scaled with the screen (720 × 1280 portrait), touch receiver, and a child
    // "EventSystem".
    static void BuildCanvasRoot(Platform::SceneObject& root);
};

}  // namespace Quillmoor::Core::Modules::GUI
