// A campaign level played from the home screen, headless and by injected touches: the play
// button, the start window's Play, the cover over the gameplay background, the head-up display,
// the predictor's best moves dragged from piece to neighbour, Next on the win window, and home
// again with the won coins flying to the header; the saved profile holds the level as won.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "core/controllers/controller.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "home_ui/game_ui_manager.h"
#include "home_design/meta/meta_controller.h"
#include "main/home_level_play.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/clock.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

// The system's time with its milliseconds pinned: a board seeds itself from them, and a few
// seeds of the first level are lost by the predictor's moves.
class PinnedMillisecondClock final : public IClock {
public:
    // The pinned value: UtcNow reports millisecond 5 whatever the system clock says.
    static constexpr int kMillisecond = 5;
    DateTime UtcNow() const override {
        const DateTime now = SystemClock::Instance().UtcNow();
        // Shifts by the difference, between +5 ms and -994 ms, and leaves the second alone: 12.123
        // s moves by 5 - 123 = -118 ms to 12.005 s. Ticks below a millisecond pass through.
        return now.AddTicks((kMillisecond - now.Millisecond()) * TimeSpan::TicksPerMillisecond);
    }
    // Left real, so time measured through it still runs on while the milliseconds above stand
    // still.
    TimeSpan Elapsed() const override { return SystemClock::Instance().Elapsed(); }
};

class HomeLevelFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Cases within one process share the name, so
        // SetUp also clears the folder before booting.
        dataDir = std::filesystem::temp_directory_path() / ("glimmark-home-flow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        Clock::SetCurrent(std::make_shared<PinnedMillisecondClock>());
        Boot();
    }
    // Shared by SetUp and Relaunch. It leaves the data folder as it finds it, so a second boot
    // reads what the first one wrote.
    void Boot() {
        host = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        BootGame(host->engine(), options);
        // AtRest and CellPoint cast the board's view to this drawn type. With another view no
        // tutorial would be dismissed and no cell could be turned into a screen point.
        Match3::View::Drawn::InstallDrawnBoardView();
    }
    // The process goes without another frame (as a kill would) and the game starts again.
    void Relaunch() {
        // Both point into the host's scene, so they are cleared before it is destroyed. ReachHome
        // must run again before a test uses them.
        hub = nullptr;
        play = nullptr;
        host.reset();
        ResetStatics();
        Boot();
    }
    void TearDown() override {
        // The game goes first, so none of it is still running when its statics are reset and its
        // folder is deleted.
        host.reset();
        ResetStatics();
        Clock::ResetForTests();
        std::filesystem::remove_all(dataDir);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
    }
    // Tests before each step, so a condition that already holds costs no frame, and once more
    // after the last one. A timeout returns false without failing the test; callers assert where
    // it matters. A predicate that returns false at all times makes this a plain wait.
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            host->Step();
        }
        return done();
    }
    // A null component counts as not shown, and so does one whose parent is inactive.
    static bool Shown(const Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    void Tap(UI::Button& button) {
        const Rect r = UI::ScreenRectOf(*button.sceneObject().GetComponent<UI::RectTransform>());
        // Taps the centre of the button, with the vertical axis turned round: a rect at y 100 with
        // height 80 has its centre at 140 and is tapped at 1280 - 140 = 1140.
        host->Tap({r.x + r.width / 2, 1280 - (r.y + r.height / 2)});
        host->Step();
        host->Step();
    }
    Match3::Board* Board() const { return controller() ? controller()->CurrentBoard() : nullptr; }
    Match3::PuzzleController* controller() const { return play ? play->controller() : nullptr; }
    // True when a swap can be dragged. It also acts: it presses OK on tutorials until none takes
    // it, because an open one would hold the board. A finished level gives false, so waits that
    // may end with the level must test IsFinished too. The hub must be set by ReachHome first.
    bool AtRest() {
        auto* board = Board();
        if (!board || Match3::QuestGiver::IsFinished()) return false;
        if (controller()->CurrentStateName() != "Puzzle Play") return false;
        if (auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(board->BoardView()))
            while (view->Tutorials().PressOk()) {
            }
        return Match3::Editor::BoardWaitsForSwap(*board) && Shown(hub->Match3GameUi.Get()) && !Shown(hub->PreMatch3.Get());
    }
    // Goes from cell to world through the view, then to the screen through the puzzle's camera.
    // The result is given to the host as it is, without the flip Tap makes. Neither the board nor
    // its view is checked here, so call it on a board at rest.
    Vector2 CellPoint(Match3::Cells::Point cell) const {
        auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(Board()->BoardView());
        const Vector3 s = controller()->Match3Camera()->WorldToScreenPoint(view->CellToWorld(cell));
        return {s.x, s.y};
    }
    // False means the predictor found no move. True says that the gesture was made, not that the
    // board accepted the swap; the caller waits for the result.
    bool DragMove() {
        auto move = Match3::Editor::BestMoveOn(*Board(), false);
        if (!move) return false;
        const auto to = Match3::SwapBehaviour::GetTargetCoords(move->position, move->direction);
        host->Press(CellPoint(move->position));
        // Press, move and release each get a frame of their own, so the game sees a drag and not
        // one merged event.
        host->Step();
        host->Move(CellPoint(to));
        host->Step();
        host->Release();
        host->Step();
        return true;
    }
    // The level the play button enters now (0: none).
    static int NextLevel() {
        auto* meta = HomeDesign::MetaController::Instance();
        auto next = meta ? meta->GetNextCampaignMatch3Level() : nullptr;
        return next ? next->index : 0;
    }
    // Looked up anew on each call, because a relaunch builds another profile; a pointer kept from
    // before it would still show the old run's state. Null until the context and its profile
    // module exist.
    std::shared_ptr<Profile::PlayerProfileV3> Profile() const {
        auto context = Core::Controllers::Controller::Context;
        auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
        return profiles ? profiles->GetLatestActiveProfile() : nullptr;
    }

    // Up to the home screen with its icons, a first visit's dialogues tapped through.
    bool ReachHome() {
        // The hub and the play object are looked up on every pass, so on success they belong to
        // the scene now running. Each dialogue tap runs six more frames, which do not count
        // towards the 6000.
        return StepUntil([&] {
            Scene* active = SceneManager::GetActiveScene();
            hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
            play = SceneObject::FindObjectOfType<HomeLevelPlay>();
            if (hub && Shown(hub->DlgUiController.Get())) {
                host->Tap({360, 640});
                host->RunFrames(6);
            }
            return active && active->name() == kStartingStageScene && hub && play && Shown(hub->SceneUiController.Get());
        }, 6000);
    }
    // The play button, the start window's Play, the predictor's moves until the win window's
    // Next shows.
    void PlayToTheWinWindow() {
        // The event is raised directly, without a touch; the start window's Play below gets a real
        // tap.
        hub->SceneUiController->Mach3BtnPressed.Raise();
        ASSERT_TRUE(StepUntil([&] { return Shown(hub->Match3StartMenu.Get()); }, 300)) << "no start window";
        EXPECT_TRUE(hub->isMatch3Open());
        StepUntil([] { return false; }, 60);  // its opening plays out
        Tap(*hub->Match3StartMenu->_playButton);
        ASSERT_TRUE(StepUntil([&] { return Shown(hub->PreMatch3.Get()); }, 600)) << "no cover";
        ASSERT_TRUE(StepUntil([&] { return AtRest(); })) << "the board never waited for a swap";
        EXPECT_TRUE(hub->UiBackground->IsMatch3PresentationActive());
        // The same camera that CellPoint projects with, so the drags land on the cells as they are
        // drawn.
        EXPECT_EQ(hub->UiBackground->gameplayCamera(), controller()->Match3Camera());
        int moves = 0;
        // The limit of 40 ends the loop on a board that is not getting finished; the assertion
        // after the loop then reports it.
        while (moves < 40 && !Match3::QuestGiver::IsFinished()) {
            ASSERT_TRUE(DragMove()) << "no move at a rest";
            ++moves;
            // The last move finishes the level, after which AtRest stays false, so the finish has
            // to end this wait too.
            ASSERT_TRUE(StepUntil([&] { return AtRest() || Match3::QuestGiver::IsFinished(); }))
                << "no rest after move " << moves;
        }
        ASSERT_TRUE(Match3::QuestGiver::IsFinished());
        // The window alone is not enough: its Next button must exist and be shown, since a test
        // taps it afterwards.
        ASSERT_TRUE(StepUntil([&] { return Shown(hub->Match3Win.Get()) && hub->Match3Win->_nextButton &&
                                           Shown(hub->Match3Win->_nextButton.Get()); }, 3000))
            << "no win window";
    }

    std::filesystem::path dataDir;
    // Owns the running game. The two raw pointers below are borrowed from its scene and are valid
    // only while it lives.
    std::unique_ptr<HeadlessHost> host;
    GameUiManager* hub = nullptr;
    HomeLevelPlay* play = nullptr;
};

TEST_F(HomeLevelFlow, PlayButtonLevelIsWonAndNextBringsTheCoinsHome) {
    ASSERT_TRUE(ReachHome()) << "the home screen never came";
    auto profile = Profile();
    ASSERT_NE(profile, nullptr);
    // The start the later checks build on: with no level won the next one is 1, and after the win
    // these become 1 and 2.
    ASSERT_EQ(profile->State->LastMatch3LevelWon, 0);
    EXPECT_EQ(NextLevel(), 1);

    const std::uint32_t coinsBefore = profile->Wallet->GetAmount(Economy::CurrencyName::Coin);
    ASSERT_NO_FATAL_FAILURE(PlayToTheWinWindow());
    StepUntil([] { return false; }, 240);  // the counting plays out
    Tap(*hub->Match3Win->_nextButton);
    ASSERT_TRUE(StepUntil([&] { return Shown(hub->CoinsAnimator.Get()); }, 600)) << "the coins never flew home";
    EXPECT_FALSE(hub->isMatch3Open());
    EXPECT_FALSE(hub->UiBackground->IsMatch3PresentationActive());
    EXPECT_FALSE(Shown(hub->Match3GameUi.Get()));
    EXPECT_TRUE(Shown(hub->CoinsAnimator.Get()));
    // The wallet has grown while the coins are still in the air, so the payment does not wait for
    // the animation. Only growth is checked, which leaves the size of the reward free to change.
    EXPECT_GT(profile->Wallet->GetAmount(Economy::CurrencyName::Coin), coinsBefore);
    ASSERT_TRUE(StepUntil([&] { return !Shown(hub->CoinsAnimator.Get()); }, 600)) << "the coins never landed";
    EXPECT_TRUE(Shown(hub->SceneUiController.Get()));

    EXPECT_EQ(profile->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(NextLevel(), 2);
    // The saved profile holds the win.
    bool saved = false;
    // Searches each regular file at any depth, so the test does not depend on the profile's file
    // name. Nothing here asks for a save: the game must have written it by itself.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The character after the 1 must not be a digit, so "LastMatch3LevelWon": 1, matches and a
        // value of 12 does not.
        if (std::regex_search(text.str(), std::regex("\"LastMatch3LevelWon\"\\s*:\\s*1[^0-9]"))) saved = true;
    }
    EXPECT_TRUE(saved) << "no saved profile with the level won";
}

TEST_F(HomeLevelFlow, AGameClosedOnTheWinWindowKeepsTheWinAfterARestart) {
    ASSERT_TRUE(ReachHome()) << "the home screen never came";
    const std::uint32_t coinsBefore = Profile()->Wallet->GetAmount(Economy::CurrencyName::Coin);
    ASSERT_NO_FATAL_FAILURE(PlayToTheWinWindow());
    // The window only shows the win: it is paid and recorded already.
    EXPECT_EQ(Profile()->State->LastMatch3LevelWon, 1);
    // Taken while the win window is up, as the exact sum the restarted game must show.
    const std::uint32_t coinsWon = Profile()->Wallet->GetAmount(Economy::CurrencyName::Coin);
    EXPECT_GT(coinsWon, coinsBefore);

    // Gone before "ادامه" is pressed.
    Relaunch();
    ASSERT_TRUE(ReachHome()) << "the home screen never came back";
    EXPECT_EQ(Profile()->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(NextLevel(), 2);
    // Equality catches both errors: with 100 coins before and 150 at the window, 100 would mean a
    // lost reward and 200 a second payment.
    EXPECT_EQ(Profile()->Wallet->GetAmount(Economy::CurrencyName::Coin), coinsWon) << "paid once, and kept";
}

TEST_F(HomeLevelFlow, CappedOrMissingNextLevelShowsItsBoxAndHomeStaysUsable) {
    // Differs from ReachHome in that a pass that taps a dialogue returns false, so the icons are
    // judged only on a pass without one.
    ASSERT_TRUE(StepUntil([&] {
        hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        play = SceneObject::FindObjectOfType<HomeLevelPlay>();
        if (hub && Shown(hub->DlgUiController.Get())) {
            host->Tap({360, 640});
            host->RunFrames(6);
            return false;
        }
        return hub && play && Shown(hub->SceneUiController.Get());
    }, 6000)) << "the home screen never came";
    // Changes the profile in memory, far beyond the campaign, so that the next press of the play
    // button has no level to enter.
    Profile()->State->LastMatch3LevelWon = 100000;
    // Past the campaign's cap: the cap's message.
    hub->SceneUiController->Mach3BtnPressed.Raise();
    host->Step();
    EXPECT_TRUE(Shown(hub->AlertBox.Get()));
    // Both refusals use the same alert box, so the sender's tag is what tells the cap's message
    // from the missing level's.
    EXPECT_EQ(hub->AlertBox->senderName(), HomeDesign::MetaController::CampaignCapTag);
    EXPECT_EQ(hub->AlertBox->shownHeader(), HomeDesign::MetaController::CampaignCapHeader);
    hub->AlertBox->OnCloseBtnClicked();
    host->Step();
    // Without a cap the level simply does not exist.
    HomeDesign::MetaController::Instance()->_gameData->MaxAvailableMatch3Level = 0;
    hub->SceneUiController->Mach3BtnPressed.Raise();
    host->Step();
    EXPECT_TRUE(Shown(hub->AlertBox.Get()));
    EXPECT_EQ(hub->AlertBox->shownText(),
              HomeDesign::MetaController::Instance()->_gameData->NoMatch3Available.value_or(""));
    EXPECT_EQ(hub->AlertBox->senderName(), HomeLevelPlay::NoLevelTag);
    // The refusal must stop before the start window and leave the hub out of its match-3 mode, or
    // home would stay blocked behind it.
    EXPECT_FALSE(Shown(hub->Match3StartMenu.Get()));
    EXPECT_FALSE(hub->isMatch3Open());
    hub->AlertBox->OnCloseBtnClicked();
    host->Step();
    EXPECT_TRUE(Shown(hub->SceneUiController.Get()));
    EXPECT_TRUE(Shown(hub->HomeEditorCanvas.Get()));
}

}  // namespace
}  // namespace Quillmoor::Main
