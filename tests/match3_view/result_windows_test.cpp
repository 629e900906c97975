// The windows after play and around it: the win window's counts, characters, buttons and video
// rule, its self-closing online copy, the stage-complete window, the out-of-moves window driven by
// wallet events, the pack offer's prices, pause and leave, and the online menu shell.

#include "support/match3_view/level_windows_fixture.h"

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "economy/energy/energy_module.h"
#include "match3_view/standin_move_pack_shop.h"
#include "match3_view/windows/layout_kit.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/online_match3_menu.h"
#include "match3_view/windows/pause_menu.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/clock.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Economy::CurrencyName;
using namespace Drawn;

// Builds windows on the fixture's canvas, feeds them data, presses their buttons in code and steps
// fixed frames, then reads text, alpha, scale and active flags off the widgets. Animation checks
// hang on sound: a test waits for the cue that marks the start of a count and measures later
// moments in frames from there. Progress and balances live in the inherited profile and wallet,
// which the windows read, so tests write to them before SetData or Init and then watch what the
// window follows by itself. Some tests also replace global state such as the clock, the time scale
// or the overlay's close handler, and they put it back before they end.
class ResultWindowsTest : public LevelWindowsTest {
protected:
    void SetUp() override {
        // profile is inherited, so the base set-up has to run before the next line writes through
        // it.
        LevelWindowsTest::SetUp();
        profile->TutorialStepFinished = 14;
    }
    // Can be called repeatedly in one test: the prototype is registered just when the tree lacks
    // it, while a fresh player object is instantiated per call. The pointer belongs to that scene
    // object, not to the caller.
    Core::Modules::Audio::AudioPlayer* Player() {
        using Core::Modules::Audio::AudioPlayer;
        auto& tree = Platform::SceneTree::Require();
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        return Platform::Instantiate(AudioPlayer::PrototypeName).GetComponent<AudioPlayer>();
    }
    // Counts exact name matches in the whole list of cues so far, not those since the last check.
    // A test that expects 1 twice therefore proves that nothing was added in between.
    int Cues(const std::string& clip) const {
        const auto names = CueNames();
        return static_cast<int>(std::count(names.begin(), names.end(), clip));
    }
    // Steps to `seconds` after `start` (in frames of the fixed step).
    void At(int& frame, double seconds) {
        // The target is absolute and `frame` carries over between calls: At 0.5 stops at frame 30,
        // and a following At 1.05 runs 33 more to frame 63. Rounding, not truncation, keeps a
        // product just under a whole number from losing a frame. A time already passed steps
        // nothing.
        const int target = static_cast<int>(std::lround(seconds * 60));
        while (frame < target) {
            Step();
            ++frame;
        }
    }
    // std::stoi throws on empty text, and a count of zero is drawn as empty text, so that case is
    // mapped to 0. Values beyond int would throw too, which is why the largest counts below are
    // compared as strings.
    static int Number(const Platform::UI::TextLabel& t) { return t.text().empty() ? 0 : std::stoi(t.text()); }
};

// ---- the win window ----

TEST_F(ResultWindowsTest, WinCountsTheRewardPausesThenTheBonusWithCouponsCharactersAndButtons) {
    auto& win = Match3Win::Build(Canvas());
    win.Init();
    profile->State->LastMatch3LevelWon = 3;
    // The total is 140 and the first part 100, so the counter runs to 100, rests, and then adds
    // the remaining 40 as the bonus. The 3 is the coupon count.
    win.SetData(140, 100, 3, Player(), false, 30, profile.get());
    win.Open();
    auto& t = *win._winTransition.Get();
    EXPECT_EQ(t.WinStatus(), "both");
    // The frame in which this cue is first seen is time zero for the At calls that follow.
    // StepUntil gives a negative number when the 3 seconds run out, hence the check against 0.
    ASSERT_GE(StepUntil([&] { return Cues("CoinRotate") == 1; }, 3), 0);
    auto& coins = *t._coinsWonText.Get();
    auto& coupons = *t._couponsWonText.Get();
    EXPECT_TRUE(coins.sceneObject().activeSelf());
    EXPECT_TRUE(coupons.sceneObject().activeSelf());
    int frame = 0;
    At(frame, 0.5);
    // Half of the one-second count: 100 * 0.5 is 50 coins and 3 * 0.5 is 1.5 coupons. The
    // tolerances absorb rounding and a frame or two of offset.
    EXPECT_NEAR(Number(coins), 50, 4);
    EXPECT_NEAR(Number(coupons), 2, 1);
    EXPECT_EQ(Cues("CoinAddition"), 0);
    At(frame, 1.05);
    EXPECT_EQ(coins.text(), "100");
    EXPECT_EQ(coupons.text(), "3");
    // The cue marks the end of the first count: it was absent at half time and is there once 100
    // is reached.
    EXPECT_EQ(Cues("CoinAddition"), 1);
    At(frame, 1.55);
    EXPECT_EQ(coins.text(), "100");  // the pause
    At(frame, 2.1);
    // Halfway through the bonus: 100 plus half of 40 is 120, and by 2.65 s the full 140 is shown.
    EXPECT_NEAR(Number(coins), 120, 3);
    // The second character comes in at 2 s, the first after 2.5 s and its own 0.2 s.
    auto& second = *t._durnavImage.Get();
    auto& first = *t._kelvraCharacter.Get();
    EXPECT_GT(second.alpha(), 0);
    EXPECT_EQ(first.alpha(), 0);
    At(frame, 2.65);
    EXPECT_EQ(coins.text(), "140");
    // The first character is due at 2.5 + 0.2 = 2.7 s, so 2.65 s is just before it and 2.85 s just
    // after.
    EXPECT_EQ(first.alpha(), 0);
    At(frame, 2.85);
    EXPECT_GT(first.alpha(), 0);
    auto& buttons = *t._buttonsParent.Get();
    // The buttons start at scale zero and grow after the characters: nothing yet at 2.85 s, part
    // way at 3.2 s, full size by 3.6 s.
    EXPECT_EQ(buttons.localScale().x, 0);
    At(frame, 3.2);
    EXPECT_GT(buttons.localScale().x, 0);
    At(frame, 3.6);
    EXPECT_NEAR(buttons.localScale().x, 1, 1e-3);
    EXPECT_NEAR(second.rectTransform().anchoredPosition().y, -200, 1e-3);
    EXPECT_NEAR(first.rectTransform().anchoredPosition().y, -240, 1e-3);
    // Still one: the bonus count ends without a second cue.
    EXPECT_EQ(Cues("CoinAddition"), 1);
    EXPECT_TRUE(t._bothSecondVfx->activeSelf());
}

// The status picks which celebration plays. Coupons alone give "coupons", coins alone give
// "coins", and with neither the result falls back to "coins" too, so the table needs the row of
// two zeros.
TEST_F(ResultWindowsTest, WinStatusTable) {
    auto& win = Match3Win::Build(Canvas());
    win.Init();
    auto& t = *win._winTransition.Get();
    struct Row {
        std::uint32_t coins, coupons;
        const char* status;
    } rows[] = {{140, 3, "both"}, {0, 3, "coupons"}, {140, 0, "coins"}, {0, 0, "coins"}};
    for (const auto& r : rows) {
        // The same coin amount goes in as total and as first part, which leaves no bonus. The null
        // player is accepted here because just the status is read.
        t.Init(r.coins, r.coins, r.coupons, nullptr);
        EXPECT_EQ(t.WinStatus(), r.status) << r.coins << " " << r.coupons;
    }
    // The largest counts end exact.
    win.SetData(UINT32_MAX, UINT32_MAX - 1, UINT32_MAX, nullptr, false, 30, profile.get());
    win.Open();
    StepSeconds(4);
    // The last frame has to show the given integer itself. A 32-bit float cannot hold 4294967295
    // and would end on 4294967296, and a signed 32-bit value would have turned negative.
    EXPECT_EQ(t._coinsWonText->text(), "4294967295");
    EXPECT_EQ(t._couponsWonText->text(), "4294967295");
    // Switched off directly rather than through Close, so that the same window can be given new
    // data and opened again at once.
    win.sceneObject().SetActive(false);
    // A random level celebrates its coupons only; both zero counts stay empty.
    win.SetData(120, 100, 5, nullptr, true, 30, profile.get());
    // The status is settled by SetData, before Open. The random-level flag outweighs the 120
    // coins, which would otherwise have made it "both".
    EXPECT_EQ(t.WinStatus(), "coupons");
    win.Open();
    Step();
    EXPECT_TRUE(t._youWinCouponVfx->activeSelf());
    EXPECT_FALSE(t._youWinCoinVfx->activeSelf());
    EXPECT_FALSE(t._coinRotationVfx->activeSelf());
    StepSeconds(3);
    // Three seconds are well past the first count, so a coin label still hidden here was never
    // started, not merely late.
    EXPECT_FALSE(t._coinsWonText->sceneObject().activeSelf());
    EXPECT_EQ(t._couponsWonText->text(), "5");
}

// Next, the back button and the paid video are tried against one showing of the window, and then
// against a second, to see that the guard on Next is renewed by SetData and Open.
TEST_F(ResultWindowsTest, NextIsTakenOnceAndTheVideoRule) {
    auto& win = Match3Win::Build(Canvas());
    win.Init();
    int next = 0;
    auto sub = win.WinNextBtnClicked.Subscribe([&] { ++next; });
    profile->State->LastMatch3LevelWon = 1;
    win.SetData(140, 100, 0, nullptr, false, 30, profile.get());
    win.Open();
    win.VideoAvailable(true, 1);
    // With LastMatch3LevelWon at 1, an available video is not enough: the second argument has to
    // reach 2 before the button shows. The gem amount from SetData, 30, is written to the label
    // even while the button is hidden.
    EXPECT_FALSE(win.SeeAdsShown());
    EXPECT_EQ(win._gemsToGetFromVideoAd->text(), "30");
    win.VideoAvailable(true, 2);
    EXPECT_TRUE(win.SeeAdsShown());
    win.VideoAvailable(false, 2);
    EXPECT_FALSE(win.SeeAdsShown());
    // Back is swallowed on this window: it neither closes it nor counts as Next, so the player has
    // to choose a button.
    win.OnBackBtnPressed();
    EXPECT_TRUE(win.sceneObject().activeSelf());
    EXPECT_EQ(next, 0);
    win._nextButton->Press();
    win._nextButton->Press();
    // Two presses and a confirmed reward raise one event in total, because the first press has
    // already used up this showing.
    win.RewardConfirmed();
    EXPECT_EQ(next, 1);
    StepSeconds(1);
    EXPECT_FALSE(win.sceneObject().activeSelf());
    // A new showing takes Next again; a paid video after it changes nothing.
    win.SetData(140, 100, 0, nullptr, false, 30, profile.get());
    win.Open();
    // Here the order is reversed, with the reward first and the press second. The pair still adds
    // exactly one, taking the count from 1 to 2.
    win.RewardConfirmed();
    win._nextButton->Press();
    EXPECT_EQ(next, 2);
}

// Runs the same celebration at normal, half and double time scale and expects the same length in
// real time. On scaled time 3.4 s would become 6.8 s at 0.5 and 1.7 s at 2.
TEST_F(ResultWindowsTest, OnlineCelebrationHidesButtonsAndClosesItselfOnUnscaledTime) {
    Match3Win::RegisterPrototype();
    for (float scale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        auto& copy = Platform::Instantiate(Match3Win::PrototypeName, &Canvas());
        // The search includes inactive children, since the window may stay switched off until
        // Open.
        auto* win = copy.GetComponentInChildren<Match3Win>(true);
        ASSERT_NE(win, nullptr);
        win->Init();
        int closed = 0;
        auto sub = win->Closed.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++closed; });
        win->SetOnlineData(250, Player(), "Stage_2");
        // The level number is far above the video threshold, yet the button stays hidden: the
        // online presentation overrules the video rule.
        win->VideoAvailable(true, 9);
        win->Open();
        EXPECT_FALSE(win->SeeAdsShown());
        EXPECT_TRUE(win->IsOnlinePresentation());
        auto& t = *win->_winTransition.Get();
        // "Stage_2" selects entry 2 of the character images, and the two pictures on the window
        // come from that one entry.
        EXPECT_EQ(t._kelvraCharacter->sprite(), win->_characterImages[2].Kelvra);
        EXPECT_EQ(t._durnavImage->sprite(), win->_characterImages[2].Olvex);
        Platform::Time::SetTimeScale(scale);
        // Cue counts are cumulative, so without clearing them the second pass would find the cue
        // of the first and start measuring too early.
        audio->ClearCues();
        ASSERT_GE(StepUntil([&] { return Cues("CoinRotate") == 1; }, 3), 0);
        EXPECT_FALSE(t._buttonsParent->activeSelf());
        // The close begins 3.4 s after the count started (it hides the counts at once).
        int frames = 0;
        // The hidden coin label marks the start of the close. The cap of 600 frames, ten seconds,
        // ends the loop if the window never closes.
        while (t._coinsWonText->sceneObject().activeSelf() && frames < 600) {
            Step();
            ++frames;
        }
        // 3.4 s is 204 frames, and the tolerance allows three frames either way.
        EXPECT_NEAR(frames / 60.0, 3.4, 0.05);
        // The extra second lets the closing animation finish, because Closed is expected once it
        // is through. The scale is global and goes back to 1 before the next pass opens its own
        // copy.
        StepSeconds(1);
        Platform::Time::SetTimeScale(1);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(win->sceneObject().activeSelf());
        // The step after Destroy lets the removal take effect, so the next pass does not share the
        // canvas with the old copy.
        Platform::Destroy(copy);
        Step();
    }
}

TEST_F(ResultWindowsTest, OnlineArtFallsBackToTheLastDefaultAndADisabledCelebrationStops) {
    auto& win = Match3Win::Build(Canvas());
    win.Init();
    // A copy of the first entry with a different picture. If the search took the first match
    // instead of the last, the sprite compared below would be the old one.
    auto extra = win._characterImages.front();
    extra.Kelvra = Layout::ArtSprite("content/characters/Kelvra_Sad.svg", {220, 300});
    win._characterImages.push_back(extra);  // a second "default", the last one
    int closed = 0;
    auto sub = win.Closed.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++closed; });
    // No entry is called "Stage_99", so the lookup has to fall back to the default art.
    win.SetOnlineData(90, Player(), "Stage_99");
    auto& t = *win._winTransition.Get();
    EXPECT_EQ(t._kelvraCharacter->sprite(), extra.Kelvra);
    win.Open();
    ASSERT_GE(StepUntil([&] { return Cues("CoinRotate") == 1; }, 3), 0);
    // 0.4 s is inside the first count, so the window is switched off with animations still in
    // progress.
    StepSeconds(0.4);
    EXPECT_GT(t.RunningSequences(), 0u);
    win.sceneObject().SetActive(false);
    // No step lies between switching off and this check: the sequences have to be gone at once,
    // not at the next update.
    EXPECT_EQ(t.RunningSequences(), 0u);
    const std::string frozen = t._coinsWonText->text();
    const float alpha = t._durnavImage->alpha();
    // Five seconds would cover the rest of the count and the self-close at 3.4 s. Unchanged text
    // and alpha, no Closed event and no CoinAddition cue together show that no delayed step
    // survived.
    StepSeconds(5);
    EXPECT_EQ(t._coinsWonText->text(), frozen);
    EXPECT_EQ(t._durnavImage->alpha(), alpha);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Cues("CoinAddition"), 0);
}

// ---- the stage-complete window ----

class NoTimers : public Economy::IEnergyTimers {
public:
    // Drops the callback, so neither recharging nor the end of infinite energy can happen by
    // itself. Energy then changes just where the test asks for it.
    void After(Economy::EnergyTimerKind, double, std::function<void()>) override {}
    void CancelPending(Economy::EnergyTimerKind) override {}
};

TEST_F(ResultWindowsTest, StageCompleteShowsItsNumbersGrantsInfiniteEnergyAndResetsOnClose) {
    // The end time of infinite energy is computed from the current time, so the clock is faked
    // before the module exists. It is global and is reset at the end of the test.
    auto clock = Platform::Clock::InstallFake(Platform::DateTime(2024, 3, 14, 10, 0, 0, Platform::DateTimeKind::Utc));
    auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
    context->AddInstance(profiles);
    Profile::GameData data;
    wallet->SetCapacity(CurrencyName::Energy, 5);
    wallet->SetValue(CurrencyName::Energy, 1);
    auto& energy = MakeObject("Modules").AddComponent<Economy::EnergyModule>();
    // Set before OnRegister and Init, so both already run with the timers that never fire.
    energy.SetTimers(std::make_unique<NoTimers>());
    energy.OnRegister(*context);
    energy.Init(data);

    auto& stage = HomeLevelWinning::Build(Canvas());
    stage.Init();
    // The second overload brings the energy module and game data and fills in the numbers. It does
    // not grant anything yet; the grant comes with Open, as the checks on both sides of it show.
    stage.Init(&energy, data);
    EXPECT_EQ(stage._infiniteEnergyTime->text(), "30");
    EXPECT_EQ(stage._amountOfGems->text(), "80");
    EXPECT_FALSE(energy.IsInfiniteEnergyActive());
    stage.Open();
    EXPECT_TRUE(energy.IsInfiniteEnergyActive());
    // The end time lies 30 minutes ahead, the same number as on the label. The tolerance of 0.01
    // minutes is 0.6 s.
    EXPECT_NEAR((profile->State->InfiniteEnergyEndTime - Timers::GameTime::Now()).TotalMinutes(), 30, 0.01);
    StepSeconds(1.6);
    EXPECT_NEAR(stage._rewards->alpha(), 1, 1e-3);
    EXPECT_NEAR(stage._characters->anchoredPosition().y, 0, 1e-3);
    int ok = 0;
    auto sub = stage.OkClicked.Subscribe([&] { ++ok; });
    stage._okButton->Press();
    EXPECT_EQ(ok, 1);
    stage.Close();
    StepSeconds(0.1);
    EXPECT_FALSE(stage.sceneObject().activeSelf());
    // Closing rewinds the entry animation: the rewards are transparent and the characters are back
    // at -400, so another Open starts from the same pose.
    EXPECT_EQ(stage._rewards->alpha(), 0);
    EXPECT_EQ(stage._characters->anchoredPosition().y, -400);
    energy.TerminateInfiniteEnergy();
    Platform::Clock::ResetForTests();
}

// ---- the out-of-moves window ----

class OutOfMovesTest : public ResultWindowsTest {
protected:
    // The goal asks for 10 "glass" and the result says 4 remain. The two are joined by the tile
    // name, so both lists must use the same one. Level 3 matters as well, since the offer tests
    // list it among the levels with a pack.
    void SetUp() override {
        ResultWindowsTest::SetUp();
        window = &Drawn::Match3OutOfMoves::Build(Canvas());
        window->Init();
        window->_movePackMenu->Init();
        level.index = 3;
        auto goal = std::make_shared<CellQuestView>();
        goal->tileName = "glass";
        goal->count = 10;
        level.questData.questDatas.push_back(goal);
        result.winStatus = WinStatus::Lose;
        result.RemainingQuests = std::make_shared<std::vector<QuestData>>(std::vector<QuestData>{{"glass", 4}});
        auto& c = subs;
        c += window->PurchaseBtnClicked.Subscribe([this] { ++gemPresses; });
        c += window->ExtraMoveFromPackConfirmed.Subscribe([this] { ++packs; });
        c += window->ConfirmedLooseGame.Subscribe([this] { ++givenUp; });
    }
    void TearDown() override {
        // The handlers capture this fixture, so they are disconnected before the base takes the
        // scene down.
        subs.DisconnectAll();
        ResultWindowsTest::TearDown();
    }
    // May be called again within a test: Init reads the current result, level and wallet anew. The
    // half second lets the opening finish. game data is passed by address, which is why it is a
    // member and not a local.
    void Show() {
        window->Init(result, &data, level, profile.get());
        window->Open();
        StepSeconds(0.5);
    }
    // Reads the button's own flag, so the answer does not depend on whether the window around it
    // is open.
    bool Shown(const Platform::Ref<Platform::UI::Button>& b) const { return b->sceneObject().activeSelf(); }

    // Owned by the scene under the canvas; the fixture just points to it.
    Drawn::Match3OutOfMoves* window = nullptr;
    Profile::GameData data;
    BoardData level;
    Match3Result result;
    int gemPresses = 0, packs = 0, givenUp = 0;
    Platform::ConnectionBag subs;
};

TEST_F(OutOfMovesTest, DefaultTextsGoalRowsAndOwnedPacksFollowTheWallet) {
    wallet->SetValue(CurrencyName::Gem, 120);
    wallet->SetValue(CurrencyName::ExtraMovePack, 2);
    Show();
    EXPECT_EQ(window->_purchaseMovesPrice->text(), "90");
    EXPECT_EQ(window->_movesToBeAddedByPurchase->text(), "+5");
    EXPECT_EQ(window->_movesToBeAddedByAds->text(), "+5");
    EXPECT_EQ(window->_currentGemCount->text(), "120");
    ASSERT_EQ(window->QuestItems().size(), 1u);
    EXPECT_EQ(window->QuestItems().count("glass"), 1u);

    // The rows build on each other: 2 packs, then 1, then 0. While a pack is left the use-pack
    // button shows, and at 0 the gem button takes its place. The last row spends from an empty
    // wallet: the count stays 0 and no further confirmation comes.
    struct Step {
        const char* what;
        std::uint32_t packsLeft;
        const char* count;
        bool usePack, byGem;
        int confirmed;
    } steps[] = {
        {"shown", 2, "2 x", true, false, 0},
        {"use one", 1, "1 x", true, false, 1},
        {"use the last", 0, "0 x", false, true, 2},
        {"use with none", 0, "0 x", false, true, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (std::string(s.what) != "shown") window->UseExtraMovePack();
        EXPECT_EQ(wallet->GetAmount(CurrencyName::ExtraMovePack), s.packsLeft);
        EXPECT_EQ(window->_movePacksCount->text(), s.count);
        EXPECT_EQ(Shown(window->_purchaseMovePackBtn), s.usePack);
        EXPECT_EQ(Shown(window->_purchaseMovesByGem), s.byGem);
        EXPECT_EQ(packs, s.confirmed);
    }
    // A pack bought meanwhile brings the use-pack button back; a gem change shows at once.
    wallet->Earn(CurrencyName::ExtraMovePack, 3, "Shop");
    EXPECT_TRUE(Shown(window->_purchaseMovePackBtn));
    // 0 + 3 packs, shown without another Init, so the change reached the label through the
    // wallet's own event.
    EXPECT_EQ(window->_movePacksCount->text(), "3 x");
    wallet->Earn(CurrencyName::Gem, 15, "Test");
    EXPECT_EQ(window->_currentGemCount->text(), "135");
    // Closed, it follows the wallet no more.
    window->Close();
    StepSeconds(0.5);
    wallet->Earn(CurrencyName::Gem, 1, "Test");
    EXPECT_EQ(window->_currentGemCount->text(), "135");
}

TEST_F(OutOfMovesTest, ShortOfGemsOnAnOfferLevelOpensThePackOnceAndAlwaysRaises) {
    // Three things must meet for the pack to open: a listed level (3), fewer gems than the price
    // (10 against 90), and no earlier offer on this level.
    window->_extraMovePackData.levelsHaveExtraMoveOption = {3, 6};
    wallet->SetValue(CurrencyName::Gem, 10);
    Show();
    auto& pack = *window->_movePackMenu.Get();
    window->_purchaseMovesByGem->Press();
    EXPECT_TRUE(pack.sceneObject().activeSelf());
    EXPECT_EQ(gemPresses, 1);
    // Remembering the level is what blocks the second offer. The press after closing the pack
    // still raises the gem event but opens nothing.
    EXPECT_EQ(window->LastLevelWithExtraPack(), 3);
    pack._closeBtn->Press();
    StepSeconds(0.5);
    EXPECT_FALSE(pack.sceneObject().activeSelf());
    window->_purchaseMovesByGem->Press();
    EXPECT_FALSE(pack.sceneObject().activeSelf());
    EXPECT_EQ(gemPresses, 2);
    // Enough gems, or a level without the offer: only the event.
    level.index = 4;
    Show();
    // The gems are still 10, so here the level alone decides: 4 is not in {3, 6}.
    window->_purchaseMovesByGem->Press();
    EXPECT_FALSE(pack.sceneObject().activeSelf());
    EXPECT_EQ(gemPresses, 3);
}

TEST_F(OutOfMovesTest, PackPurchaseGoesThroughTheShopAndTheStandInMarket) {
    Match3::View::ScriptedMovePackMarket market;
    Match3::View::MovePackShopStandIn shop;
    shop.wallet = wallet;
    // The shop keeps a plain pointer to the market, so the market is declared first and outlives
    // it.
    shop.market = &market;
    shop.Init(window->PurchaseMovePack);
    shop.Init(window->PurchaseMovePack);  // a second Init keeps one subscription
    window->_extraMovePackData.levelsHaveExtraMoveOption = {3};
    wallet->SetValue(CurrencyName::Gem, 0);
    Show();
    window->_purchaseMovesByGem->Press();
    auto& pack = *window->_movePackMenu.Get();
    // Cancelled and failed purchases come first, so the balance must still be 0 when the
    // successful one is pressed. That makes the final count of 1 the work of Succeeded alone.
    for (auto outcome : {Match3::View::MarketOutcome::Cancelled, Match3::View::MarketOutcome::Failed, Match3::View::MarketOutcome::Succeeded}) {
        market.next = outcome;
        pack._purchaseBtn->Press();
        // One press puts one order in the queue; a doubled subscription would put two here. The
        // result arrives through Deliver, after the press has returned.
        EXPECT_EQ(market.pending(), 1u);
        EXPECT_EQ(wallet->GetAmount(CurrencyName::ExtraMovePack), 0u);  // never inside the call
        market.Deliver();
    }
    EXPECT_EQ(market.skus.size(), 3u);
    // The built-in catalogue's pack, one extra-move pack.
    EXPECT_EQ(market.skus.back(), "move_pack");
    EXPECT_EQ(wallet->GetAmount(CurrencyName::ExtraMovePack), 1u);
    // The pack arrived while the window was open, and the wallet event brought the button back
    // without a new Show.
    EXPECT_TRUE(Shown(window->_purchaseMovePackBtn));
    window->UseExtraMovePack();
    EXPECT_EQ(packs, 1);
    shop.Dispose();
}

// The video button follows the same threshold of 2 as on the win window. Once the video has been
// paid out, later availability reports no longer move it.
TEST_F(OutOfMovesTest, VideoButtonAndGivingUp) {
    Show();
    window->VideoAvailable(true, 1);
    EXPECT_FALSE(window->SeeAdsShown());
    window->VideoAvailable(true, 2);
    EXPECT_TRUE(window->SeeAdsShown());
    int byAds = 0;
    auto sub = window->ExtraMovesByAdsConfirmed.Subscribe([&] { ++byAds; });
    window->RewardConfirmed();
    EXPECT_EQ(byAds, 1);
    window->VideoAvailable(false, 2);
    EXPECT_TRUE(window->SeeAdsShown());  // as it was after the paid video
    // The close button and back are two ways to the same result. Show is repeated because the
    // first way leaves the window closed, and the counter then goes 1, 2.
    for (int way = 0; way < 2; ++way) {
        Show();
        if (way == 0)
            window->_closeBtn->Press();
        else
            window->OnBackBtnPressed();
        EXPECT_FALSE(window->sceneObject().activeSelf());  // at once
        EXPECT_EQ(givenUp, way + 1);
    }
}

// A pack of three extra-move packs.
Payment::Product ThreePacks() {
    // Returns a new product per call, so tests can change the copy freely. The price is left for
    // the caller to set.
    Payment::Product p;
    p.Sku = "move_pack";
    p.Earnings.push_back({Economy::CurrencyName::ExtraMovePack, 3});
    return p;
}

TEST_F(ResultWindowsTest, TheOfferSellsTheCataloguesPack) {
    // The built-in catalogue's pack, and the one of a catalogue handed over later.
    EXPECT_EQ(ExtraMovePackPurchase::DefaultProduct().Sku, "move_pack");
    Payment::ShopData catalogue;
    Payment::Product gems;
    gems.Sku = "gem_100";
    gems.Earnings.push_back({Economy::CurrencyName::Gem, 100});
    Payment::Product bundle = ThreePacks();
    bundle.Sku = "bundle";
    bundle.Earnings.push_back({Economy::CurrencyName::Coin, 10});
    catalogue.NormalProducts = {gems};
    // The bundle also holds extra-move packs and stands first, so taking the first package that
    // has some would pick the wrong one. It differs from the pack by its sku and by its added
    // coins.
    catalogue.PackageProducts = {bundle, ThreePacks()};
    ASSERT_TRUE(ExtraMovePackPurchase::PackIn(catalogue));
    EXPECT_EQ(ExtraMovePackPurchase::PackIn(catalogue)->Sku, "move_pack");
    catalogue.PackageProducts.pop_back();
    // With the pack removed just the bundle is left, and the lookup reports nothing rather than
    // settling for it.
    EXPECT_FALSE(ExtraMovePackPurchase::PackIn(catalogue));
}

// The percentage decides on the old price, red line and badge, not the gap between prices: the
// third row has equal prices with 5% and still shows all three. The same row checks digit grouping
// at the top of the unsigned range and an empty earning text when the product has no earnings.
TEST_F(ResultWindowsTest, PackOfferPricesWithAndWithoutDiscount) {
    auto& pack = ExtraMovePackPurchase::Build(Canvas());
    pack.Init();
    struct Row {
        std::uint32_t price, old;
        std::int32_t discount;
        bool earnings;
        const char *newText, *oldText, *badge, *earning;
    } rows[] = {
        {35000, 50000, 30, true, "35,000 تومان", "50,000 تومان", "30%", "3 X 5 حرکت"},
        {950, 950, 0, true, "950 تومان", nullptr, nullptr, "3 X 5 حرکت"},
        {4294967295u, 4294967295u, 5, false, "4,294,967,295 تومان", "4,294,967,295 تومان", "5%", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.newText);
        pack._product = ThreePacks();
        pack._product.Price = r.price;
        pack._product.UnDiscountedPrice = r.old;
        pack._product.DiscountPercent = r.discount;
        if (!r.earnings) pack._product.Earnings.clear();
        // Init reads the product and rewrites the texts, so the fields have to be set before it.
        // Running it per row also shows that a hidden badge or price comes back.
        pack.Init([](const Payment::Product&) {});
        EXPECT_EQ(pack._newPrice->text(), r.newText);
        EXPECT_EQ(pack._price->sceneObject().activeSelf(), r.oldText != nullptr);
        EXPECT_EQ(pack._redLine->activeSelf(), r.oldText != nullptr);
        EXPECT_EQ(pack._discountBadge->activeSelf(), r.badge != nullptr);
        // A null expectation means hidden, and a null pointer must not be turned into a string for
        // comparison.
        if (r.oldText) { EXPECT_EQ(pack._price->text(), r.oldText); }
        if (r.badge) { EXPECT_EQ(pack._discountAmount->text(), r.badge); }
        EXPECT_EQ(pack._earningAmount->text(), r.earning);
    }
    // The earning text says the moves one pack really adds.
    pack.movesPerPack = 7;
    pack._product = ThreePacks();
    pack.Init({});
    // Three packs from the product times the 7 set on the window; the earlier rows used 5 moves
    // per pack.
    EXPECT_EQ(pack._earningAmount->text(), "3 X 7 حرکت");
    std::string bought;
    // A later Init replaces the purchase handler, here the empty one given just before.
    pack.Init([&](const Payment::Product& p) { bought = p.Sku; });
    pack.Open();
    pack._purchaseBtn->Press();
    EXPECT_EQ(bought, pack._product.Sku);
}

// ---- pause and leave ----

TEST_F(ResultWindowsTest, PauseAndLeaveButtonsTable) {
    auto& root = Canvas();
    auto& pause = PauseMenu::Build(root);
    auto& confirm = ExitConfirmAfterMove::Build(root);
    pause.Init();
    confirm.Init();
    std::vector<std::string> raised;
    // Declared after `raised`, so the connections go first and no handler can write to a destroyed
    // list.
    Platform::ConnectionBag c;
    c += pause.CloseBtnClicked.Subscribe([&] { raised.push_back("CloseBtnClicked"); });
    c += pause.ExitBtnClicked.Subscribe([&] { raised.push_back("ExitBtnClicked"); });
    c += pause.SettingBtnPressed.Subscribe([&] { raised.push_back("SettingBtnPressed"); });
    c += confirm.ConfirmExit.Subscribe([&] { raised.push_back("ConfirmExit"); });
    c += confirm.ResumeGame.Subscribe([&] { raised.push_back("ResumeGame"); });
    // A row names the window, the action, the one event it must raise and whether the window stays
    // open. Back means resume on the pause menu but leaving on the confirmation, and opening the
    // settings is the sole action that keeps its window.
    struct Row {
        Core::Modules::GUI::Window* window;
        std::function<void()> act;
        const char* event;
        bool stays;
    } rows[] = {
        {&pause, [&] { pause._closeBtn->Press(); }, "CloseBtnClicked", false},
        {&pause, [&] { pause._resumeButton->Press(); }, "CloseBtnClicked", false},
        {&pause, [&] { pause.OnBackBtnPressed(); }, "CloseBtnClicked", false},
        {&pause, [&] { pause._exitButton->Press(); }, "ExitBtnClicked", false},
        {&pause, [&] { pause._settingButton->Press(); }, "SettingBtnPressed", true},
        {&confirm, [&] { confirm._confirmExitBtn->Press(); }, "ConfirmExit", false},
        {&confirm, [&] { confirm.OnBackBtnPressed(); }, "ConfirmExit", false},
        {&confirm, [&] { confirm._resumeBtn->Press(); }, "ResumeGame", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.event);
        r.window->Open();
        StepSeconds(0.3);
        // Cleared after opening, so the size check below counts what the action raised and nothing
        // else. Two events from one press would fail it.
        raised.clear();
        r.act();
        StepSeconds(0.5);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0], r.event);
        EXPECT_EQ(r.window->sceneObject().activeSelf(), r.stays);
        // The settings row leaves the pause window open; it is closed here so that the rest of the
        // table starts from closed windows.
        if (r.stays) r.window->Close();
        StepSeconds(0.5);
    }
    // The pause window hides in the same frame, before its event's listeners run.
    pause.Open();
    StepSeconds(0.3);
    bool hiddenWhenRaised = false;
    // The flag is read inside the handler, since afterwards the window would be hidden in either
    // order.
    auto sub = pause.CloseBtnClicked.Subscribe([&] { hiddenWhenRaised = !pause.sceneObject().activeSelf(); });
    pause._closeBtn->Press();
    EXPECT_TRUE(hiddenWhenRaised);
}

// ---- the online menu shell ----

TEST_F(ResultWindowsTest, OnlineShellResolvesFitsAndExits) {
    auto& root = Canvas();
    auto& menu = OnlineMatch3Menu::Build(root);
    menu.Init();
    // Scale zero, an extra child and a scaler on the root are three things that would spoil the
    // display. Opening has to restore the scale to 1, hide the child and disable the scaler.
    menu.sceneObject().SetLocalScale({0, 0, 0});
    auto* extra = &Layout::Node(menu.sceneObject(), "Decoration", {100, 100}, {0, 0}).sceneObject();
    menu.sceneObject().AddComponent<Platform::UI::CanvasScaler>();
    int overlayClosed = 0;
    // The handler is static and captures a local by reference, so it is set back to null before
    // the test returns.
    OnlineMatch3OverlayCloser::CloseHandler() = [&] { ++overlayClosed; };
    menu.Open();
    menu.ResolveRefs();
    ASSERT_NE(menu._mainBody.Get(), nullptr);
    EXPECT_EQ(menu._mainBody->sceneObject().name(), "Body");
    ASSERT_NE(menu.Ui(), nullptr);
    ASSERT_NE(menu._closeBtn.Get(), nullptr);
    // The body doubles as the chrome root, so hiding the chrome for play hides the body.
    EXPECT_EQ(menu._menuChromeRoot.Get(), &menu._mainBody->sceneObject());
    EXPECT_EQ(menu.sceneObject().localScale().x, 1);
    EXPECT_FALSE(menu.GetComponent<Platform::UI::CanvasScaler>()->enabled());
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_FALSE(menu._mainBody->sceneObject().activeSelf());
    auto* ui = menu.Ui();
    EXPECT_TRUE(ui->sceneObject().activeSelf());
    auto* canvas = ui->GetComponent<Platform::UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    // The controller gets a canvas of its own with a sorting override, so it is drawn at 120
    // whatever order its parent has.
    EXPECT_EQ(canvas->sortingOrder(), 120);
    auto* scaler = ui->GetComponent<Platform::UI::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_EQ(ui->referencePixelsPerUnit, 100);
    menu.EnsureRootVisible();
    // Open and ResolveRefs have run already, and calling EnsureRootVisible again must not fit the
    // controller a second time.
    EXPECT_EQ(ui->fitCount(), 1);  // once

    // ShowMenuChrome brings the chrome root back after play hid it.
    menu._mainBody->sceneObject().SetActive(true);
    menu.HideMenuChromeForGameplay();
    EXPECT_FALSE(menu._mainBody->sceneObject().activeSelf());
    menu.ShowMenuChrome();
    EXPECT_TRUE(menu._mainBody->sceneObject().activeSelf());

    // The close button sits in the chrome; shown, it exits through the overlay.
    menu._mainBody->sceneObject().SetActive(true);
    // The body is switched on first because the button sits inside it.
    menu._closeBtn->Press();
    EXPECT_EQ(overlayClosed, 1);
    OnlineMatch3OverlayCloser::CloseHandler() = nullptr;
}

TEST_F(ResultWindowsTest, OnlineShellWithoutBodyOnlyHidesChildrenWithoutController) {
    // A shell put together by hand without a child called "Body", to reach the fallback that Build
    // never needs.
    auto& root = Layout::WindowRoot(Canvas(), "Shell", 0);
    auto& inactive = Layout::Node(root, "Controller", {720, 1280}, {0, 0}).sceneObject();
    auto& ui = inactive.AddComponent<OnlineMatch3UiControllerBase>();
    // The controller is added first and its object then switched off, so the search must look into
    // inactive children to find it.
    inactive.SetActive(false);
    auto& other = Layout::Node(root, "Other", {10, 10}, {0, 0}).sceneObject();
    auto& menu = root.AddComponent<OnlineMatch3Menu>();
    menu.Init();
    menu.ResolveRefs();
    EXPECT_EQ(menu._mainBody.Get(), nullptr);
    EXPECT_EQ(menu._menuChromeRoot.Get(), nullptr);
    EXPECT_EQ(menu._closeBtn.Get(), nullptr);
    EXPECT_EQ(menu.Ui(), &ui);  // inactive children count
    menu.HideMenuChromeForGameplay();
    EXPECT_TRUE(other.activeSelf());
    menu.ShowMenuChrome();
    // Without a chrome root hiding does nothing, but showing still clears away children that hold
    // no controller. The controller's own object is left as it was, inactive.
    EXPECT_FALSE(other.activeSelf());
    EXPECT_FALSE(inactive.activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
