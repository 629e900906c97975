// The tests' helper reaches the reset point of every folder this program links through the
// link alone (nothing here names a reset point): a static left set in a low, a middle and the
// top folder is back to its first state after one call.
#include <gtest/gtest.h>

#include <functional>

#include "home_design/home_design_ova_mode.h"
#include "home_ui/standin_online_match3.h"
#include "main/home_stage_entry.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3_view/windows/match3_game_ui.h"
#include "platform/resources/resources.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

TEST(ResetAllStatics, PutsBackAStaticOfEveryFolderItLinks) {
    struct Row {
        const char* folder;
        std::function<void()> leaveSet;
        std::function<bool()> isBack;
    };
    const auto firstRoot = Platform::Resources::AssetRoot();
    const Row rows[] = {
        {"platform", [] { Platform::Resources::SetAssetRoot("/nowhere"); },
         [&] { return Platform::Resources::AssetRoot() == firstRoot; }},
        {"match3", [] { Match3::PuzzleController::IsCouponEvent = true; },
         [] { return !Match3::PuzzleController::IsCouponEvent; }},
        {"match3_view", [] { Match3::View::Drawn::Match3GameUi::DeveloperButtonsForAll() = true; },
         [] { return !Match3::View::Drawn::Match3GameUi::DeveloperButtonsForAll(); }},
        {"home_design", [] { HomeDesign::HomeDesignOvaMode::SetEnabled(true); },
         [] { return !HomeDesign::HomeDesignOvaMode::IsEnabled(); }},
        {"home_ui", [] { HomeDesign::Ui_Menus::OnlineMatch3PresentationExit::ExitCount() = 3; },
         [] { return HomeDesign::Ui_Menus::OnlineMatch3PresentationExit::ExitCount() == 0; }},
        {"main", [] { DeveloperRoom::Current() = DeveloperRoom{}; }, [] { return !DeveloperRoom::Current(); }},
    };
    for (const Row& row : rows) row.leaveSet();
    Testing::ResetAllStatics();
    for (const Row& row : rows) EXPECT_TRUE(row.isBack()) << row.folder;
}

}  // namespace
}  // namespace Quillmoor::Main
