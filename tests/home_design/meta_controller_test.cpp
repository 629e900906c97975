// The meta controller: its machine, init's services and stage choice, the loading of a served
// room, and the entry's progression rules.

#include <gtest/gtest.h>

#include "core/app/game_time.h"
#include "core/logging/log.h"
#include "economy/currency_name.h"
#include "economy/energy_capacity_rules.h"
#include "economy/payment/iap_manager.h"
#include "economy/store/store_configuration.h"
#include "economy/wallet.h"
#include "home_design/challenge_module.h"
#include "home_design/modules/online_shop.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "match3/level/board_data.h"
#include "meta_fixture.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/tween.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"

namespace Quillmoor::HomeDesign {
namespace {

using namespace Platform;
using Testing::MetaFixture;
using M = MetaController;

// Adds the controller's error lines to what MetaFixture offers, for tests that check how a failure
// is reported.
class MetaControllerTest : public MetaFixture {
protected:
    // The meta controller's error lines, from CaptureErrors() on.
    std::vector<std::string> errors;
    void CaptureErrors() {
        Diag::SetSink([this](Diag::Level level, std::string_view category, std::string_view message) {
            // Only errors in the controller's own category are kept, so an exact count is not
            // upset by other systems. The message is a view, so it is copied into a string.
            if (level == Diag::Level::Error && category == M::LogCategory) errors.emplace_back(message);
        });
    }
    void TearDown() override {
        // The base goes down first, so errors logged on the way still reach a living vector. The
        // sink captures this and has to be removed before the fixture is destroyed.
        MetaFixture::TearDown();
        Diag::SetSink(nullptr);
    }
};

// Holds the loader's pauses (its retry waits and download polls) until it opens, so a download
// stays in flight for as many frames as the test steps, however fast the server is.
struct LoaderGate {
    // Once set, the delay function that uses this gate stops holding pauses and waits one frame
    // instead.
    bool open = false;
    // One entry for each pause now held; the loader waits on the task that belongs to it.
    std::vector<TaskCompletionSource<>> held;
    void Open() {
        // The flag is set before any pause is completed. Should the loader go on at once and ask
        // for its next pause, that one must not be added to held while the loop is walking through
        // it.
        open = true;
        for (auto& pause : held) pause.TrySetResult();
        held.clear();
    }
};

TEST_F(MetaControllerTest, MachineRunsItsStatesInOrderAndLeavesAStageInOneCall) {
    // A served room loads later, so the left stage is still there to look at after the call.
    PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    auto& meta = Start();
    Step();
    // The first frame finds the machine in init, entered by the set-up itself.
    EXPECT_EQ(entered.front(), M::InitName);
    std::vector<std::string> names;
    for (auto* state : meta.Machine()->States()) names.push_back(state->Name);
    EXPECT_EQ(names, (std::vector<std::string>{M::InitName, M::LoadingName, M::EnterName, M::PlayingName, M::ExitName}));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(entered, (std::vector<std::string>{M::InitName, M::LoadingName, M::EnterName, M::PlayingName}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level_1");
    // The pointer is kept to examine this stage after the controller has let go of it.
    Stage* first = meta._currentStage.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Entered());

    // Leaving: save with cloud push, the stage's exit, the reclaim and the loading state, in one call.
    ForgetSaves();
    entered.clear();
    meta.Playing().ChangeStage(*meta.FindStage("Challenge_1"));
    EXPECT_TRUE(Saved());
    EXPECT_EQ(meta._currentStage.Get(), nullptr);
    // The left stage's changes are no longer stored.
    const int stateSaves = meta.Playing().stateSaves();
    first->StageStateUpdated.Raise();
    // Raising the old stage's event leaves the counter alone, which shows that the playing state
    // no longer listens to it.
    EXPECT_EQ(meta.Playing().stateSaves(), stateSaves);
    // The enter state is absent because the served room still has to be loaded, which takes
    // further frames.
    EXPECT_EQ(entered, (std::vector<std::string>{M::ExitName, M::LoadingName}));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Challenge_1");
    EXPECT_EQ(player->State->LatestLoadedLevel, "Challenge_1");
}

TEST_F(MetaControllerTest, SecondControllerDestroysItsOwnObject) {
    auto& meta = StartAndPlay();
    SceneObject& second = MakeObject("Meta2");
    second.AddComponent<MetaController>();
    // Two frames leave time for the second controller to start and for its object's destruction to
    // take effect.
    Step();
    Step();
    EXPECT_EQ(MetaController::Instance(), &meta);
    EXPECT_EQ(SceneObject::Find("Meta2"), nullptr);
    EXPECT_EQ(meta.CurrentStateName(), M::PlayingName);
}

TEST_F(MetaControllerTest, CampaignFollowsTheLastWonLevelAndItsCap) {
    auto& meta = StartAndPlay();
    // This is the cap in the game data loaded by default; the fallback test further down
    // recognises that data by the same number.
    EXPECT_EQ(meta._gameData->MaxAvailableMatch3Level, 207);
    struct Row {
        int cap, won;
        bool capped;
        int next;  // 0: none
    };
    // The cap is reached when the last won level equals it: 20 of 20 offers nothing, while 19 of
    // 20 offers level 20. A cap of 0 means no cap, so 20 won levels lead to 21.
    for (Row row : {Row{20, 20, true, 0}, Row{20, 19, false, 20}, Row{0, 20, false, 21}, Row{207, 0, false, 1}}) {
        meta._gameData->MaxAvailableMatch3Level = row.cap;
        player->State->LastMatch3LevelWon = row.won;
        EXPECT_EQ(meta.IsMatch3CampaignCapped(player.get()), row.capped) << row.cap << "/" << row.won;
        auto next = meta.GetNextCampaignMatch3Level();
        // No row expects a level 0, which leaves 0 free to stand for no next level.
        EXPECT_EQ(next ? next->index : 0, row.next) << row.cap << "/" << row.won;
    }
    // The loop ended on an uncapped row, so the capped case is set up again before the button is
    // pressed.
    meta._gameData->MaxAvailableMatch3Level = 20;
    player->State->LastMatch3LevelWon = 20;
    meta.Playing().StartMatch3ButtonPressed();
    EXPECT_EQ(hub.box->senderName(), M::CampaignCapTag);
    EXPECT_EQ(hub.box->shownText(), *meta._gameData->Match3CampaignCapMessage);
}

TEST_F(MetaControllerTest, FirstStartChoosesTheStartingStageAndFillsEnergy) {
    auto& meta = StartAndPlay();
    EXPECT_EQ(player->State->LatestLoadedLevel, "Stage_1");
    // A new player has no energy capacity yet, so the first start fills energy to 5. The test with
    // an existing capacity shows the opposite case.
    EXPECT_EQ(player->Wallet->GetAmount(Economy::CurrencyName::Energy), 5u);
    EXPECT_NE(context->Get<Economy::EnergyModule>(), nullptr);
    // The controller and the context must hold the same module, or the two would keep separate
    // energy state.
    EXPECT_EQ(meta._energyModule, context->Get<Economy::EnergyModule>());
    EXPECT_NE(Payment::IapServiceRegistry::EnergyRewards(), nullptr);
    EXPECT_NE(meta._shopData, nullptr);
    EXPECT_NE(meta._onlineShop, nullptr);
    EXPECT_EQ(meta._onlineShop, context->Get<HomeDesign::Modules::OnlineShop>());
    EXPECT_NE(meta._puzzle.Get(), nullptr);
    EXPECT_FALSE(meta._match3Levels.empty());
}

TEST_F(MetaControllerTest, DuringPlayExactlyOneHandlerAnswersTheShopRequest) {
    StartAndPlay();
    int answers = 0;
    std::shared_ptr<const ShopData> answered;
    // The answer may come some frames later, so the callback counts answers and keeps the data for
    // the checks.
    hub.CheckForShopData.Raise([&](std::shared_ptr<const ShopData> data) {
        ++answers;
        answered = std::move(data);
    });
    ASSERT_TRUE(StepUntil([&] { return answers > 0; }));
    // A second handler could answer later than the first, so the count is checked only after ten
    // more frames.
    RunFrames(10);
    EXPECT_EQ(answers, 1);
    EXPECT_NE(answered, nullptr);
}

TEST_F(MetaControllerTest, InitLogsFromDebugAndKeepsRoomForTheHomeAnimations) {
    // As the loading scene leaves them: the log silenced, no tween storage kept.
    Logger::Log::SetLevel(Logger::Log::Level::Disable);
    TweenManager::Default().SetCapacity(0, 0);
    // This proves the log is really off, so the Debug level found later must come from init.
    ASSERT_EQ(Logger::Log::Settings().minimumLevel, Tolme::Logging::LogLevel::Off);
    Start();
    Step();
    ASSERT_EQ(entered.front(), M::InitName);
    EXPECT_EQ(Logger::Log::Settings().minimumLevel, Tolme::Logging::LogLevel::Debug);
    EXPECT_EQ(TweenManager::Default().TweenCapacity(), 200);
    EXPECT_EQ(TweenManager::Default().SequenceCapacity(), 100);
    // The log settings are process-wide, so they are loaded anew for the tests that follow.
    Logger::Log::ReloadSettings();
}

TEST_F(MetaControllerTest, PlayerWithAnEnergyCapacityKeepsAnEmptyEnergy) {
    player->Wallet->SetValue(Economy::CurrencyName::Energy, 1);  // the currency exists
    // The capacity of 5 marks a player who has played before. It is applied while the amount is 1,
    // and the amount is set to 0 only afterwards.
    Economy::EnergyCapacityRules::ApplyFromGameData(player->Wallet.get(), 5);
    player->Wallet->SetValue(Economy::CurrencyName::Energy, 0);
    ASSERT_EQ(player->Wallet->GetCapacity(Economy::CurrencyName::Energy), 5u);
    player->State->EnergyCollectStartTime = Timers::GameTime::Now();  // nothing regenerated yet
    StartAndPlay();
    // An empty energy is a valid saved value here, so init must not fill it again as it does for a
    // new player.
    EXPECT_EQ(player->Wallet->GetAmount(Economy::CurrencyName::Energy), 0u);
}

TEST_F(MetaControllerTest, StaleBazaarClientIsReplaced) {
    Store::StoreConfiguration::SetActiveMarketOverride(Store::StoreMarketType::CafeBazaar);
    // Left inactive, it never started: neither ready nor initialised.
    SceneObject& staleObject = MakeObject("IapManager");
    staleObject.SetActive(false);
    // The object has to survive scene loads, or it would vanish by itself and the test would prove
    // nothing about its replacement.
    DontDestroyOnLoad(staleObject);
    auto& stale = staleObject.AddComponent<Payment::IapManager>();
    ASSERT_FALSE(stale.IsReady() || stale.IsInitialized());
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<Payment::IapManager> staleRef(&stale);
    auto& meta = StartAndPlay();
    auto* client = dynamic_cast<Payment::IapManager*>(meta._billingClient);
    ASSERT_NE(client, nullptr);
    // Inactive objects are included in the search, so a leftover stale client would make the count
    // 2.
    EXPECT_EQ(SceneObject::FindObjectsOfType<Payment::IapManager>(true).size(), 1u);
    EXPECT_FALSE(staleRef) << "the stale client's object is destroyed";
    EXPECT_TRUE(client->IsInitialized());
    Store::StoreConfiguration::SetActiveMarketOverride(std::nullopt);
}

// The challenge's status, as a row says.
class FixedChallenges : public ChallengeModule {
public:
    ChallengeState status = ChallengeState::Available;
    // The event and the profile are ignored, so the status a row sets applies whatever is asked.
    ChallengeState GetStatus(const ChallengeEventData&, Profile::PlayerProfileV3*) override { return status; }
};

TEST_F(MetaControllerTest, StageChoiceTable) {
    // The room is served but never downloaded, so its stage is known yet cannot be loaded straight
    // away. The content is never read as a room.
    Publish("Far_Room", "rooms/far.bin", "not yet here");
    auto challenges = std::make_shared<FixedChallenges>();
    auto event = std::make_shared<ChallengeEventData>();
    event->Name = "Challenge_1";
    challenges->challengeEvents.push_back(event);
    auto& meta = StartAndPlay();
    // The fixed module goes in after the normal start, so that start ran with the controller's own
    // module.
    meta._challengeModule = challenges;
    auto& init = meta.Init();
    Profile::StageData far;
    far.Title = "Far_Stage";
    far.Address = "Far_Room";
    far.StageIndex = 9;
    // The stage has to be in init's list; a title missing from it is treated like No_Such_Stage.
    init.stageDataList().push_back(far);

    struct Row {
        std::string remembered, lastNormal;
        ChallengeState status;
        std::string chosen, selector;
    };
    // A challenge that is not available gives way to the last normal stage. If the stage found
    // that way is not downloaded, as with Far_Stage, Stage_1 is loaded and the selector is to open
    // at the wanted stage. An unknown title also leads to Stage_1, but without the selector.
    const Row rows[] = {
        {"Challenge_1", "Stage_2", ChallengeState::NotEligible, "Stage_2", ""},
        {"Challenge_1", "Stage_2", ChallengeState::UpComing, "Stage_2", ""},
        {"Challenge_1", "Stage_2", ChallengeState::Expired, "Stage_2", ""},
        {"Challenge_1", "Far_Stage", ChallengeState::Expired, "Stage_1", "Far_Stage"},
        {"Far_Stage", "", ChallengeState::Available, "Stage_1", "Far_Stage"},
        {"No_Such_Stage", "", ChallengeState::Available, "Stage_1", ""},
        {"Stage_2", "", ChallengeState::Available, "Stage_2", ""},
    };
    for (const Row& row : rows) {
        challenges->status = row.status;
        player->State->LatestLoadedLevel = row.remembered;
        // The key is erased and not set to an empty text, so rows without a last normal stage test
        // a missing entry.
        player->StringVariables->erase("LastNormalLevel");
        if (!row.lastNormal.empty()) (*player->StringVariables)["LastNormalLevel"] = row.lastNormal;
        // The accessor is read-only, hence the cast. Without the reset the Far_Stage left by the
        // fifth row would still be there in the sixth, which expects none.
        auto& selector = const_cast<std::optional<std::string>&>(init.openStageSelectorActiveStage());
        selector.reset();
        // Only the choice is run, while the machine stays in its playing state, so no row has to
        // load a room.
        auto task = init.AssignStageToLoad();
        ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); })) << row.remembered;
        auto chosen = task.Result();
        ASSERT_TRUE(chosen) << row.remembered;
        EXPECT_EQ(chosen->Title, row.chosen) << row.remembered << " / " << row.lastNormal;
        EXPECT_EQ(init.openStageSelectorActiveStage().value_or(""), row.selector) << row.remembered;
        // The stage actually chosen is written back, so a remembered title that could not be used
        // does not return on the next start.
        EXPECT_EQ(player->State->LatestLoadedLevel, row.chosen);
    }
}

TEST_F(MetaControllerTest, ServedRoomLoadsAfterItsDownloadAndFailuresPrompt) {
    PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    auto& meta = StartAndPlay();
    const auto& loading = meta.Loading();
    server.FailNext("rooms/c1.json", 4, 500);  // the first try and its three retries
    meta.Playing().ChangeStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(StepUntil([&] { return loading.prompts() > 0; }));
    EXPECT_EQ(hub.box->senderName(), M::LoadingStageState::PromptTag);
    EXPECT_EQ(hub.box->shownText(), M::LoadingStageState::PromptText);
    // No part of the room is built while its download is failing.
    EXPECT_EQ(built["Challenge_1"], 0);

    // OK downloads again; the room comes up this time.
    hub.box->OnOKBtnClicked();
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(built["Challenge_1"], 1);
    // The counter runs on over the whole session, so 1 means that the second download raised no
    // further prompt.
    EXPECT_EQ(loading.prompts(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Challenge_1");
}

TEST_F(MetaControllerTest, TimedOutDownloadPromptsAndItsLateResultIsIgnored) {
    PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    server.SetSlow("rooms/c1.json", 4, 100);
    auto& meta = StartAndPlay();
    auto& loading = meta.Loading();
    meta.Playing().ChangeStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(StepUntil([&] { return loading.downloadAwaitInProgress(); }));
    // The whole limit is passed as one frame's time, which triggers the time-out without stepping
    // through it.
    loading.OnUpdate(M::LoadingStageState::DownloadTimeOut);
    EXPECT_EQ(loading.prompts(), 1);
    // Two flags are at work: downloading says whether the result is still wanted,
    // downloadAwaitInProgress whether the task is still running. After a time-out the first is
    // false while the second may remain true.
    EXPECT_FALSE(loading.downloading());
    // The download ends after its time: it loads nothing by itself.
    ASSERT_TRUE(StepUntil([&] { return !loading.downloadAwaitInProgress(); }));
    RunFrames(5);
    EXPECT_EQ(built["Challenge_1"], 0);
    EXPECT_EQ(loading.prompts(), 1);
    EXPECT_EQ(meta.CurrentStateName(), M::LoadingName);
    // OK starts again from 0 with a fresh limit.
    hub.box->OnOKBtnClicked();
    // The timer has to restart, or the spent limit would end the new download at once.
    EXPECT_FLOAT_EQ(loading.downloadTimeOutTimer(), 0);
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(built["Challenge_1"], 1);
    EXPECT_EQ(loading.prompts(), 1);
}

TEST_F(MetaControllerTest, ProgressIsCappedAndNegativeIgnored) {
    auto& meta = StartAndPlay();
    auto& loading = meta.Loading();
    loading.OnProgress(0.4f, 10);
    EXPECT_FLOAT_EQ(loading.downloadProgressPercent(), 0.4f);
    // The negative value is dropped and the earlier 0.4 stays, while the 3 below is cut to 1.
    loading.OnProgress(-1, 10);
    EXPECT_FLOAT_EQ(loading.downloadProgressPercent(), 0.4f);
    loading.OnProgress(3, 10);
    EXPECT_FLOAT_EQ(loading.downloadProgressPercent(), 1.0f);
}

TEST_F(MetaControllerTest, ClosingThePromptLoadsTheStartingStage) {
    auto& meta = StartAndPlay();
    // The stage is made by hand and is not in the controller's list; ChangeStage takes the data as
    // given.
    Profile::StageData gone;
    gone.Title = "Gone_Stage";
    gone.Address = "Gone_Room";  // not in the catalogue: its size is an error
    meta.Playing().ChangeStage(gone);
    ASSERT_TRUE(StepUntil([&] { return meta.Loading().prompts() > 0; }));
    // The failing title is already remembered at this point, so closing the prompt has to replace
    // it. Otherwise the next start would try the same stage again.
    EXPECT_EQ(player->State->LatestLoadedLevel, "Gone_Stage");
    hub.box->OnCloseBtnClicked();
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(player->State->LatestLoadedLevel, "Stage_1");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level_1");
}

TEST_F(MetaControllerTest, FirstEntryStoresAndSavesItsStateAndASecondSavesNothing) {
    auto& meta = StartAndPlay();
    EXPECT_EQ(meta.Entering().saves(), 1);
    ASSERT_TRUE(player->State->StageStates->count("Stage_1"));
    ASSERT_EQ(player->ProfileSceneDatas->size(), 1u);
    EXPECT_EQ((*player->ProfileSceneDatas)[0]->SceneName, "Stage_1");
    // The level at entry is the last won level plus one: 0 + 1 here, and 6 + 1 = 7 for Stage_2
    // below.
    EXPECT_EQ((*player->ProfileSceneDatas)[0]->CurrentMatch3LvAtEnter, 1);
    EXPECT_EQ((*player->IntVariables)["HighestHomeDesignLevel"], 1);
    // The tutorial starts at its first step and reaches the hub.
    EXPECT_EQ(meta._tutorialSegment->lastStartedStep(), 0);

    // Stage_2 has a scene record already (made by the stage change): only its entry level is set.
    Profile::ProfileSceneData record;
    record.SceneName = "Stage_2";
    record.CurrentMatch3LevelAtUnlock = 1;
    player->ProfileSceneDatas->push_back(record);
    player->State->LastMatch3LevelWon = 6;
    meta.Playing().ChangeStage(*meta.FindStage("Stage_2"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(meta.Entering().saves(), 2);
    ASSERT_EQ(player->ProfileSceneDatas->size(), 2u);
    EXPECT_EQ((*player->ProfileSceneDatas)[1]->CurrentMatch3LvAtEnter, 7);
    EXPECT_EQ((*player->ProfileSceneDatas)[1]->CurrentMatch3LevelAtUnlock, 1);
    EXPECT_EQ((*player->IntVariables)["HighestHomeDesignLevel"], 2);

    // Back to Stage_1, whose state exists: nothing is saved, and the highest level stays.
    meta.Playing().ChangeStage(*meta.FindStage("Stage_1"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(meta.Entering().saves(), 2);
    // Stage_1 has index 1, so simply storing the index on entry would have lowered this from 2.
    EXPECT_EQ((*player->IntVariables)["HighestHomeDesignLevel"], 2);
}

TEST_F(MetaControllerTest, CompletedNormalStagesOpenTheNextIndex) {
    auto& meta = StartAndPlay();
    Profile::StageData fourth;
    fourth.Title = "Stage_4";
    fourth.Address = "Level_2";
    fourth.StageIndex = 4;
    // No listed stage is given index 3 here; index 4 is reached only from a saved state that
    // claims index 3.
    meta._stageDataList.push_back(fourth);
    struct Saved {
        std::string title;
        int index;
        bool completed;
    };
    struct Row {
        std::vector<Saved> saved;
        std::vector<std::string> opened;  // the states after entering Stage_1 again, by title
    };
    // The next stage follows from the saved index: Stage_1 saved with index 3 opens index 4, which
    // is Stage_4, and with index 1 it opens Stage_2. A challenge at index 100 changes nothing,
    // completed or not, and an uncompleted Stage_1 opens nothing.
    const Row rows[] = {
        {{{"Stage_1", 3, true}}, {"Stage_1", "Stage_4"}},
        {{{"Stage_1", 1, true}, {"Challenge_1", 100, false}}, {"Challenge_1", "Stage_1", "Stage_2"}},
        {{{"Stage_1", 1, true}, {"Challenge_1", 100, true}}, {"Challenge_1", "Stage_1", "Stage_2"}},
        {{{"Stage_1", 1, false}}, {"Stage_1"}},
        {{}, {"Stage_1"}},  // an empty map opens nothing (the entered stage makes its own)
    };
    for (const Row& row : rows) {
        // This is the player's live map and not a copy, so clearing it removes what the previous
        // row opened.
        auto& states = *player->State->StageStates;
        states.clear();
        for (const Saved& saved : row.saved) {
            Profile::StageState s;
            s.Index = saved.index;
            s.IsLevelCompleted = saved.completed;
            s.IsLevelOpen = true;
            states[saved.title] = s;
        }
        meta.Playing().ChangeStage(*meta.FindStage("Stage_1"));
        ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
        std::vector<std::string> titles;
        // The titles are compared in the map's order, which is why the expected lists put
        // Challenge_1 before Stage_1.
        for (auto& [title, state] : states) titles.push_back(title);
        EXPECT_EQ(titles, row.opened) << row.saved.size();
    }
    // Opening a stage is not entering it, so the highest level stays at 1 although Stage_2 and
    // Stage_4 were opened.
    EXPECT_EQ((*player->IntVariables)["HighestHomeDesignLevel"], 1);
}

TEST_F(MetaControllerTest, BadStagesAreReportedWithARetryInsteadOfAStall) {
    // The room loads without trouble but holds no Stage, so the fault shows only after its scene
    // is up.
    scenes().RegisterScene("Bare_Room", [](Scene& scene) { scene.CreateObject("Nothing_Here"); });
    PublishScene("Bare_Room", "rooms/bare.json", "Bare_Room");
    auto& meta = StartAndPlay();
    struct Row {
        const char* what;
        const char* address;
    };
    for (Row row : {Row{"empty address", ""}, Row{"scene without a Stage", "Bare_Room"}}) {
        // The box is blanked first. Otherwise the retry tag left by the previous row would end the
        // wait below before this row had failed.
        hub.box->SetText("", Controllers::AlertType::Info, "", "", false);
        Profile::StageData bad;
        bad.Title = std::string("Bad_") + row.address;
        bad.Address = row.address;
        meta.Playing().ChangeStage(bad);
        ASSERT_TRUE(StepUntil([&] { return hub.box->senderName() == M::RetryTag; })) << row.what;
        EXPECT_EQ(meta.CurrentStateName(), M::LoadingName) << row.what;
        // Back to a good stage for the next row.
        meta.Loading().LoadFirst(M::LoadingStageState::PromptTag);
        ASSERT_TRUE(RunUntilState(meta, M::PlayingName)) << row.what;
    }
}

TEST_F(MetaControllerTest, NamedGameDataThatIsNeverServedFallsBackAfterABoundedWait) {
    player->UserConfig.emplace();
    player->UserConfig->GameDataName = "Spring";
    // The limit is lowered to 0.3 so that the test does not sit through the normal wait for data
    // that never comes.
    HomeDesign::MetaHooks::Current().gameDataWaitSeconds = 0.3;
    auto& meta = StartAndPlay();
    // 207 is the cap of the default game data, so that data was used in place of the named one.
    EXPECT_EQ(meta._gameData->MaxAvailableMatch3Level, 207);
}

TEST_F(MetaControllerTest, StageListWithoutTheStartingStageIsReportedWithARetry) {
    // The shipped assets, less the starting stage's record.
    const auto root = cache.Path() / "assets";
    const auto shipped = std::filesystem::absolute(Resources::AssetRoot());
    // Folders are created for real and only files are linked. The removal below therefore deletes
    // one link in the copy; with a linked folder it would reach the shipped record.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
        const auto target = root / entry.path().lexically_relative(shipped);
        if (entry.is_directory())
            std::filesystem::create_directories(target);
        else
            std::filesystem::create_symlink(entry.path(), target);
    }
    // The call returns false when there is nothing to remove, so a moved or renamed record stops
    // the test here.
    ASSERT_TRUE(std::filesystem::remove(root / "records" / "HomeLevelData" / "Stage_1.json"));
    // A failed ASSERT returns from the test early, and the destructor still restores the asset
    // root in that case.
    struct RestoreAssets {
        ~RestoreAssets() { Resources::ResetForTests(); }
    } restore;
    Resources::SetAssetRoot(root);
    CaptureErrors();
    auto& meta = Start();
    ASSERT_TRUE(StepUntil([&] { return hub.box->senderName() == M::RetryTag; }));
    // Extra frames show that init waits for the answer and does not report the same error on each
    // frame.
    RunFrames(5);
    EXPECT_EQ(meta.CurrentStateName(), M::InitName);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no starting stage"), std::string::npos) << errors[0];

    // With the record back, the retry finishes init and the machine goes on.
    Resources::ResetForTests();
    hub.box->OnOKBtnClicked();
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(player->State->LatestLoadedLevel, "Stage_1");
    // The count is still 1, so the successful retry added no error.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MetaControllerTest, BuiltInStagesLoadByNameAndNeverThroughTheContentLoader) {
    // Decoys: were a built-in name asked of the loader, these served rooms would come up instead.
    PublishScene("Level_1", "rooms/l1.json", "Challenge_1");
    PublishScene("Level_2", "rooms/l2.json", "Challenge_1");
    auto& meta = StartAndPlay();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level_1");
    // Stage_1 is already being played, so Stage_2 comes first and both rounds are real changes of
    // room.
    for (const char* title : {"Stage_2", "Stage_1"}) {
        const std::string address = *meta.FindStage(title)->Address;
        // Counting from the value before the change keeps builds from the start or an earlier
        // round out of the result.
        const int before = built[address];
        meta.Playing().ChangeStage(*meta.FindStage(title));
        ASSERT_TRUE(RunUntilState(meta, M::PlayingName)) << title;
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), address) << title;
        EXPECT_EQ(built[address], before + 1) << title;
    }
    EXPECT_EQ(built["Challenge_1"], 0);
    // The requests are counted too, because a download whose result was thrown away would not show
    // up in the scenes.
    EXPECT_EQ(server.RequestCount("rooms/l1.json"), 0);
    EXPECT_EQ(server.RequestCount("rooms/l2.json"), 0);
    EXPECT_EQ(meta.Loading().prompts(), 0);
    EXPECT_EQ(hub.opened, 0) << "no prompt and no retry box";
}

TEST_F(MetaControllerTest, DownloadTimesOutAfter300SecondsOfFrames) {
    PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    auto& meta = StartAndPlay();
    auto& loading = meta.Loading();
    // The gate is shared with the delay function, which the loader may keep after this test's body
    // has ended.
    auto gate = std::make_shared<LoaderGate>();
    loader->SetDelayFunction([gate](int) {
        if (gate->open) return DelayFrames(1);
        // The returned task stays unfinished until Open completes its entry, and that keeps the
        // download in flight.
        return gate->held.emplace_back().GetTask();
    });
    // The first try fails, so the download is held at its retry pause whatever the network does.
    server.FailNext("rooms/c1.json", 1, 500);
    meta.Playing().ChangeStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(StepUntil([&] { return loading.downloadAwaitInProgress(); }));
    // Less than 1 has passed, so 29 steps of 10 reach at most 291 and stay below the limit of 300.
    // The thirtieth step goes past it.
    ASSERT_LT(loading.downloadTimeOutTimer(), 1);
    for (int i = 0; i < 29; ++i) Step(10);
    EXPECT_EQ(loading.prompts(), 0) << loading.downloadTimeOutTimer();
    EXPECT_TRUE(loading.downloading());
    Step(10);
    EXPECT_EQ(loading.prompts(), 1) << loading.downloadTimeOutTimer();
    EXPECT_EQ(hub.box->senderName(), M::LoadingStageState::PromptTag);
    EXPECT_FALSE(loading.downloading());

    // The held download finishes late and loads nothing; OK then brings the room.
    gate->Open();
    ASSERT_TRUE(StepUntil([&] { return !loading.downloadAwaitInProgress(); }));
    RunFrames(5);
    EXPECT_EQ(built["Challenge_1"], 0);
    EXPECT_EQ(loading.prompts(), 1);
    hub.box->OnOKBtnClicked();
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(built["Challenge_1"], 1);
    EXPECT_EQ(loading.prompts(), 1);
}

TEST_F(MetaControllerTest, ThrowingDownloadShowsThePrompt) {
    PublishScene("Challenge_1", "rooms/c1.json", "Challenge_1");
    auto& meta = StartAndPlay();
    auto& loading = meta.Loading();
    CaptureErrors();
    // The first try fails; the pause before the next one throws out of the loader.
    server.FailNext("rooms/c1.json", 1, 500);
    // The lambda has no co_await or co_return, so it is a plain function: the exception leaves the
    // call itself and is not stored in a task.
    loader->SetDelayFunction([](int) -> Task<void> { throw std::runtime_error("pause refused"); });
    meta.Playing().ChangeStage(*meta.FindStage("Challenge_1"));
    ASSERT_TRUE(StepUntil([&] { return loading.prompts() > 0; }));
    EXPECT_EQ(hub.box->senderName(), M::LoadingStageState::PromptTag);
    EXPECT_EQ(hub.box->shownText(), M::LoadingStageState::PromptText);
    EXPECT_FALSE(loading.downloading());
    // Unlike after a time-out nothing is still running, so both flags have to be false.
    EXPECT_FALSE(loading.downloadAwaitInProgress());
    EXPECT_EQ(built["Challenge_1"], 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("pause refused"), std::string::npos) << errors.back();

    // The throwing function must go before the retry, since the loader also pauses between
    // download polls and would fail there again.
    loader->SetDelayFunction([](int) { return DelayFrames(1); });
    hub.box->OnOKBtnClicked();
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_EQ(built["Challenge_1"], 1);
    EXPECT_EQ(loading.prompts(), 1);
}

// A hub whose stage selection is a real window.
class SelectorHub : public Testing::AlertOnlyHub {
public:
    // Empty until UseSelection sets it, so GetLevelSelection returns null before that.
    Ref<LevelSelectionCanvas> selection;
    LevelSelectionCanvas* GetLevelSelection() const override { return selection.Get(); }
};

class MetaSelectorTest : public MetaControllerTest {
protected:
    SelectorHub selectorHub;
    // The window receives the addresses of gameData and shownState, so they are members of the
    // fixture and not locals of UseSelection.
    Profile::GameData gameData;
    Profile::GameState shownState;

    // The selection with three open normal stages: its strip rests on the third card.
    LevelSelectionCanvas& UseSelection() {
        // The new hub shares the alert box of the old one, so messages still arrive where the
        // fixture's checks look.
        selectorHub.box = hub.box;
        HomeUiHub::Install(&selectorHub);
        // The hub is installed directly and also returned by the hook, so opening the hub during
        // the start gives this one too.
        MetaHooks::Current().openHub = [this]() -> HomeUiHub* { return &selectorHub; };
        SceneObject& root = MakeObject("Selection");
        // The window has to outlive the room changes made by the tests.
        DontDestroyOnLoad(root);
        auto& window = LevelSelectionCanvas::Build(root);
        window._careerSelector.Get()->_chapterImages = std::make_shared<ChapterImageCollection>(
            ChapterImageCollection{{{1, "art/ui/panel.svg"}}});
        std::vector<Profile::StageData> stages;
        for (int i = 1; i <= 3; ++i) {
            Profile::StageData s;
            s.Title = "Stage_" + std::to_string(i);
            // The three stages share one address, because the cards are told apart by title and
            // index and no room is loaded from this list.
            s.Address = "Level_1";
            s.StageIndex = i;
            s.ChapterIndex = 1;
            stages.push_back(s);
            Profile::StageState open;
            open.IsLevelOpen = true;
            open.Index = i;
            (*shownState.StageStates)[*s.Title] = open;
        }
        window.Init(stages, loader.get(), &gameData);
        window.SetState(&shownState);
        selectorHub.selection = &window;
        return window;
    }
    // The title handed to the selector, in whichever context the stage change has reached.
    static void HandOff(const std::string& title) {
        // A loading context may already have been replaced by an entering one, depending on how
        // far the change has come, so both types are tried. A null context fails both casts and is
        // reported as a failure.
        auto& context = M::MetaState::stateContext;
        if (auto loading = std::dynamic_pointer_cast<LoadingStateContext>(context))
            loading->OpenStageSelectorActiveStage = title;
        else if (auto enter = std::dynamic_pointer_cast<EnterStageStateContext>(context))
            enter->OpenStageSelectorActiveStage = title;
        else
            ADD_FAILURE() << "no stage change under way";
    }
};

TEST_F(MetaSelectorTest, HandOffToTheFirstNormalStageMovesTheCareerStripToItsFirstCardOnce) {
    // The selection is set up before the start, so the controller finds the window from its first
    // entry on.
    auto& window = UseSelection();
    auto& career = *window._careerSelector.Get();
    ASSERT_EQ(career.Widgets().size(), 3u);
    ASSERT_EQ(career.ActiveLevelWidgetIndex(), 2);
    auto& meta = StartAndPlay();
    // The strip rests on its third card until something moves it.
    career.GoToWidget(2);

    meta.Playing().ChangeStage(*meta.FindStage("Stage_1"));
    // The title has to be set between the call that begins the change and the frames that enter
    // the stage, because the entry reads it.
    HandOff("Stage_1");
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    EXPECT_TRUE(window.CareerOn());
    EXPECT_EQ(career.WidgetIndex(), 0);

    // The next entry leaves the strip where the player put it.
    career.GoToWidget(2);
    meta.Playing().ChangeStage(*meta.FindStage("Stage_2"));
    ASSERT_TRUE(RunUntilState(meta, M::PlayingName));
    // No title was handed over this time. Stage_2 is card 1, so a 1 here would mean that the strip
    // had followed the stage.
    EXPECT_EQ(career.WidgetIndex(), 2);
}

}  // namespace
}  // namespace Quillmoor::HomeDesign
