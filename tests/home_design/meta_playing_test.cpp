// The playing stage: the play button, a won level (and its one save), stage changes and
// completion, the progress records, connectivity, rewarded videos, purchase failures, the own
// profile's edit, social actions and the sound switches.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <deque>
#include <map>

#include "core/app/app.h"
#include "core/audio/audio_player.h"
#include "core/startup/startup_art.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/ad_receiver_window.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"
#include "economy/economy_service.h"
#include "economy/economy_statics.h"
#include "economy/shop/shop_menu.h"
#include "economy/shop/shop_remote_loader.h"
#include "economy/wallet.h"
#include "home_design/challenge_module.h"
#include "home_design/modules/online_shop.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "match3/level/board_data.h"
#include "meta_fixture.h"
#include "platform/files/durable_writes.h"
#include "platform/nakama/timer_clock.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "profile/game_state.h"
#include "profile/profile_files.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_server_time.h"
#include "server/player_profiles/player_profile_validation.h"
#include "support/economy/economy_test_hub.h"
#include "support/economy/fake_economy_server.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::HomeDesign {
namespace {

using namespace Platform;
using Economy::CurrencyName;
using Networking::ConnectivityService;
using Networking::ConnectivityState;
using M = MetaController;
using Playing = MetaController::PlayingStageState;

// A window waiting for a video: it only records what it is told.
class ZoneWindow : public Economy::AdReceiverWindow {
public:
    // One entry per call, in arrival order, as (ready, last won level). A window that was never
    // told keeps an empty list, so a test can tell "told no" from "not told": {{false, 7}} against
    // {}.
    std::vector<std::pair<bool, int>> told;
    void RewardConfirmed() override {}
    void VideoAvailable(bool ready, std::int32_t won) override { told.emplace_back(ready, won); }
};

// The message-box hub that also records the playing stage's calls.
class RecordingHub : public Testing::AlertOnlyHub {
public:
    // What FindWindow answers, by window name. The pointers are not owned. Tests that fill the map
    // clear it at their end, so the hub does not hand out a window of a scene that is being torn
    // down.
    std::map<std::string, Core::Modules::GUI::Window*> windows;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> collected;
    std::vector<std::pair<std::string, std::string>> completed;
    std::vector<std::int32_t> rewards;
    std::vector<std::string> unavailable, purchaseFailures, profileFailures;
    // Running totals that are never reset during a test. A test therefore either reads the value
    // before the action and compares the difference, or relies on the hub being new for each test.
    int darkBg = 0, iconCloses = 0, iconOpens = 0, rateUs = 0, clears = 0, coinsLow = 0, gated = 0,
        profileSuccesses = 0, states = 0, randomTutorials = 0;
    bool lastRandom = false;

    // A name that was not registered gives null, which is how the playing stage sees a window that
    // is not open. Most tests leave the map empty and so run with no windows at all.
    Core::Modules::GUI::Window* FindWindow(std::string_view name) const override {
        auto it = windows.find(std::string(name));
        return it == windows.end() ? nullptr : it->second;
    }
    void SetState(Profile::PlayerProfileV3*, ChallengeModule*, Economy::EnergyModule*, TutorialSegment*,
                  const std::vector<SocialActionData>*, bool random) override {
        ++states;
        lastRandom = random;
    }
    void OpenDarkBg(std::int32_t) override { ++darkBg; }
    void OpenSceneUiController() override { ++iconOpens; }
    void CloseSceneUiController() override { ++iconCloses; }
    void StartRandomLevelTutorial() override { ++randomTutorials; }
    void RefreshConnectivityGatedButtons() override { ++gated; }
    // Calls onDone before returning, where a real window could first play an animation. Whatever
    // the playing stage does after the coins, such as the rating offer or the cap's alert, has
    // therefore happened by the time the raised win event returns, and the tests need no frames in
    // between. An empty callback is skipped, because calling an empty std::function throws.
    void ShowCollectedCoins(std::uint32_t coins, std::uint32_t coupons, std::function<void()> onDone) override {
        collected.emplace_back(coins, coupons);
        if (onDone) onDone();
    }
    void OpenRateUsMenu() override { ++rateUs; }
    void HomeLevelCompleted(const std::string& option, const std::string& title) override {
        completed.emplace_back(option, title);
    }
    void AdRewardReceived(std::int32_t sessionId) override { rewards.push_back(sessionId); }
    void ClearActiveAdReceiver() override { ++clears; }
    void ShowVideoAdUnavailable(const std::string& message) override { unavailable.push_back(message); }
    void ShowInsufficientCoins() override { ++coinsLow; }
    void ShowPurchaseFailed(const std::string& message) override { purchaseFailures.push_back(message); }
    bool HasMyProfileMenu() const override { return true; }
    LevelSelectionCanvas* GetLevelSelection() const override { return selection.Get(); }
    // Empty until a test sets it, so GetLevelSelection gives null and there is no stage list. The
    // event switch test fills it with a real canvas and empties it again before it ends.
    Ref<LevelSelectionCanvas> selection;
    void MyProfileSaveFailed(const std::string& message) override { profileFailures.push_back(message); }
    void MyProfileSaveSucceeded(Profile::PlayerProfileV3*) override { ++profileSuccesses; }
};

// Answers every status question with the one stored value, whatever the event or profile. A test
// picks the challenge's state directly instead of arranging dates and stage progress that would
// lead to it.
class FixedChallenges : public ChallengeModule {
public:
    ChallengeState status = ChallengeState::Available;
    ChallengeState GetStatus(const ChallengeEventData&, Profile::PlayerProfileV3*) override { return status; }
};

class MetaPlayingTest : public Testing::MetaFixture {
protected:
    RecordingHub rec;

    // The base fixture has to run first, because the recorder borrows the message box it creates.
    // The recorder is then put in both places a hub is taken from, the installed hub and the
    // openHub hook. With just one of them replaced, part of the calls would go to the fixture's
    // own hub and the counters here would miss them.
    void SetUp() override {
        MetaFixture::SetUp();
        PlayerPrefs::Use(std::shared_ptr<Preferences>(Preferences::CreateInMemory()));
        Economy::ResetEconomyStatics();
        rec.box = hub.box;
        HomeUiHub::Install(&rec);
        MetaHooks::Current().openHub = [this]() -> HomeUiHub* { return &rec; };
        SceneTree& tree = SceneTree::Require();
        // The tree may already hold this prototype, so it is registered only when absent.
        if (!tree.HasPrototype(Controllers::VideoManager::PrototypeName))
            tree.RegisterPrototype(Controllers::VideoManager::PrototypeName,
                                   [](SceneObject& root) { Controllers::VideoManager::BuildPrototype(root); });
        // The starting video's scene holds nothing but one plain object. It has to exist under
        // this name, since the first opening of Stage_2 loads it before the stage itself.
        scenes().RegisterScene("Stage2StartingVideo", [](Scene& s) { s.CreateObject("NoPlayer"); });
        PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    }
    // The fixture goes first and the statics after it, so objects destroyed in the base teardown
    // still find the static state they were using. The reward guard's session would otherwise
    // carry over into the next test.
    void TearDown() override {
        MetaFixture::TearDown();
        Ads::RewardTransactionGuard::ResetStatics();
        Quillmoor::Testing::ResetAllStatics();
    }

    // Synthetic campaign levels 1..count (only their numbers matter to the meta game).
    static HomeDesign::Match3LevelCatalogue Levels(int count) {
        std::vector<std::shared_ptr<Match3::BoardData>> out;
        for (int i = 1; i <= count; ++i) {
            auto level = std::make_shared<Match3::BoardData>();
            // Numbers start at 1 while the catalogue is read from 0, so the win of level n is
            // raised with Level(n - 1): Level(9) is the level whose index is 10.
            level->index = i;
            out.push_back(level);
        }
        return HomeDesign::Match3LevelCatalogue::FromLevels(out);
    }
    // Gives -1 for a variable that was never stored, so a stored 0 can be told from no value. The
    // retries counter, for example, must read 0 after a win, not -1.
    std::int32_t IntVar(const std::string& name) const {
        auto it = player->IntVariables->find(name);
        return it == player->IntVariables->end() ? -1 : it->second;
    }
    // Folds three cases into the empty string: no variable map at all, no such key, and a key
    // without a value. A test that expects a real text therefore also proves that the key was
    // stored.
    std::string StringVar(const std::string& name) const {
        if (!player->StringVariables) return {};
        auto it = player->StringVariables->find(name);
        return it == player->StringVariables->end() || !it->second ? std::string() : *it->second;
    }
    static void SetConnectivity(ConnectivityState state) {
        auto& service = ConnectivityService::EnsureExists();
        service.NotifyNetworkLost();
        if (state == ConnectivityState::Offline) return;
        if (state == ConnectivityState::Syncing) return service.NotifySyncStarted();
        service.NotifySyncFailed(true);
        if (state == ConnectivityState::Online) service.NotifyConnectSucceeded();
    }
    // The box's header picture, so the shown type can be read back.
    void GiveTheBoxItsPictures() {
        // The box shows its type through its header picture alone, so it gets an image to draw on
        // and two separate sprites. ShownType compares sprite pointers, which works because each
        // make_shared yields a different object.
        Controllers::AlertBox& box = *hub.box;
        box._infoHeaderImage = &box.sceneObject().CreateChild("Header").AddComponent<Platform::UI::Image>();
        box._infoHeaderBack = std::make_shared<Platform::UI::UiSprite>();
        box._warningHeaderBack = std::make_shared<Platform::UI::UiSprite>();
    }
    std::optional<Controllers::AlertType> ShownType() const {
        const Controllers::AlertBox& box = *hub.box;
        if (!box._infoHeaderImage) return std::nullopt;
        const auto shown = box._infoHeaderImage->sprite();
        // The null check on the shown sprite matters: before the box has its pictures, the sprite
        // and both backs could all be null, and a bare comparison would then report Info.
        if (shown && shown == box._infoHeaderBack) return Controllers::AlertType::Info;
        if (shown && shown == box._warningHeaderBack) return Controllers::AlertType::Warning;
        return std::nullopt;
    }
    // Replaces the controller's challenge module with one that knows the single event Challenge_1.
    // The returned pointer is the same object the controller holds, so a test can change the
    // status later without installing a new module.
    std::shared_ptr<FixedChallenges> Challenges(M& meta, ChallengeState status) {
        auto challenges = std::make_shared<FixedChallenges>();
        challenges->status = status;
        auto event = std::make_shared<ChallengeEventData>();
        event->Name = "Challenge_1";
        challenges->challengeEvents.push_back(event);
        meta._challengeModule = challenges;
        return challenges;
    }
};

// Walks the play button through its choices: the next campaign level, the cap, a random level, or
// the "no level" alert. Each row sets the whole input again, because a started level and a shown
// alert would otherwise leak into the next row.
TEST_F(MetaPlayingTest, PlayButtonTable) {
    auto& meta = StartAndPlay();
    auto* puzzle = meta._puzzle.Get();
    ASSERT_NE(puzzle, nullptr);
    const auto real = meta._match3Levels;
    // The capped row has 2 levels won and a cap of 2. With at least 3 levels in the catalogue,
    // level 3 exists, so it is the cap and not the end of the list that stops it. It also keeps
    // the exhausted rows, where won equals the size, apart from that case.
    ASSERT_GE(real.size(), 3u);
    const std::int32_t last = static_cast<std::int32_t>(real.size());
    auto& data = *meta._gameData;
    data.NoMatch3Available = std::string("فعلاً مرحله‌ای نیست");
    GiveTheBoxItsPictures();
    struct Row {
        const char* what;
        int cap, won;
        ChallengeState challenge;
        std::vector<std::int32_t> randomIndexes;
        int startedIndex;  // 0: no level starts
        bool random;
        const char* tag;  // the alert's sender, or ""
    };
    // Traced: with 0 won and no cap, level 1 starts. With all levels won, a random one starts only
    // if a challenge is available and the index list has an entry, so {2} starts level 2 as
    // random. Take away either the challenge or the list and the "no level" alert comes instead.
    const Row rows[] = {
        {"campaign", 0, 0, ChallengeState::NotEligible, {}, 1, false, ""},
        {"capped with later levels present", 2, 2, ChallengeState::Available, {1}, 0, false, M::CampaignCapTag},
        {"exhausted, challenge on", 0, last, ChallengeState::Available, {2}, 2, true, ""},
        {"exhausted, no challenge", 0, last, ChallengeState::NotEligible, {2}, 0, false, Playing::NoLevelTag},
        {"exhausted, no random level", 0, last, ChallengeState::Available, {}, 0, false, Playing::NoLevelTag},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        meta._match3Levels = real;
        data.MaxAvailableMatch3Level = row.cap;
        player->State->LastMatch3LevelWon = row.won;
        Challenges(meta, row.challenge);
        meta._randomLevelIndexes = row.randomIndexes;
        puzzle->sceneObject().SetActive(false);
        // Wipes the previous row's alert. The empty sender makes the expected "" of the starting
        // rows meaningful, and the Warning type means that an Info header seen below must have
        // been set by this row's own press.
        hub.box->SetText("", Controllers::AlertType::Warning, "", "", false);
        const int darkBefore = rec.darkBg;
        meta.Playing().StartMatch3ButtonPressed();
        EXPECT_EQ(hub.box->senderName(), row.tag);
        if (row.startedIndex) {
            ASSERT_NE(puzzle->Level(), nullptr);
            EXPECT_EQ(puzzle->Level()->index, row.startedIndex);
            EXPECT_EQ(puzzle->IsRandomLevel(), row.random);
            EXPECT_TRUE(puzzle->sceneObject().activeSelf());
            EXPECT_GE(rec.darkBg, darkBefore + 1);
        } else {
            EXPECT_FALSE(puzzle->sceneObject().activeSelf());
        }
        if (std::string(row.tag) == Playing::NoLevelTag) {
            EXPECT_EQ(hub.box->shownHeader(), "توجه");
            EXPECT_EQ(hub.box->shownText(), "فعلاً مرحله‌ای نیست");
            EXPECT_TRUE(ShownType() == Controllers::AlertType::Info);
        }
        // The board is built anew by each starting row, so it is released here before the next
        // level is put on the same puzzle.
        puzzle->DisposeBoard();
    }
    puzzle->sceneObject().SetActive(false);
}

// Raises the puzzle's win event directly, with the level, the coins and the coupons, so that only
// the playing stage's reaction is under test. The wins 9, 10, 20 and 30 show that the rating is
// tied to certain levels and not to every tenth one: 20 offers nothing.
TEST_F(MetaPlayingTest, WinShowsTheTakeResetsRetriesSavesWithPushAndAsksForARatingAtTenAndThirty) {
    auto& meta = StartAndPlay();
    meta._match3Levels = Levels(40);
    meta._gameData->MaxAvailableMatch3Level = 0;
    auto& playing = meta.Playing();
    for (int won : {9, 10, 20, 30}) {
        SCOPED_TRACE(won);
        meta._noMatch3LevelToPlay = false;
        // A value other than 0, so that the reset below can be seen. It is set again for each win,
        // since the previous win has already cleared it.
        player->SetIntVariable("CurrentMatch3Retries", 4);
        const int pushes = playing.pushSaves();
        const int rates = rec.rateUs;
        meta._puzzle->WinMatch3Level.Raise(*meta._match3Levels.Level(won - 1), 55, 3);
        EXPECT_EQ(player->State->LastMatch3LevelWon, won);
        EXPECT_EQ(rec.collected.back(), (std::pair<std::uint32_t, std::uint32_t>{55, 3}));
        EXPECT_EQ(IntVar("CurrentMatch3Retries"), 0);
        EXPECT_EQ(playing.pushSaves(), pushes + 1);
        EXPECT_EQ(rec.rateUs - rates, won == 10 || won == 30 ? 1 : 0);
    }
    // Rated once: never offered again.
    player->SetIntVariable("RateUs", 1);
    const int rates = rec.rateUs;
    // Level(9) is level 10, which offered the rating a moment ago in the loop. The one thing that
    // differs now is the stored RateUs, so that is what holds the offer back.
    meta._puzzle->WinMatch3Level.Raise(*meta._match3Levels.Level(9), 0, 0);
    EXPECT_EQ(rec.rateUs, rates);

    // A random level (the campaign is over) leaves the campaign's progress alone; reaching the cap
    // after the coins shows the cap's alert.
    meta._noMatch3LevelToPlay = true;
    player->State->LastMatch3LevelWon = 40;
    const std::uint32_t coins = player->Wallet->GetAmount(CurrencyName::Coin);
    // Level 5 is replayed with 40 levels won. Taking it for a campaign win would throw the
    // progress back from 40 to 5. The amounts are 0 here, so the wallet check shows that nothing
    // is added beyond what the event carries.
    meta._puzzle->WinMatch3Level.Raise(*meta._match3Levels.Level(4), 0, 0);
    EXPECT_EQ(player->State->LastMatch3LevelWon, 40);
    EXPECT_EQ(player->Wallet->GetAmount(CurrencyName::Coin), coins);
    // The cap now equals the 40 levels won, so this win finds no further campaign level. The
    // alert's sender can be read straight after the event, because the recorder reports the coins
    // as shown at once.
    meta._gameData->MaxAvailableMatch3Level = 40;
    meta._puzzle->WinMatch3Level.Raise(*meta._match3Levels.Level(4), 0, 0);
    EXPECT_EQ(hub.box->senderName(), M::CampaignCapTag);
}

// Goes Stage_1, challenge, Stage_1, challenge, and reads what each change leaves in the profile.
// The two remembered titles are what the event switch depends on to find its way back, so each
// change has to store the stage being left and not the one being entered.
TEST_F(MetaPlayingTest, SwitchingToTheChallengeRemembersTheNormalStageAndMarksTheEvent) {
    auto& meta = StartAndPlay();
    ASSERT_EQ(player->State->LatestLoadedLevel, "Stage_1");
    meta.Playing().ChangeGameStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(player->State->LatestLoadedLevel, "Challenge_1");
    EXPECT_EQ(StringVar("LastNormalLevel"), "Stage_1");
    EXPECT_EQ(StringVar("challenge:Challenge_1"), "InProgress");
    // The event's own counter under its bare title, apart from the "challenge:" text variable. The
    // first entry makes it 1, and re-opening the challenge raises it further.
    EXPECT_EQ(IntVar("Challenge_1"), 1);
    ASSERT_TRUE(player->ProfileEventDatas);
    ASSERT_EQ(player->ProfileEventDatas->size(), 1u);
    const auto& record = *player->ProfileEventDatas->front();
    EXPECT_EQ(record.EventName, "Challenge_1");
    // A literal year holds only while the time comes from the tests' clock. Reading the machine's
    // time for this stamp would make the check depend on the day it runs.
    EXPECT_EQ(record.EnteredAtYear, 2027);
    // The record holds the level the player is about to play, one above the last one won: with 0
    // won at entry it stores 1.
    EXPECT_EQ(record.CurrentMatch3LvAtEnter, player->State->LastMatch3LevelWon + 1);

    // Back from the challenge: its title is remembered as the last challenge.
    meta.Playing().ChangeGameStage(*meta.FindStage("Stage_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(StringVar("LastChallengeLevel"), "Challenge_1");
    // A completed event stays completed.
    (*player->StringVariables)["challenge:Challenge_1"] = std::string("Completed");
    // Entering normally writes InProgress, as seen above. Here the event is already Completed, and
    // the entry must not lower it again.
    meta.Playing().ChangeGameStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(StringVar("challenge:Challenge_1"), "Completed");

    // The stage being played only reopens the editor and the icons.
    const int opens = rec.iconOpens;
    // The list of entered states is emptied first, so an empty list afterwards proves that no
    // state was left or entered. Asking for the stage already being played must not reload it.
    entered.clear();
    meta.Playing().ChangeGameStage(*meta.FindStage("Challenge_1"));
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(rec.iconOpens, opens + 1);
}

// Compares two openings of the same stage. The first enters no state when the call returns,
// because the video runs before the change; the second has already entered Exit by then. What
// separates them is the record in the profile that stage 2 was opened.
TEST_F(MetaPlayingTest, FirstOpeningPlaysTheStartingVideoFirstAndASecondSkipsIt) {
    auto& meta = StartAndPlay();
    auto* videos = meta._videoManager.Get();
    ASSERT_NE(videos, nullptr);
    entered.clear();
    meta.Playing().ChangeGameStage(*meta.FindStage("Stage_2"));
    // The video plays first; the stage loads from its end.
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(videos->videoScene(), "Stage2StartingVideo");
    // Waiting for Playing alone could be met too early, since play is also the state being left.
    // Requiring at least four entered states makes sure the whole path from Exit through loading
    // has run.
    ASSERT_TRUE(StepUntil([&] { return entered.size() >= 4 && entered.back() == M::PlayingName; }));
    EXPECT_EQ(entered.front(), M::ExitName);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level_2");
    EXPECT_EQ(IntVar("HighestHomeDesignLevel"), 2);
    const auto& opened = *player->_stagesOpened;
    EXPECT_NE(std::find(opened.begin(), opened.end(), 2), opened.end());

    meta.Playing().ChangeGameStage(*meta.FindStage("Stage_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    entered.clear();
    // The list is read without stepping any frames. Had the video been played again, nothing would
    // have been entered at this point, as in the first opening.
    meta.Playing().ChangeGameStage(*meta.FindStage("Stage_2"));
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.front(), M::ExitName);
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
}

// Enters the challenge properly before completing it, because that entry creates the event record
// which the completion then fills in.
TEST_F(MetaPlayingTest, CompletingAChallengePaysTheCouponsAwayAndOpensItsTab) {
    auto& meta = StartAndPlay();
    meta.Playing().ChangeGameStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    // The balance must be above 0 beforehand, or the final 0 would prove nothing. Coupons belong
    // to the challenge, and what is left of them, here 17, is taken when it ends.
    player->Wallet->SetValue(CurrencyName::Coupon, 17);
    meta.Playing().OnLevelCompleted();
    EXPECT_TRUE((*player->State->StageStates)["Challenge_1"]->IsLevelCompleted);
    const auto& record = *player->ProfileEventDatas->front();
    EXPECT_TRUE(record.IsFinished);
    EXPECT_EQ(record.Match3LevelAtFinished, player->State->LastMatch3LevelWon + 1);
    EXPECT_EQ(player->Wallet->GetAmount(CurrencyName::Coupon), 0u);
    EXPECT_EQ(StringVar("challenge:Challenge_1"), "Completed");
    ASSERT_EQ(rec.completed.size(), 1u);
    EXPECT_EQ(rec.completed[0], (std::pair<std::string, std::string>{"Challenge", "Challenge_1"}));
}

// The completion runs in two steps: OnLevelCompleted reports the finished stage to the hub, and
// LevelCompletedUpdatedUI, called once the list has shown it, opens the next stage. Opening stage
// 5 in the first step would show it as open before the list has presented the completion.
TEST_F(MetaPlayingTest, CompletingNormalStageFourOpensStageFiveWhenTheListReportsIt) {
    auto& meta = StartAndPlay();
    for (int i : {4, 5}) {
        Profile::StageData stage;
        stage.Title = "Stage_" + std::to_string(i);
        // Both stages borrow the address of an existing room. Neither is loaded here; the
        // completion goes by the profile's LatestLoadedLevel, which is set to Stage_4 below while
        // Stage_1 is still the room on screen.
        stage.Address = "Level_1";
        stage.StageIndex = i;
        meta._stageDataList.push_back(stage);
    }
    auto& states = *player->State->StageStates;
    Profile::StageState four;
    four.Name = std::string("Stage_4");
    four.Index = 4;
    four.IsLevelOpen = true;
    states["Stage_4"] = four;
    player->State->LatestLoadedLevel = std::string("Stage_4");
    meta.Playing().OnLevelCompleted();
    EXPECT_EQ(rec.completed.back(), (std::pair<std::string, std::string>{"Normal", "Stage_4"}));
    // Uses count and not the index operator, which would insert Stage_5 into the map and so create
    // the very entry whose absence is checked.
    EXPECT_EQ(states.count("Stage_5"), 0u) << "opened only when the list has shown the completion";
    meta.Playing().LevelCompletedUpdatedUI();
    ASSERT_TRUE(states.count("Stage_5"));
    EXPECT_TRUE(states["Stage_5"]->IsLevelOpen);
    EXPECT_EQ(states["Stage_5"]->Index, 5);
    // Stays false both when no record of Stage_5 exists and when its year was not stamped, so the
    // one check below covers the two cases.
    bool recorded = false;
    for (const auto& scene : *player->ProfileSceneDatas)
        if (scene && scene->SceneName == "Stage_5") recorded = scene->UnlockedAtYear == 2027;
    EXPECT_TRUE(recorded);
}

// Three events that must reach the profile without waiting for a later save: a room's update, a
// challenge opened again, and a tutorial step. The first and the last are also counted as pushes.
TEST_F(MetaPlayingTest, StageUpdatesReopenedChallengesAndTutorialStepsAreStoredAtOnce) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    Stage* stage = meta._currentStage.Get();
    ASSERT_NE(stage, nullptr);
    // Starts from a wrong count of 5 and no stored state. Afterwards the state must be back and
    // the count 0, which shows that the update counts the room's purchases afresh and does not add
    // to the old number.
    for (auto& scene : *player->ProfileSceneDatas)
        if (scene && scene->SceneName == "Stage_1") scene->NumberOfFurnituresPlaced = 5;
    player->State->StageStates->erase("Stage_1");
    int pushes = playing.pushSaves();
    stage->StageStateUpdated.Raise();
    EXPECT_TRUE(player->State->StageStates->count("Stage_1"));
    for (auto& scene : *player->ProfileSceneDatas)
        if (scene && scene->SceneName == "Stage_1") { EXPECT_EQ(scene->NumberOfFurnituresPlaced, 0); }
    EXPECT_EQ(playing.pushSaves(), pushes + 1);

    // A challenge re-opened for gems: counted in its record and its own variable.
    Challenges(meta, ChallengeState::Available);
    // Starts at 2 so that 3 proves an increase and not a fixed value. The record is copied into
    // the profile's list, so the result has to be read from the list and not from this local one.
    Profile::ProfileEventData event;
    event.EventName = std::string("Challenge_1");
    event.NumberOfTimesReOpened = 2;
    player->ProfileEventDatas->push_back(event);
    Profile::StageState challengeState;
    challengeState.ActionStates.emplace();
    const auto bought = [](bool purchased) {
        ActionSetState state;
        state.IsPurchased = purchased;
        return state;
    };
    (*challengeState.ActionStates)["Junk"] = bought(true);
    (*challengeState.ActionStates)["Bed"] = bought(false);
    (*challengeState.ActionStates)["Rug"] = bought(true);
    (*player->State->StageStates)["Challenge_1"] = challengeState;
    player->SetIntVariable("Challenge_1", 1);
    playing.ReOpenEventConfirmStuff();
    const auto& record = *player->ProfileEventDatas->back();
    EXPECT_EQ(record.NumberOfTimesReOpened, 3);
    EXPECT_EQ(record.NumberOfFurniturePlacedBeforeReOpen, 2);
    EXPECT_TRUE(record.IsActive);
    EXPECT_EQ(IntVar("Challenge_1"), 2);

    TutorialSegment* tutorial = meta._tutorialSegment.Get();
    ASSERT_NE(tutorial, nullptr);
    // Read again, because the re-opening above may have pushed too. Each of the two tutorial
    // events then has to add its own push, which gives 2.
    pushes = playing.pushSaves();
    tutorial->StepStarted.Raise(3);
    tutorial->StepPassed.Raise(3);
    EXPECT_EQ(player->TutorialStepStarted, 3);
    EXPECT_EQ(player->TutorialStepFinished, 3);
    EXPECT_EQ(playing.pushSaves(), pushes + 2);
}

// A cloud side that counts its pushes; the game is online.
class OnlineBridge : public Profile::NoCloudProfileBridge {
public:
    void SaveProfile(Profile::ProfileModule&) override { ++pushes; }
    Profile::WalletSaveContext WalletContext() override { return {true, true, true, false}; }
    int pushes = 0;
};

// The win changes coins, coupons and progress, and a crash between separate writes could keep one
// without the others. The test therefore counts on three levels: saves of the profile module, file
// replacements on disk and pushes to the cloud side.
TEST_F(MetaPlayingTest, AWinsCoinsCouponsAndProgressAreOneWriteAndOnePush) {
    auto bridge = std::make_shared<OnlineBridge>();
    auto env = profiles->Environment();
    env.cloudBridge = bridge;
    // The bridge has to be in place before play starts, because the pushes are counted through it.
    profiles->SetEnvironment(env);
    auto& meta = StartAndPlay();
    auto* puzzle = meta._puzzle.Get();
    ASSERT_NE(puzzle, nullptr);
    meta._gameData->MaxAvailableMatch3Level = 0;
    player->State->LastMatch3LevelWon = 0;
    meta.Playing().StartMatch3ButtonPressed();
    ASSERT_NE(puzzle->Level(), nullptr);

    // What one save writes through the file seam.
    int replaces = 0;
    // Counts file replacements: the comparison is true or false and adds 1 or 0. The observer
    // holds a reference to the local counter, so it must be taken out again before this test
    // returns.
    Platform::DurableWrites::SetObserver([&](std::string_view what) { replaces += what == "replace"; });
    profiles->Save(Profile::SaveReason::StageProgress);
    profiles->Save(Profile::SaveReason::StageProgress);
    // The first two saves absorb whatever a save does only while its files are not there yet. The
    // third one is measured and serves as the cost of a single save.
    replaces = 0;
    profiles->Save(Profile::SaveReason::StageProgress);
    const int perSave = replaces;
    // With 0 here, the later comparison would pass as 0 against 0 and would say nothing about the
    // win.
    ASSERT_GT(perSave, 0);

    replaces = 0;
    const int writes = profiles->WriteCount(), pushes = bridge->pushes;
    const std::uint32_t coins = player->Wallet->GetAmount(CurrencyName::Coin);
    const std::uint32_t coupons = player->Wallet->GetAmount(CurrencyName::Coupon);
    // Pays through the puzzle itself instead of raising the event by hand, so the coins and
    // coupons really enter the wallet and the event reaches the playing stage. All of that has to
    // end in one save.
    puzzle->PayWin(55, 3);
    Platform::DurableWrites::SetObserver(nullptr);
    EXPECT_EQ(player->Wallet->GetAmount(CurrencyName::Coin), coins + 55);
    EXPECT_EQ(player->Wallet->GetAmount(CurrencyName::Coupon), coupons + 3);
    EXPECT_EQ(player->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(profiles->WriteCount() - writes, 1);
    EXPECT_EQ(replaces, perSave);
    EXPECT_EQ(bridge->pushes - pushes, 1);
    // What was written is the win.
    auto bytes = Profile::ProfileFiles::ReadAll(dataDir / "wexor.users.profile");
    ASSERT_TRUE(bytes);
    auto saved = Profile::ProfileModule::DeserializeProfile(*bytes);
    ASSERT_TRUE(saved && saved->State && saved->Wallet);
    EXPECT_EQ(saved->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(saved->Wallet->GetAmount(CurrencyName::Coin), coins + 55);
    puzzle->DisposeBoard();
    puzzle->sceneObject().SetActive(false);
}

// Calls the state's handler directly for every target state, then lets the service announce one
// change itself to prove that the handler is really subscribed.
TEST_F(MetaPlayingTest, ConnectivityChangesRequestAPendingSyncAndRegateTheIcons) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    auto& service = ConnectivityService::EnsureExists();
    service.NotifyNetworkLost();
    service.NotifySyncFailed(true);  // Reconnecting
    // The pending mark stays set for all rows, so the difference between them comes from the state
    // alone: Online and Reconnecting ask for the sync, Offline and Syncing do not. The icons are
    // checked again on every change, whichever it is.
    Economy::EconomyService::MarkNeedsCloudSync();
    struct Row {
        ConnectivityState to;
        bool requested;
    };
    for (Row row : {Row{ConnectivityState::Online, true}, Row{ConnectivityState::Offline, false},
                    Row{ConnectivityState::Syncing, false}, Row{ConnectivityState::Reconnecting, true}}) {
        SCOPED_TRACE(std::string(Networking::ToString(row.to)));
        const auto requests = playing.syncRequests().size();
        const int gated = rec.gated;
        playing.OnConnectivityChanged(row.to);
        EXPECT_EQ(playing.syncRequests().size() - requests, row.requested ? 1u : 0u);
        if (row.requested) { EXPECT_EQ(playing.syncRequests().back(), "MetaController.needsCloudSync"); }
        EXPECT_EQ(rec.gated, gated + 1);
    }
    // The service's own changes reach the state.
    const int gated = rec.gated;
    // The rows above called the handler and left the service itself at Reconnecting. Losing the
    // network is therefore a real change for it, and one more refresh of the icons is expected.
    service.NotifyNetworkLost();
    EXPECT_EQ(rec.gated, gated + 1);
    // The mark is static and would otherwise make the next test request a sync of its own.
    Economy::EconomyService::ClearNeedsCloudSync();
}

// Feeds the playing stage with the ads manager's events. A rewarded view is identified by its
// session id, and the same id may be reported twice; the count, the reward and the save must each
// happen once.
TEST_F(MetaPlayingTest, OneViewIsCountedAndSavedOnceAndRefusalsForgetTheWindow) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    Ads::AdsManager* ads = meta._adsManager.Get();
    ASSERT_NE(ads, nullptr);
    // Begins with no stored counter, so the 1 below also shows that the first view creates it.
    player->IntVariables->erase("AdsWatched");
    // As the manager does: the session opens and the view is granted before it reports.
    Ads::RewardTransactionGuard::Reset(EAdZone::MainPage);
    const std::int32_t id = Ads::RewardTransactionGuard::ActiveSessionId();
    Ads::RewardTransactionGuard::MarkRewardGranted(EAdZone::MainPage, id);
    const int saves = playing.saves();
    ads->AdRewardStatus.Raise(EAdZone::MainPage, true, id);
    ads->AdRewardStatus.Raise(EAdZone::MainPage, true, id);
    EXPECT_EQ(IntVar("AdsWatched"), 1);
    EXPECT_EQ(rec.rewards, std::vector<std::int32_t>{id});
    EXPECT_EQ(playing.saves(), saves + 1);

    // A new session that ends without a reward. The waiting window is forgotten, which is clears =
    // 1, while the view counter stays at 1. The failed playback further down clears once more and
    // also shows its message.
    Ads::RewardTransactionGuard::Reset(EAdZone::Match3Finish);
    ads->AdRewardStatus.Raise(EAdZone::Match3Finish, false, Ads::RewardTransactionGuard::ActiveSessionId());
    EXPECT_EQ(rec.clears, 1);
    EXPECT_EQ(IntVar("AdsWatched"), 1);

    ads->VideoPlayFailed.Raise(EAdZone::MainPage, "no video");
    EXPECT_EQ(rec.unavailable, std::vector<std::string>{"no video"});
    EXPECT_EQ(rec.clears, 2);

    // Availability goes to the zone's windows: the icon layer, then the shop, for the main page.
    player->State->LastMatch3LevelWon = 7;
    std::map<std::string, ZoneWindow*> zoneWindows;
    // The windows are plain recorders under the names the playing stage looks up. Each zone must
    // reach its own: MainPage the icon layer and the shop, Match3Lose the out-of-moves window. The
    // start menu stays untold, which shows that the news is not sent to every window.
    for (const char* name : {"SceneUiController", "ShopMenu", "Match3StartMenu", "Match3Win", "Match3OutOfMoves"}) {
        auto& window = MakeObject(name).AddComponent<ZoneWindow>();
        zoneWindows[name] = &window;
        rec.windows[name] = &window;
    }
    ads->VideoReadyToPlay.Raise(EAdZone::MainPage, true);
    ads->VideoReadyToPlay.Raise(EAdZone::Match3Lose, false);
    const std::vector<std::pair<bool, int>> ready{{true, 7}}, notReady{{false, 7}}, none;
    EXPECT_EQ(zoneWindows["SceneUiController"]->told, ready);
    EXPECT_EQ(zoneWindows["ShopMenu"]->told, ready);
    EXPECT_EQ(zoneWindows["Match3StartMenu"]->told, none);
    EXPECT_EQ(zoneWindows["Match3OutOfMoves"]->told, notReady);
    rec.windows.clear();
}

// Purchases can fail in two places, the shop module and the shop window, and both must end at the
// hub. The message is passed on as it comes: the second one is just two blanks and still arrives
// unchanged.
TEST_F(MetaPlayingTest, PurchaseFailuresOfTheShopModuleAndTheShopWindowReachTheHub) {
    auto& meta = StartAndPlay();
    ASSERT_NE(meta._onlineShop, nullptr);
    // Entering play set the module up; its restore of owned purchases ends.
    EXPECT_TRUE(meta._onlineShop->LastRestore().IsValid());
    EXPECT_TRUE(StepUntil([&] { return meta._onlineShop->LastRestore().IsCompleted(); }));
    meta._onlineShop->PurchaseFailed.Raise("بازار پاسخ نداد");
    rec.ShopMenuPurchaseFailed.Raise("  ");
    EXPECT_EQ(rec.purchaseFailures, (std::vector<std::string>{"بازار پاسخ نداد", "  "}));
}

// Three kinds of action side by side: rating, which stores its mark but pays nothing here; a
// one-time action, paid on the first report; and a daily one, paid again after the day has
// changed. The hub's event can be repeated at will, so the limit has to lie in the handler.
TEST_F(MetaPlayingTest, SocialActionsPayOnceAndDailyOnesOncePerUtcDay) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    const auto gems = [&] { return player->Wallet->GetAmount(CurrencyName::Gem); };
    SocialActionData rate;
    rate._actionName = SocialActionName::RateUs;
    rate.GemAmount = 50;
    SocialActionData insta;
    insta._actionName = SocialActionName::Instagram;
    insta.GemAmount = 30;
    insta.ShowName = "اینستاگرام";
    SocialActionData daily;
    daily._actionName = SocialActionName::Telegram;
    daily._actionType = SocialActionType::DailyBasedReward;
    daily.GemAmount = 10;
    // Without a stored mark none of the three counts as done, so the first report of each starts
    // from a clean profile.
    for (const char* key : {"RateUs", "Instagram", "Telegram"}) player->IntVariables->erase(key);

    std::uint32_t before = gems();
    // The action carries 50 gems, yet the balance stays as it was. Its RateUs mark is the same
    // variable that keeps the rating window from being offered after a win.
    rec.SocialActionDone.Raise(rate);
    EXPECT_EQ(IntVar("RateUs"), 1);
    EXPECT_EQ(gems(), before);
    rec.SocialActionDone.Raise(insta);
    rec.SocialActionDone.Raise(insta);
    EXPECT_EQ(gems(), before + 30);

    before = gems();
    rec.SocialActionDone.Raise(daily);
    // Taken after the first payment and before the repeat, so the equal number below shows that a
    // refused repeat does not even push a save.
    const int pushes = playing.pushSaves();
    rec.SocialActionDone.Raise(daily);  // the same UTC day: nothing more, and nothing thrown
    EXPECT_EQ(gems(), before + 10);
    EXPECT_EQ(playing.pushSaves(), pushes);
    clock->Advance(TimeSpan::FromHours(24));
    rec.SocialActionDone.Raise(daily);
    EXPECT_EQ(gems(), before + 20);
    // The time of the last payment is kept under the action's name. Moving the clock by 24 hours
    // leads from day 1 to day 2, so the stored time must be that of the second payment and not of
    // the first.
    EXPECT_EQ((*player->TimeVariable)["Telegram"].Day(), 2);

    rec.FailedToOpenApp.Raise(insta);
    EXPECT_EQ(hub.box->shownText(), "خطا در هنگام باز کردن اینستاگرام");
    EXPECT_EQ(hub.box->senderName(), "SocialMenu");

    const int beforeSound = playing.pushSaves();
    rec.SettingSoundSettingsChanged.Raise(false, true);
    EXPECT_FALSE(player->State->IsMusicOn);
    EXPECT_TRUE(player->State->IsSfxOn);
    EXPECT_EQ(playing.pushSaves(), beforeSound + 1);
}

// A subscription that is left behind when a stage is changed would answer each event twice on the
// next visit. Going back and forth between two stages makes such a leftover visible as a growing
// count.
TEST_F(MetaPlayingTest, LeavingDropsEverySubscriptionAndLateEventsTouchNothing) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    // A stage's count (the first room also has its tutorial's) is the same each time it is entered.
    std::map<std::string, std::size_t> subscriptions{{"Stage_1", playing.subscriptionCount()}};
    EXPECT_GT(subscriptions["Stage_1"], 10u);
    auto* videos = meta._videoManager.Get();
    ASSERT_NE(videos, nullptr);
    for (const char* title : {"Stage_2", "Stage_1", "Stage_2", "Stage_1"}) {
        meta.Playing().ChangeStage(*meta.FindStage(title));
        // Checked right after the call, before any frame has run: the subscriptions must go at
        // once, since events can still arrive while the next stage loads.
        EXPECT_FALSE(playing.listenersAdded());
        EXPECT_EQ(playing.subscriptionCount(), 0u);
        // A late video end while loading: no completion is reported.
        videos->VideoClipFinished.Raise();
        EXPECT_TRUE(rec.completed.empty());
        ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
        // emplace inserts only when the title is new. Stage_1 was stored before the loop, so its
        // first return is already compared, while Stage_2 is stored on its first visit and
        // compared on the second.
        auto [it, first] = subscriptions.emplace(title, playing.subscriptionCount());
        if (!first) { EXPECT_EQ(playing.subscriptionCount(), it->second) << title; }
    }
}

// Takes one profile through a row of edits, from refused to accepted, so each step starts with
// what the previous one stored. The failure and success counters add up across the steps.
TEST_F(MetaPlayingTest, ProfileEditsAreValidatedChargedSavedAndRefused) {
    Testing::FakeNakamaServer server;
    Economy::Testing::FakeEconomyServer economy{server};
    Networking::EconomyHubAccess::ResetForTests();
    auto economyHub = Economy::Testing::EconomyTestHub::Install(server);
    const std::string user = economyHub->SignIn();
    economy.SetWallet(user, 5000, 1);
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    Economy::EconomyService::SetProfileWalletSource([this] { return player->Wallet; });
    const auto edit = [&](std::optional<Server::PlayerProfileEditData> data) {
        auto task = playing.ProfileSaveRequested(std::move(data));
        EXPECT_TRUE(Economy::Testing::Pump(task));
        Step();
    };

    // No data and invalid data are different cases: the first gives the fixed text, the second the
    // validation's own words. Both are settled before the server is asked.
    edit(std::nullopt);
    EXPECT_EQ(rec.profileFailures.back(), Playing::InvalidProfileText);
    edit(Server::PlayerProfileEditData{"", "", 0, 1});
    EXPECT_EQ(rec.profileFailures.size(), 2u);
    EXPECT_NE(rec.profileFailures.back(), Playing::InvalidProfileText);
    EXPECT_TRUE(economy.Calls("profile_apply_edit").empty()) << "an invalid edit sends nothing";

    edit(Server::PlayerProfileEditData{"Sara", "sara.page", 30, 1});
    EXPECT_EQ(rec.profileSuccesses, 1);
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Sara");
    EXPECT_EQ(IntVar("PlayerAge"), 30);
    // An age of 0 means "not given": the variable is removed and not stored as 0, although the
    // previous edit had put 30 there.
    edit(Server::PlayerProfileEditData{"Sara", "sara.page", 0, 1});
    EXPECT_EQ(rec.profileSuccesses, 2);
    EXPECT_FALSE(player->IntVariables->count("PlayerAge"));

    // Too few coins: the coins-low notice and the server's (or the translated) text; nothing stored.
    economy.NextReply("profile_apply_edit",
                      R"({"success":false,"error_code":"INSUFFICIENT_COINS","coinBalance":3,"coinSeq":9})");
    // The third failure in all, after the two local ones. The reply names no text, so the player
    // must still see some words of the game's own, and the name stays Sara.
    edit(Server::PlayerProfileEditData{"Reza", "", 40, 1});
    EXPECT_EQ(rec.coinsLow, 1);
    EXPECT_EQ(rec.profileFailures.size(), 3u);
    EXPECT_FALSE(rec.profileFailures.back().empty());
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Sara");

    // An edit still in flight when the player changes stage finishes on the same state.
    auto late = playing.ProfileSaveRequested(Server::PlayerProfileEditData{"Nima", "", 0, 1});
    meta.Playing().ChangeStage(*meta.FindStage("Stage_2"));
    EXPECT_TRUE(Economy::Testing::Pump(late));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Nima");
    EXPECT_EQ(rec.profileSuccesses, 3);
    // Work still queued may read the wallet, so the queue is emptied while the source is set. The
    // source captures this test and is static, so it must be removed before the test object is
    // gone.
    Economy::Testing::DrainQueue();
    Economy::EconomyService::SetProfileWalletSource(nullptr);
    Networking::EconomyHubAccess::ResetForTests();
}


TEST_F(MetaPlayingTest, TheRateUsWindowFollowsTheWonLevelAndNeverReturnsOnceRated) {
    auto& meta = StartAndPlay();
    meta._match3Levels = Levels(60);
    meta._gameData->MaxAvailableMatch3Level = 0;
    struct Row {
        int won;
        std::optional<int> rateUs;  // the recorded value, if any
        bool random;
        bool opens;
    };
    // The offer comes at 10, 30 and 50, not at 9 or 20. The row {50, 0} shows that a stored 0
    // blocks it just as 1 does: what counts is that a value exists. In the last row a random level
    // 10 offers nothing, though its number fits.
    const Row rows[] = {
        {9, std::nullopt, false, false}, {10, std::nullopt, false, true}, {20, std::nullopt, false, false},
        {30, std::nullopt, false, true}, {50, std::nullopt, false, true}, {10, 1, false, false},
        {30, 1, false, false},           {50, 0, false, false},           {10, std::nullopt, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.won << (row.rateUs ? " rated" : "")
                                        << (row.random ? " random" : ""));
        player->IntVariables->erase("RateUs");
        if (row.rateUs) player->SetIntVariable("RateUs", *row.rateUs);
        meta._noMatch3LevelToPlay = row.random;
        // Before a campaign win the profile stands one level lower, for example 9 before level 10.
        // For the random row it stands at 60, the end of this catalogue, which is when random
        // levels are played.
        player->State->LastMatch3LevelWon = row.random ? 60 : row.won - 1;
        const int rates = rec.rateUs;
        meta._puzzle->WinMatch3Level.Raise(*meta._match3Levels.Level(row.won - 1), 0, 0);
        EXPECT_EQ(rec.rateUs - rates, row.opens ? 1 : 0);
    }
}

TEST_F(MetaPlayingTest, TheOnlyShopDataAnswerDuringPlaySetsUpTheShopWindow) {
    auto& meta = StartAndPlay();
    SceneObject& canvas = MakeObject("ShopCanvas");
    canvas.AddComponent<Platform::UI::Canvas>();
    // The second round changes the stage, and with it the scene. Without this the shop window
    // would be destroyed together with the first room.
    DontDestroyOnLoad(canvas);
    auto& menu = Ui_Menus::ShopMenu::Build(canvas);
    rec.windows["ShopMenu"] = &menu;
    const auto ask = [&] {
        int answers = 0;
        std::shared_ptr<const ShopData> answered;
        // Exactly one handler may answer. Had the entry's handler stayed subscribed next to the
        // playing state's, one request would be answered twice.
        EXPECT_EQ(rec.CheckForShopData.Count(), 1u);
        rec.CheckForShopData.Raise([&](std::shared_ptr<const ShopData> data) {
            ++answers;
            answered = std::move(data);
        });
        EXPECT_TRUE(StepUntil([&] { return answers > 0; }));
        // The wait above ends at the first answer. A few more frames give a second one the chance
        // to appear before the count is checked.
        RunFrames(5);
        EXPECT_EQ(answers, 1);
        return answered;
    };
    // Entering play hands the request from the entry's handler to the playing state's.
    for (const char* title : {"Stage_1", "Stage_2"}) {
        SCOPED_TRACE(title);
        if (std::string(title) != "Stage_1") {
            meta.Playing().ChangeStage(*meta.FindStage(title));
            ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
        }
        // Removes the buttons of earlier rounds, so those counted afterwards must have been built
        // for this request.
        menu.ClearBtns();
        ASSERT_TRUE(menu.ShopBtns().empty());
        const auto answered = ask();
        ASSERT_NE(answered, nullptr);
        // Compares pointers: the asker gets the very catalogue the controller keeps, not an equal
        // copy of it.
        EXPECT_EQ(answered, meta._shopData);
        // The window was set up with that catalogue before the answer.
        EXPECT_EQ(menu.ShopBtns().size(), answered->NormalProducts.size() + answered->PackageProducts.size());
        EXPECT_FALSE(menu.ShopBtns().empty());
        EXPECT_TRUE(menu.LastRestore().IsValid());
    }
    rec.windows.clear();
}

// The server's catalogue held back until the controller is gone: its late arrival answers nobody.
TEST_F(MetaPlayingTest, ACatalogueThatArrivesAfterTheControllerIsGoneAnswersNobody) {
    // Stores each read as an unfinished task, so the test decides when the server answers. The
    // list keeps them in order of asking, and the task stays pending until a result is set on its
    // entry.
    struct HeldStorage : Payment::IShopStorageHub {
        std::string ResolveShopStorageOwnerUserId() override { return Payment::ShopRemoteLoader::PublicSystemStorageUserId; }
        Task<std::optional<std::string>> TryReadStorageValueForUserAsync(std::string, std::string, std::string) override {
            pending.emplace_back();
            return pending.back().GetTask();
        }
        Task<void> LogShopStorageDiagnosticAsync(std::string, std::string) override { return Platform::CompletedTask(); }
        std::deque<Platform::TaskCompletionSource<std::optional<std::string>>> pending;
    };
    auto& meta = StartAndPlay();
    auto storage = std::make_shared<HeldStorage>();
    Payment::ShopRemoteLoaderEnvironment env;
    env.shouldAttemptCloud = [] { return true; };
    // The lambda shares ownership of the storage, so it outlives the controller and the late
    // result still has somewhere to arrive.
    env.findHub = [storage]() -> std::shared_ptr<Payment::IShopStorageHub> { return storage; };
    Payment::ShopRemoteLoader::Install(std::move(env));
    int answers = 0;
    rec.CheckForShopData.Raise([&](std::shared_ptr<const ShopData>) { ++answers; });
    RunFrames(3);
    ASSERT_EQ(storage->pending.size(), 1u) << "the answer waits on the server's catalogue";
    EXPECT_EQ(answers, 0);
    // Destroys the controller while its read is open, not at the end of the frame but immediately,
    // so the result below surely finds it gone.
    Platform::DestroyImmediate(meta.sceneObject());
    // A complete catalogue with one product, so that the silence afterwards comes from the
    // controller being gone and not from a document that could not be read.
    const nlohmann::json document = {
        {"version", 7},
        {"normalProducts", nlohmann::json::array({{{"sku", "gem_500"}, {"price", 45000}, {"earn", nlohmann::json::array({{{"currency", 1}, {"amount", 500}}})}}})}};
    storage->pending.front().TrySetResult(std::optional<std::string>(document.dump()));
    RunFrames(5);
    EXPECT_EQ(answers, 0);
    Economy::ResetStatics();
}

TEST_F(MetaPlayingTest, TheEventSwitchGoesToTheChallengeOrBackAndSendsADownloadToTheStageList) {
    auto& meta = StartAndPlay();
    // A real stage list, so the "Challenge" tab can be seen.
    SceneObject& root = MakeObject("Selection");
    DontDestroyOnLoad(root);
    auto& selection = LevelSelectionCanvas::Build(root);
    selection._careerSelector.Get()->_chapterImages =
        std::make_shared<ChapterImageCollection>(ChapterImageCollection{{{1, "art/ui/panel.svg"}}});
    Profile::GameData listData;
    std::vector<Profile::StageData> normal;
    // The list takes the ordinary stages alone; the challenge has a tab of its own and would be
    // out of place among them.
    for (const auto& stage : meta._stageDataList)
        if (stage.StageType == Profile::StageType::Normal) normal.push_back(stage);
    selection.Init(normal, loader.get(), &listData);
    selection.SetState(player->State.get());
    rec.selection = &selection;
    auto challenges = Challenges(meta, ChallengeState::Available);

    struct Row {
        const char* what;
        ChallengeState status;
        const char* from;
        const char* to;  // the stage played after the switch
        bool listOnChallenge;
    };
    using CS = ChallengeState;
    // The rows run in order on one game, and each leaves its stage to the next. The fourth ends in
    // the challenge, so the fifth first has to travel back to Stage_1. Traced for the third: the
    // player stands in Challenge_1, and the switch leads to the remembered LastNormalLevel,
    // Stage_1.
    const Row rows[] = {
        {"challenge not downloaded: the stage list's challenge tab", CS::Available, "Stage_1", "Stage_1", true},
        {"no challenge running: nothing", CS::NotEligible, "Stage_1", "Stage_1", false},
        {"back from the challenge to the last normal stage", CS::Available, "Challenge_1", "Stage_1", false},
        {"challenge downloaded: straight in", CS::InProgress, "Stage_1", "Challenge_1", false},
        {"announced challenge, downloaded", CS::Announced, "Stage_1", "Challenge_1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (player->State->LatestLoadedLevel != row.from) {
            meta.Playing().ChangeGameStage(*meta.FindStage(row.from));
            ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
        }
        challenges->status = row.status;
        // The list may still be open from an earlier row; closed here, its visibility afterwards
        // belongs to this click. The states and the icon counter are likewise taken after the
        // journey to the starting stage, which changes both.
        selection.ForceClose();
        entered.clear();
        const int closes = rec.iconCloses;
        auto task = meta.Playing().EventSwitchBtnClicked();
        ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
        // One side is turned into a string on purpose, as comparing two character pointers would
        // compare addresses and not the titles.
        const bool moves = std::string(row.from) != row.to;
        if (moves) {
            // The controller may still be in Playing from before, so the wait also asks for at
            // least one newly entered state.
            ASSERT_TRUE(StepUntil([&] { return !entered.empty() && meta.CurrentStateName() == M::PlayingName; }));
        }
        RunFrames(2);
        EXPECT_EQ(player->State->LatestLoadedLevel, row.to);
        EXPECT_EQ(entered.empty(), !moves);
        EXPECT_EQ(selection.sceneObject().activeSelf(), row.listOnChallenge);
        if (row.listOnChallenge) {
            EXPECT_FALSE(selection.CareerOn());
        }
        // The icons close once, both when the player moves and when the list opens over the room.
        // With no challenge running nothing may change on screen, so they stay.
        EXPECT_EQ(rec.iconCloses - closes, moves || row.listOnChallenge ? 1 : 0);
    }
    rec.selection = {};
}

// Both rounds use the same action and differ in the shown name alone, so the second text proves
// that the name comes from ShowName and not from the action's kind.
TEST_F(MetaPlayingTest, AnOutsideAppThatFailsWarnsWithItsName) {
    StartAndPlay();
    GiveTheBoxItsPictures();
    for (const char* name : {"اینستاگرام", "تلگرام"}) {
        SCOPED_TRACE(name);
        SocialActionData action;
        action._actionName = SocialActionName::Telegram;
        action.ShowName = name;
        const int opened = rec.opened;
        rec.FailedToOpenApp.Raise(action);
        const Controllers::AlertBox& box = *hub.box;
        EXPECT_EQ(box.shownText(), std::string("خطا در هنگام باز کردن ") + name);
        EXPECT_EQ(box.senderName(), "SocialMenu");
        EXPECT_EQ(box.shownHeader(), "توجه");
        EXPECT_TRUE(ShownType() == Controllers::AlertType::Warning);
        EXPECT_EQ(rec.opened, opened + 1);
    }
}

TEST_F(MetaPlayingTest, SoundSwitchesAreAppliedStoredAndSaved) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    auto& audio = MakeObject("Audio").AddComponent<Core::Modules::Audio::AudioPlayer>();
    meta._audioPlayer = &audio;
    // The two mixed pairs come first: swapping music and effects on the way would go unnoticed
    // with equal values. Each setting is checked in the player, in the profile and by its one
    // push.
    for (auto [music, sfx] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
        SCOPED_TRACE(testing::Message() << "music " << music << ", effects " << sfx);
        const int pushes = playing.pushSaves();
        rec.SettingSoundSettingsChanged.Raise(music, sfx);
        EXPECT_EQ(audio.GetSoundSetting(), (std::array<bool, 2>{music, sfx}));
        EXPECT_EQ(player->State->IsMusicOn, music);
        EXPECT_EQ(player->State->IsSfxOn, sfx);
        EXPECT_EQ(playing.pushSaves(), pushes + 1);
    }
}

// The own-profile edit against the game server in memory, through the economy's paid call.
class MetaProfileEditTest : public MetaPlayingTest {
protected:
    // Declared before the economy, which is built on it. Members are destroyed in the reverse
    // order, so the economy goes first and never refers to a server that no longer exists.
    Testing::FakeNakamaServer server;
    Economy::Testing::FakeEconomyServer economy{server};
    std::shared_ptr<Economy::Testing::EconomyTestHub> economyHub;

    void SetUp() override {
        MetaPlayingTest::SetUp();
        Networking::EconomyHubAccess::ResetForTests();
        economyHub = Economy::Testing::EconomyTestHub::Install(server);
        economy.SetWallet(economyHub->SignIn(), 5000, 1);
        Economy::EconomyService::SetProfileWalletSource([this] { return player->Wallet; });
    }
    // Goes backwards through the setup. The queue is emptied while server, hub and wallet source
    // still exist, then the static links to this test are cut, and the base fixture comes last
    // because the wallet source reads its player.
    void TearDown() override {
        Economy::Testing::DrainQueue();
        Economy::EconomyService::SetProfileWalletSource(nullptr);
        Networking::EconomyHubAccess::ResetForTests();
        economyHub.reset();
        MetaPlayingTest::TearDown();
    }
    void Edit(Playing& playing, std::optional<Server::PlayerProfileEditData> data) {
        auto task = playing.ProfileSaveRequested(std::move(data));
        EXPECT_TRUE(Economy::Testing::Pump(task));
        Step();
    }
    // What the player's edit may change.
    std::vector<std::string> Stored() const {
        return {StringVar("PlayerDisplayName"), StringVar("InstagramPageName"), std::to_string(IntVar("PlayerAge")),
                std::to_string(IntVar("PlayerAvatarId"))};
    }
};

TEST_F(MetaProfileEditTest, AnInvalidEditShowsTheValidationTextAndSendsNothing) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    // Each entry breaks one rule: an empty name, a name of blanks, a page name with forbidden
    // characters, and an age of 200. The other fields are valid or left empty, so the message can
    // be traced to a single cause.
    const std::vector<Server::PlayerProfileEditData> edits{
        {"", "", 0, 1},
        {"   ", "sara.page", 30, 1},
        {"Sara", "not a page!", 0, 1},
        {"Sara", "", 200, 1},
    };
    const auto stored = Stored();
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.DisplayName + " / " + edit.InstagramUsername + " / " + std::to_string(edit.Age));
        // The validation takes a pointer and may change what it is given. It works on a copy, so
        // that the edit sent through the playing stage is the untouched one. The expected text
        // comes from the validation itself, so the test does not depend on its wording.
        auto copy = edit;
        std::string expected;
        ASSERT_FALSE(Server::PlayerProfileValidation::TryValidateEditData(&copy, expected));
        const int saves = playing.saves();
        const auto failures = rec.profileFailures.size();
        Edit(playing, edit);
        ASSERT_EQ(rec.profileFailures.size(), failures + 1);
        EXPECT_EQ(rec.profileFailures.back(), expected);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(playing.saves(), saves);
    }
    EXPECT_TRUE(economy.Calls("profile_apply_edit").empty());
    EXPECT_EQ(rec.profileSuccesses, 0);
    EXPECT_EQ(rec.coinsLow, 0);
    EXPECT_EQ(Stored(), stored);
}

TEST_F(MetaProfileEditTest, ARefusalShowsTheServersTextOrTheGenericOneAndTheCoinsLowToastWhenCoinsAreShort) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    struct Row {
        const char* reply;
        bool coinsLow;
        std::string text;
    };
    // The text is chosen step by step: the server's own words if it sent any, under "error" or
    // under "message"; otherwise the game's text for the code; and with no code either, the
    // generic one. The coins-low notice depends on the code alone and so appears in the first two
    // rows.
    const Row rows[] = {
        {R"({"success":false,"error_code":"INSUFFICIENT_COINS","error":"Not enough coins.","coinBalance":3,"coinSeq":9})",
         true, "Not enough coins."},
        {R"({"success":false,"error_code":"INSUFFICIENT_COINS","coinBalance":3,"coinSeq":9})", true,
         Chat::Application::ChatUiStrings::InsufficientCoins()},
        {R"({"success":false,"error_code":"INVALID_ACTION","message":"Name is taken."})", false, "Name is taken."},
        {R"({"success":false})", false, Chat::Application::ChatUiStrings::ErrorGeneric()},
    };
    const auto stored = Stored();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        economy.NextReply("profile_apply_edit", row.reply);
        const int coinsLow = rec.coinsLow, saves = playing.saves();
        const auto calls = economy.Calls("profile_apply_edit").size();
        Edit(playing, Server::PlayerProfileEditData{"Reza", "reza.page", 40, 1});
        // Unlike the invalid edits, these are well formed and reach the server, once each. The
        // refusal must then leave both the profile and the number of saves as they were.
        EXPECT_EQ(economy.Calls("profile_apply_edit").size(), calls + 1);
        EXPECT_EQ(rec.coinsLow - coinsLow, row.coinsLow ? 1 : 0);
        ASSERT_FALSE(rec.profileFailures.empty());
        EXPECT_EQ(rec.profileFailures.back(), row.text);
        EXPECT_EQ(playing.saves(), saves);
        EXPECT_EQ(Stored(), stored);
    }
    EXPECT_EQ(rec.profileSuccesses, 0);
}

// A dropped connection is neither a yes nor a refusal. The player still has to get a text, and
// neither the profile nor the coins may change as if the edit had gone through.
TEST_F(MetaProfileEditTest, AServerThatDropsMidEditGivesTheFailureTextAndLeavesTheProfile) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    const auto stored = Stored();
    const int saves = playing.saves();
    const std::uint32_t coins = player->Wallet->GetAmount(CurrencyName::Coin);
    server.HoldRequests("POST", "/v2/rpc/profile_apply_edit");
    // Started without the Edit helper, which would pump it to the end. The test has to stop in the
    // middle, with the request held by the server and the task unfinished.
    auto task = playing.ProfileSaveRequested(Server::PlayerProfileEditData{"Reza", "reza.page", 40, 2});
    ASSERT_TRUE(StepUntil([&] { return server.HeldCount() == 1; }));
    EXPECT_FALSE(task.IsCompleted());
    server.DropHeld();
    EXPECT_TRUE(Economy::Testing::Pump(task));
    Step();
    ASSERT_EQ(rec.profileFailures.size(), 1u);
    EXPECT_FALSE(rec.profileFailures.back().empty());
    EXPECT_EQ(rec.profileSuccesses, 0);
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(playing.saves(), saves);
    EXPECT_EQ(player->Wallet->GetAmount(CurrencyName::Coin), coins);

    // The server back: the same edit goes through.
    Edit(playing, Server::PlayerProfileEditData{"Reza", "reza.page", 40, 2});
    EXPECT_EQ(rec.profileSuccesses, 1);
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Reza");
}

// The game-server hub itself on the in-memory server: it carries the paid call and the name.
class MetaDisplayNameTest : public MetaPlayingTest {
protected:
    Testing::FakeNakamaServer server;
    Economy::Testing::FakeEconomyServer economy{server};
    std::shared_ptr<Platform::Nakama::ManualTimerClock> timers = std::make_shared<Platform::Nakama::ManualTimerClock>();
    std::unique_ptr<Quillmoor::Nakama::NakamaController> nakama;

    // Everything the controller could read from outside is replaced before one is made:
    // credentials live in memory, recorded settings are emptied and the launch mode is set. No hub
    // is installed here, since MakeNakama supplies the real one.
    void SetUp() override {
        MetaPlayingTest::SetUp();
        CredentialStore::Use(std::shared_ptr<CredentialStore>(CredentialStore::CreateInMemory()));
        AppLifeCycle::App::SetBootstrapLaunchMode(AppLifeCycle::GameMode::RemoteHost);
        Quillmoor::Nakama::NakamaEnvironment::ResetForTests();
        Quillmoor::Nakama::NakamaEnvironment::UseRecord(std::nullopt);
        Quillmoor::Nakama::NakamaControllerSettings::UseRecord(std::nullopt);
        Quillmoor::Nakama::NakamaServerTime::ResetForTests();
        Networking::EconomyHubAccess::ResetForTests();
        Economy::EconomyService::SetProfileWalletSource([this] { return player->Wallet; });
    }
    // The queued work goes before the controller it may use. The launch mode is static and set
    // back last, so that later tests do not start in RemoteHost.
    void TearDown() override {
        Economy::Testing::DrainQueue();
        nakama.reset();
        Economy::EconomyService::SetProfileWalletSource(nullptr);
        Networking::EconomyHubAccess::ResetForTests();
        MetaPlayingTest::TearDown();
        AppLifeCycle::App::SetBootstrapLaunchMode(AppLifeCycle::GameMode::None);
        Quillmoor::Testing::ResetAllStatics();
    }
    // Builds the controller on the in-memory transports. Call it after the base setup and keep the
    // result no longer than the test, since the fixture owns it.
    Quillmoor::Nakama::NakamaController& MakeNakama() {
        Quillmoor::Nakama::NakamaControllerOptions o;
        o.http = server.HttpTransport();
        o.ws = server.WebSocketTransport();
        o.clock = timers;
        o.requestTimeout = std::chrono::seconds(10);
        const auto base = std::chrono::system_clock::now();
        // Wall time is a fixed start plus the manual clock, so session times and timers move
        // together and only when the test advances the clock. The lambda shares the clock's
        // ownership and does not depend on the fixture.
        o.utcNow = [base, c = timers] { return base + c->Now(); };
        nakama = std::make_unique<Quillmoor::Nakama::NakamaController>(o);
        nakama->serverKey = server.ServerKey();
        return *nakama;
    }
    std::string ServerName(const std::string& uid) {
        auto account = server.Core().Data().FindAccount(uid);
        // An unknown account gives "(none)", which cannot be mixed up with an account that exists
        // but has an empty name.
        return account ? account->displayName : "(none)";
    }
};

// Sends the same kind of edit twice, with the cloud allowed and then refused. Both store the name
// locally and report success; the difference is whether the account on the server follows.
TEST_F(MetaDisplayNameTest, ASuccessfulEditSavesPushesTheNameAndRefreshesTheWindow) {
    auto& meta = StartAndPlay();
    auto& playing = meta.Playing();
    Playing::cloudAllowedOverride = [] { return true; };
    // Not connected yet: the paid call connects first (the first avatar costs nothing).
    auto& h = MakeNakama();
    ASSERT_FALSE(h.IsConnected());
    const int pushes = playing.pushSaves();
    // The blanks around the name are part of the test: "Sara" must arrive both in the profile and
    // on the server.
    auto edit = playing.ProfileSaveRequested(Server::PlayerProfileEditData{"  Sara ", "Sara.Page", 30, 1});
    ASSERT_TRUE(Economy::Testing::Pump(edit));
    Step();
    EXPECT_TRUE(rec.profileFailures.empty());
    EXPECT_EQ(rec.profileSuccesses, 1);
    EXPECT_EQ(economy.Calls("profile_apply_edit").size(), 1u);
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Sara");
    EXPECT_EQ(IntVar("PlayerAge"), 30);
    // At least one push: the edit has to be saved with a push, while connecting may add others of
    // its own.
    EXPECT_GE(playing.pushSaves(), pushes + 1);
    ASSERT_TRUE(h.Session());
    EXPECT_EQ(ServerName(h.Session()->UserId()), "Sara");

    // Without cloud the name stays local.
    Playing::cloudAllowedOverride = [] { return false; };
    auto local = playing.ProfileSaveRequested(Server::PlayerProfileEditData{"Sara Two", "", 0, 1});
    ASSERT_TRUE(Economy::Testing::Pump(local));
    Step();
    EXPECT_EQ(rec.profileSuccesses, 2);
    EXPECT_EQ(StringVar("PlayerDisplayName"), "Sara Two");
    // The server still shows the first name, although the profile already says "Sara Two". This is
    // what tells the local save from the name push.
    EXPECT_EQ(ServerName(h.Session()->UserId()), "Sara");
    // The override is static, so it would otherwise decide about the cloud in the tests that
    // follow.
    Playing::cloudAllowedOverride = nullptr;
}

}  // namespace
}  // namespace Quillmoor::HomeDesign
