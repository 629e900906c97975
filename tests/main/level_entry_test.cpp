// --enter-level 1 headless as a new player: the boot reaches the main menu, the level's start
// window opens, auto-start presses Play, the cover runs and the head-up display opens over the
// board; the first move takes one energy.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "main/startup_wiring.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/level_windows_hub.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;

void ResetStatics() {
    Quillmoor::Testing::ResetAllStatics();
}

// Boots once and then judges the run by the hub's list of recorded calls, so the order of the
// steps is checked without tying any of them to a frame number.
TEST(LevelEntry, EnterLevelOneRunsStartWindowCoverAndDisplay) {
    const auto dataDir = std::filesystem::temp_directory_path() / ("glimmark-enter-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    ResetStatics();
    std::ostringstream printed;
    SetSceneOutput(&printed);
    {
        // The inner block ends the host's life before the statics are reset and the data folder is
        // removed.
        auto host = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        options.developer["--enter-level"] = "1";
        BootGame(host->engine(), options);
        Match3::View::LevelWindowsHub* hub = nullptr;
        // The hub does not exist in the first frames, so it is looked up until found. If the 4000
        // frames run out, the assertions below tell a missing hub from a cover that never closed.
        for (int frame = 0; frame < 4000; ++frame) {
            host->Step();
            if (!hub) hub = SceneObject::FindObjectOfType<Match3::View::LevelWindowsHub>();
            if (hub && std::count(hub->calls.begin(), hub->calls.end(), "CoverClosed")) break;
        }
        ASSERT_NE(hub, nullptr);
        auto& calls = hub->calls;
        // Gives the position of the first such call, or the size of the list when it never came.
        // CoverClosed is checked against the size first, so each strict comparison after it also
        // proves that the earlier call was made: positions 0, 1, 2 and 3 pass, while a missing
        // call would read as the size and fail.
        auto at = [&](const char* call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
        ASSERT_LT(at("CoverClosed"), static_cast<long>(calls.size()));
        EXPECT_LT(at("OpenMach3StartMenu"), at("StartMatch3Game"));
        EXPECT_LT(at("StartMatch3Game"), at("OpenMatch3Game"));
        EXPECT_LT(at("OpenMatch3Game"), at("CoverClosed"));
        EXPECT_EQ(hub->Hud()->_levelNo->text(), "1");
        EXPECT_EQ(hub->Hud()->_remainingMoves->text(), "7");
        auto* controller = SceneObject::FindObjectOfType<Match3::PuzzleController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->CurrentStateName(), "Puzzle Play");

        auto* wallet = hub->ActiveProfile()->Wallet.get();
        const auto energy = wallet->GetAmount(Economy::CurrencyName::Energy);
        // Raising the event stands in for a move on the board, so no matching blocks have to be
        // found. Starting from 5 energy, the wallet must hold 4 afterwards.
        Match3::QuestGiver::OnBlocksMatched().Raise(Match3::MoveData{});
        EXPECT_EQ(wallet->GetAmount(Economy::CurrencyName::Energy), energy - 1);
        // The context is static and would outlive the host, so it is released while the host still
        // stands.
        Core::Controllers::Controller::Context.reset();
    }
    // The scene output still points at the local stream, so it is unset before the function ends.
    SetSceneOutput(nullptr);
    ResetStatics();
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace Quillmoor::Main
