/*
 * Turns the fixed set of window references into a list that code can walk, pairing each window
 * with a printable name. The list is written by hand in the order of the struct's fields, so a new
 * field has to be added here as well or walkers will miss it. It is built afresh at each call and
 * reflects the references as they are at that moment.
 */
#include "home_ui/hub_windows.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;

// The pointers are borrowed and can be null, so a caller checks each before use. The names view
// string literals and stay valid for the whole run.
std::vector<std::pair<std::string_view, Window*>> HubWindows::Windows() const {
    // Names follow the field, not the type: a LevelSelectionCanvas is listed as "LevelSelection".
    return {{"DlgUiController", DlgUiController.Get()},
            {"SceneUiController", SceneUiController.Get()},
            {"LevelSelection", LevelSelection.Get()},
            {"HomeEditorCanvas", HomeEditorCanvas.Get()},
            {"SettingMenu", SettingMenu.Get()},
            {"ShopMenu", ShopMenu.Get()},
            {"Match3StartMenu", Match3StartMenu.Get()},
            {"OnlineMatch3Menu", OnlineMatch3Menu.Get()},
            {"PowerUpPurchase", PowerUpPurchase.Get()},
            {"Match3GameUi", Match3GameUi.Get()},
            {"Match3OutOfMoves", Match3OutOfMoves.Get()},
            {"UiBackground", UiBackground.Get()},
            {"Match3Win", Match3Win.Get()},
            {"PauseMenu", PauseMenu.Get()},
            {"BlueprintController", BlueprintController.Get()},
            {"HomeLevelWinning", HomeLevelWinning.Get()},
            {"PreMatch3", PreMatch3.Get()},
            {"AlertBox", AlertBox.Get()},
            {"EnergyReduction", EnergyReduction.Get()},
            {"NoEnergy", NoEnergy.Get()},
            {"ExitConfirmAfterMove", ExitConfirmAfterMove.Get()},
            {"CoinsAnimator", CoinsAnimator.Get()},
            {"ExitGame", ExitGame.Get()},
            {"SocialMenu", SocialMenu.Get()},
            {"RateUsMenu", RateUsMenu.Get()},
            {"LeaderBoardMenu", LeaderBoardMenu.Get()},
            {"MyProfileMenu", MyProfileMenu.Get()},
            {"PublicProfileMenu", PublicProfileMenu.Get()},
            {"EventPopUp", EventPopUp.Get()},
            {"DailyReward", DailyReward.Get()},
            {"PurchaseSuccessScreen", PurchaseSuccessScreen.Get()},
            {"ShopOffersScreen", ShopOffersScreen.Get()}};
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
