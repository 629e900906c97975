/*
 * Logs window calls as short texts and drives a puzzle controller through a level without a real
 * screen. The manager fake owns the log and the window fakes, and hands them over through its
 * base's window pointers; the fixture builds the profile, the context and the controller around
 * it. A test calls EnterLevel, then Play to raise the start events and tick once, and after that
 * uses Report and Finish, which raise the quest giver's static events instead of clearing blocks.
 * The controller context and those events are shared statics, so SetUp has to run before a level
 * is entered and TearDown resets statics afterwards.
 */
#pragma once
// Recording level windows and a context with a real profile and wallet, for the puzzle
// controller's tests. Every window call is written to one log; the windows' events are
// raised by the tests.

#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "economy/wallet.h"
#include "match3/board/board.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/puzzle/states/enter_state.h"
#include "match3/puzzle/states/playing_state.h"
#include "platform/prefs/preferences.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "match3/views/board_view_factory.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "support/match3/recording_views.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Testing {

using CallLog = std::vector<std::string>;

// Compares whole entries, not prefixes: a call logged with an argument must be asked for with it,
// so "AddMoves 5" is counted but "AddMoves" alone finds nothing.
inline std::size_t CountOf(const CallLog& log, const std::string& call) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), call));
}

// The log is borrowed, not owned, so it has to outlive this window.
struct RecordingStartMenu : View::IMatch3StartMenu {
    CallLog* log;
    explicit RecordingStartMenu(CallLog* l) : log(l) {}
    // Logs before raising, so whatever the handlers of PlayConfirmed log comes after
    // "ConfirmPlay".
    void ConfirmPlay() override {
        log->push_back("ConfirmPlay");
        PlayConfirmed.Raise();
    }
    // Hiding finishes inside the call: the completion runs at once, after the entry is logged, so
    // no tick is needed to get past it. An empty completion is allowed.
    void HideBody(View::WindowCompletion done) override {
        log->push_back("HideBody");
        if (done) done();
    }
    void ShowBody() override { log->push_back("ShowBody"); }
    // The "Start." prefix separates this call from the HUD's method of the same name, since both
    // write to one log.
    void SelectPowerUp(const Profile::PowerUpData&) override { log->push_back("Start.SelectPowerUp"); }
    void UnSelectPowerUp(const Profile::PowerUpData&) override { log->push_back("Start.UnSelectPowerUp"); }
};

struct RecordingGameUi : View::IMatch3GameUi {
    CallLog* log;
    explicit RecordingGameUi(CallLog* l) : log(l) {}
    void UpdateOnMatches(const MoveData&) override { log->push_back("UpdateOnMatches"); }
    // The amount is part of the entry, so a test can tell a grant of 5 from a grant of 3 by the
    // text alone.
    void AddMoves(std::int32_t n) override { log->push_back("AddMoves " + std::to_string(n)); }
    void SelectPowerUp(const Profile::PowerUpData&) override { log->push_back("Hud.SelectPowerUp"); }
    void UnSelectPowerUp(const Profile::PowerUpData&) override { log->push_back("Hud.UnSelectPowerUp"); }
    void UsePowerUp(const Profile::PowerUpData&) override { log->push_back("Hud.UsePowerUp"); }
};

struct RecordingOutOfMoves : View::IMatch3OutOfMoves {
    CallLog* log;
    explicit RecordingOutOfMoves(CallLog* l) : log(l) {}
    void Init(const Match3Result&, const Profile::GameData*, const BoardData&, Profile::PlayerProfileV3*) override {
        log->push_back("OutOfMoves.Init");
    }
    // Only the availability flag reaches the log, as 1 or 0; the number passed with it is dropped.
    void VideoAvailable(bool a, std::int32_t) override { log->push_back(std::string("VideoAvailable ") + (a ? "1" : "0")); }
    void Close() override { log->push_back("OutOfMoves.Close"); }
};

struct RecordingPurchase : View::IPowerUpPurchase {
    CallLog* log;
    explicit RecordingPurchase(CallLog* l) : log(l) {}
    void Close() override { log->push_back("Purchase.Close"); }
};

struct RecordingNoEnergy : View::INoEnergy {
    CallLog* log;
    explicit RecordingNoEnergy(CallLog* l) : log(l) {}
    void SetData(Economy::Wallet*, std::uint32_t, Economy::EnergyModule*, Profile::ProfileModule*) override {
        log->push_back("NoEnergy.SetData");
    }
};

struct RecordingEnergyReduction : View::IEnergyReduction {
    CallLog* log;
    explicit RecordingEnergyReduction(CallLog* l) : log(l) {}
    void Open() override { log->push_back("EnergyReduction.Open"); }
};

// The window fakes and the base's pointers hold addresses inside this object, so it has to stay
// where it was built. The log is declared before the windows that point to it and is therefore
// destroyed after them.
struct RecordingGameUiManager : View::IGameUiManager {
    CallLog log;
    RecordingStartMenu start{&log};
    RecordingGameUi hud{&log};
    RecordingOutOfMoves outOfMovesWindow{&log};
    RecordingPurchase purchase{&log};
    RecordingNoEnergy noEnergyWindow{&log};
    RecordingEnergyReduction reduction{&log};
    std::vector<std::int32_t> hudExtraMoves;
    std::vector<std::uint32_t> winCoins;

    // Sets the base's window pointers to the fakes. A window left out here would not be recorded,
    // because the controller reaches the windows through this manager.
    RecordingGameUiManager() {
        startMenu = &start;
        gameUi = &hud;
        outOfMoves = &outOfMovesWindow;
        powerUpPurchase = &purchase;
        noEnergy = &noEnergyWindow;
        energyReduction = &reduction;
    }
    void CloseHomeLayers() override { log.push_back("CloseHomeLayers"); }
    void OpenMach3StartMenu(const BoardData&, bool) override { log.push_back("OpenStartMenu"); }
    void StartMatch3Game(const PuzzleQuestData&) override { log.push_back("StartMatch3Game"); }
    // The extra moves are kept as a number beside the log, one entry for each opening, so
    // hudExtraMoves lines up with the "OpenMatch3Game" entries.
    void OpenMatch3Game(const BoardData&, bool, std::int32_t extra) override {
        log.push_back("OpenMatch3Game");
        hudExtraMoves.push_back(extra);
    }
    void OpenMatch3OutOfMoves() override { log.push_back("OpenOutOfMoves"); }
    // Only the coins are kept, in winCoins; the other arguments are not recorded, so a test cannot
    // check them through this fake.
    void OpenMatch3Win(std::uint32_t coins, std::uint32_t, std::uint32_t, bool, std::uint32_t,
                       Profile::PlayerProfileV3*) override {
        log.push_back("OpenWin");
        winCoins.push_back(coins);
    }
    void OpenNoEnergy() override { log.push_back("OpenNoEnergy"); }
    void OpenExitConfirmation() override { log.push_back("OpenExitConfirmation"); }
    void OpenShopMenu(const std::string& source) override { log.push_back("OpenShop " + source); }
    void OpenSceneUiController() override { log.push_back("OpenSceneUiController"); }
    void ConfirmCloseMatch3Game() override { log.push_back("ConfirmCloseMatch3Game"); }
    void EndMatch3GameplayUi(bool) override { log.push_back("EndMatch3GameplayUi"); }
    void PopTopMostWindow() override { log.push_back("PopTopMostWindow"); }
};

// A level of 20 moves and reward 100 on a small board; a profile with energy 3.
class PuzzleTest : public Match3Test {
protected:
    // The order matters: the profile module needs the data directory, the context needs the
    // module, and the wallet exists only once Create has returned a profile.
    void SetUp() override {
        Match3Test::SetUp();
        // The seed and the test's name go into the directory name, so tests with different names
        // do not read each other's files.
        dataDir = std::filesystem::temp_directory_path() /
                  ("quillmoor-puzzle-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        // In-memory preferences keep the test away from the settings stored on the machine that
        // runs it.
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("test-device"); };
        profileModule = std::make_shared<Profile::ProfileModule>(env);
        profile = profileModule->Create();
        auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        context->AddInstance(profileModule);
        context->AddInstance(std::make_shared<Core::AssetStreaming::AssetLoader>(nullptr));
        // A static that controllers share, so it is set here, before a test can enter a level.
        Core::Controllers::Controller::Context = context;
        wallet().SetValue(Economy::CurrencyName::Energy, 3);
        gameData.LevelBonusRatio = 0.5f;
        gameData.MaxBonusRatio = 0.3f;
        controller.SetGameUi(&ui);
        controller.SetBoardView(&view);
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        // With an error code, a directory that cannot be removed does not throw out of TearDown,
        // and the base's TearDown still runs.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        Match3Test::TearDown();
    }

    // Builds a new level on each call, so a test may change its own copy. Ownership passes from
    // the builder's pointer to the shared one that EnterLevel takes.
    static std::shared_ptr<BoardData> Level(std::int32_t index = 5) {
        auto level = std::shared_ptr<BoardData>(LevelBuilder::FromRows({"RGC", "GCR", "CRG"}).Build().release());
        level->index = index;
        level->reward = 100;
        level->questData.totalMoves = 20;
        // A goal the board never meets, so the level only ends when a test says so.
        auto goal = std::make_shared<View::CellQuestView>();
        goal->tileName = "glass";
        goal->count = 50;
        level->questData.questDatas.push_back(goal);
        // Called last, once the index, reward, moves and goal are in place.
        level->Serialize();
        return level;
    }

    Economy::Wallet& wallet() { return *profile->Wallet; }
    std::uint32_t Amount(Economy::CurrencyName c) { return wallet().GetAmount(c); }

    // Without a level, a new default one with index 5 is used. Pass one built with Level(12), for
    // example, when the index matters.
    void EnterLevel(bool random = false, std::shared_ptr<BoardData> level = nullptr) {
        controller.Enter(level ? level : Level(), &gameData, false, random);
    }
    // From the start window to the play state.
    void Play() {
        // The three events follow the order of a real start: the play button, then the start and
        // the end of the opening sequence. The tick comes last and gives the controller one frame
        // after them.
        ui.Match3StartMenuPlayBtnClicked.Raise();
        ui.PreMatch3Started.Raise();
        ui.PreMatch3Finished.Raise();
        controller.Tick(0.016f);
    }
    // Goes through the static event, so a listener hears it without any block being cleared. The
    // data is a default MoveData; a test that needs moves or coupons in the report has to raise
    // its own.
    static void Report() { QuestGiver::OnBlocksMatched().Raise(MoveData{}); }
    // Ends the level with a chosen result, whatever the board and the goals say.
    // Finish(WinStatus::Win, 10, 4) reports a win with 10 moves left and 4 coupons; other fields
    // of the result keep their defaults.
    static void Finish(WinStatus status, std::int32_t movesLeft, std::int32_t coupons = 0) {
        Match3Result r;
        r.winStatus = status;
        r.RemainingMoves = movesLeft;
        r.TotalCoupons = coupons;
        QuestGiver::OnFinished().Raise(r);
    }
    std::string State() const { return controller.CurrentStateName(); }

    std::filesystem::path dataDir;
    std::shared_ptr<Profile::ProfileModule> profileModule;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    Profile::GameData gameData;
    RecordingGameUiManager ui;
    RecordingBoardView view;
    RecordingBoardServices services;
    // Declared last and so destroyed first, while the windows and the board view it was given
    // still exist.
    PuzzleController controller;
};

}  // namespace Quillmoor::Match3::Testing
