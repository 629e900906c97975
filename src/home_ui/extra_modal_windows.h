#pragma once
// Windows of the folders above (the chat hub) that the home prototype gains among its modal
// windows, filled at boot: a property name (as the prototype's `skip` list names windows) and the
// builder of the window under the prototype's root. Empty in tests that build the home alone.

#include <functional>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

struct ExtraModalWindow {
    std::string name;
    std::function<Core::Modules::GUI::Window&(Platform::SceneObject& root)> build;
};

std::vector<ExtraModalWindow>& ExtraModalWindows();

}  // namespace Quillmoor::HomeDesign::Ui_Menus
