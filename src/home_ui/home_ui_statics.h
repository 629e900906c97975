#pragma once
// The home UI's one reset point: the hub's suppressed flag, the social actions' remote loader,
// the online match's stand-in presentation.

namespace Quillmoor::HomeDesign::Ui_Menus {

void ResetHomeUiStatics();

}  // namespace Quillmoor::HomeDesign::Ui_Menus
