/*
 * Gives each test a profile and wallet in a folder of its own beside the drawn board, and builds
 * the canvases and power-up records that windows need. SetUp runs the base first, then makes the
 * folder, the module, the profile and last the wallet, since each needs what came before. TearDown
 * deletes the folder before the base shuts down.
 */
#pragma once
// The level windows' tests: the drawn-board base (headless engine at 1/60 s) with a canvas, a
// profile module on a temporary folder holding one profile and its wallet, and power-up records
// made in place.

#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/match3_view/board_look_fixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Quillmoor::Match3::View::Testing {

class LevelWindowsTest : public BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        // Seed and test name keep the folders of a suite's tests apart; one left by an earlier run
        // is removed first, so the test starts with an empty folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("quillmoor-windows-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("test-device"); };
        profiles = std::make_shared<Profile::ProfileModule>(env);
        profile = profiles->Create();
        profile->BindWallet();
        // Borrowed from the profile, so it is valid only while the profile keeps that wallet.
        wallet = profile->Wallet.get();
    }
    void TearDown() override {
        // With an error code a failed removal does not throw, so the base TearDown still runs.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        BoardLookTest::TearDown();
    }

    Platform::SceneObject& Canvas() {
        auto& root = MakeObject("Canvas");
        Platform::UI::EnsureRectTransform(root).SetSizeDelta({720, 1280});
        root.AddComponent<Platform::UI::Canvas>();
        return root;
    }
    static Profile::PowerUpData PowerUp(Economy::CurrencyName currency, std::uint32_t price = 40) {
        Profile::PowerUpData data;
        data.CurrencyName = currency;
        // Currencies 4, 7 and 9 upwards are pre-game power-ups, the rest in-game: 7 gives PreGame,
        // 8 gives InGame.
        data.Situation = static_cast<int>(currency) == 4 || static_cast<int>(currency) == 7 || static_cast<int>(currency) >= 9
                             ? Profile::PowerUpSituation::PreGame
                             : Profile::PowerUpSituation::InGame;
        data.ShowName = "name " + Economy::CurrencyNameText(currency);
        data.Description = "about " + Economy::CurrencyNameText(currency);
        data.PriceByGem = price;
        data.NumberOfPacks = 3;
        return data;
    }
    // Rounds to whole 1/60 s frames: 0.33 s is 19.8, plus 0.5 is 20.3, cut to 20 steps. Zero or
    // less steps nothing.
    void StepSecondsExact(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) Step();
    }

    std::filesystem::path dataDir;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    Economy::Wallet* wallet = nullptr;
};

}  // namespace Quillmoor::Match3::View::Testing
