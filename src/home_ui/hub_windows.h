/*
 * Holds one reference for each modal window of the home scene, so that set-up fills a single
 * struct and later code asks it for a window by field. The struct has no logic beyond Windows(),
 * which lists the same fields by name. The full window headers are included because that list
 * converts each concrete pointer to the common Window base, which needs the complete types. Field
 * order matters to readers of the list, since it is meant to match the set-up order.
 */
#pragma once
// HubWindows: the home scene's modal windows, fetched once by the hub's set-up in one order (each
// window's own set-up runs as it is fetched). Optional ones may stay empty. The routers reach the
// windows of their subsystem here.

#include <string_view>
#include <utility>
#include <vector>

#include "core/startup/startup_scene_parts.h"
#include "core/ui/window.h"
#include "economy/energy/energy_windows.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_design/ui/home_windows.h"
#include "home_ui/windows/blueprint_controller.h"
#include "home_ui/windows/coins_animator.h"
#include "home_ui/windows/exit_game.h"
#include "home_ui/windows/game_ui_background.h"
#include "home_ui/windows/standin_home_windows.h"
#include "home_ui/windows/standin_level_shop_windows.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/online_match3_menu.h"
#include "match3_view/windows/pause_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/pre_match3_animated_view.h"
#include "platform/scene/ref.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

// Plain references with no check on access: Get() gives null for a window that was not found, so
// callers test it first. Many fields share the name of their type, and those types are written
// with a namespace in front (Ui_Menus::ShopMenu ShopMenu). Without it, the name would change its
// meaning inside the struct, which the language does not allow.
struct HubWindows {
    Platform::Ref<HomeDesign::DlgUiController> DlgUiController;
    Platform::Ref<Ui_Menus::SceneUiController> SceneUiController;
    Platform::Ref<HomeDesign::LevelSelectionCanvas> LevelSelection;
    Platform::Ref<HomeDesign::HomeEditorCanvas> HomeEditorCanvas;
    Platform::Ref<Ui_Menus::SettingMenu> SettingMenu;
    Platform::Ref<Ui_Menus::ShopMenu> ShopMenu;
    Platform::Ref<Match3::View::Drawn::Match3StartMenu> Match3StartMenu;
    Platform::Ref<Match3::View::Drawn::OnlineMatch3Menu> OnlineMatch3Menu;
    Platform::Ref<Match3::View::Drawn::PowerUpPurchase> PowerUpPurchase;
    Platform::Ref<Match3::View::Drawn::Match3GameUi> Match3GameUi;
    Platform::Ref<Match3::View::Drawn::Match3OutOfMoves> Match3OutOfMoves;
    // The type needs no namespace in front here, because the field's name differs from it.
    Platform::Ref<GameUiBackground> UiBackground;
    Platform::Ref<Match3::View::Drawn::Match3Win> Match3Win;
    Platform::Ref<Match3::View::Drawn::PauseMenu> PauseMenu;
    Platform::Ref<Ui_Menus::BlueprintController> BlueprintController;
    Platform::Ref<Match3::View::Drawn::HomeLevelWinning> HomeLevelWinning;
    Platform::Ref<Match3::View::Drawn::PreMatch3AnimatedView> PreMatch3;
    Platform::Ref<Controllers::AlertBox> AlertBox;
    Platform::Ref<Economy::EnergyReduction> EnergyReduction;
    Platform::Ref<Economy::NoEnergy> NoEnergy;
    Platform::Ref<Match3::View::Drawn::ExitConfirmAfterMove> ExitConfirmAfterMove;
    Platform::Ref<Ui_Menus::CoinsAnimator> CoinsAnimator;
    Platform::Ref<Ui_Menus::ExitGame> ExitGame;
    Platform::Ref<Ui_Menus::SocialMenu> SocialMenu;
    Platform::Ref<Ui_Menus::RateUsMenu> RateUsMenu;
    Platform::Ref<Ui_Menus::LeaderBoardMenu> LeaderBoardMenu;
    Platform::Ref<Ui_Menus::MyProfileMenu> MyProfileMenu;
    Platform::Ref<Ui_Menus::PublicProfileMenu> PublicProfileMenu;
    Platform::Ref<Ui_Menus::EventPopUp> EventPopUp;
    // Listed as "DailyReward", after the field; the type is DailyRewardUI.
    Platform::Ref<DailyRewardUI> DailyReward;
    Platform::Ref<Ui_Menus::PurchaseSuccessScreen> PurchaseSuccessScreen;
    Platform::Ref<Ui_Menus::ShopOffersScreen> ShopOffersScreen;

    // Every window property in set-up order, with its name (empty entries for missing windows).
    std::vector<std::pair<std::string_view, Core::Modules::GUI::Window*>> Windows() const;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
