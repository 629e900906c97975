#pragma once
// The drawn layouts of the icon layer (with its header and random-level tutorial) and of the
// challenge event pop-up, each an inactive-ready child of the hub's root.

#include "home_ui/icons/event_button.h"
#include "home_ui/icons/scene_ui_controller.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

SceneUiController& BuildSceneUiController(Platform::SceneObject& root);
EventPopUp& BuildEventPopUp(Platform::SceneObject& root);

}  // namespace Quillmoor::HomeDesign::Ui_Menus
