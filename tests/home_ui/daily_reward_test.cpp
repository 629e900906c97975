// The daily reward calendar on the hub's own window, with a profile module behind the data
// sender, a fixed UTC+3:30 zone and a server clock the test moves.

#include <filesystem>

#include "core/app/app.h"
#include "core/app/game_time.h"
#include "core/di/context.h"
#include "economy/energy/energy_module.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "home_ui/hub_fixture.h"
#include "home_ui/routers/social_router.h"
#include "platform/prefs/player_prefs.h"
#include "platform/resources/resources.h"
#include "platform/time/date_time.h"
#include "profile/profile_module.h"
#include "server/hub/nakama_server_time.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Economy::CurrencyName;
using Nakama::NakamaServerTime;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

// Drops the callbacks it is given, so no energy timer fires while a test moves the clock by hours
// or days.
class NoEnergyTimers : public Economy::IEnergyTimers {
public:
    void After(Economy::EnergyTimerKind, double, std::function<void()>) override {}
    void CancelPending(Economy::EnergyTimerKind) override {}
};

// Two stories of two blocks past "Day 0" would not cover a week: these have all eight.
std::string StoryJson(const std::string& tag) {
    // Block 0 is named "Day 0" and the rest take the tag and their number, so tag A gives A1 to
    // A7. The tests recognise the story and the day by these names. The contents are a single
    // short line.
    std::string blocks;
    for (int i = 0; i <= 7; ++i) {
        if (i) blocks += ",";
        blocks += R"({"BlockName":")" + (i == 0 ? std::string("Day 0") : tag + std::to_string(i)) +
                  R"(","SequenceDataList":[{"SeqName":"s","LineDataList":[{"CharacterName":"K","DlgLineText":"x"}]}]})";
    }
    return R"({"DlgBlockDataList":[)" + blocks + "]}";
}

// Builds settings with two stories, A and B, and the given number of reward days. Day indexes
// start at 0, so index 0 pays 10 gems and index 4 pays 50.
std::string SettingsJson(int rewards) {
    std::string days;
    for (int i = 0; i < rewards; ++i) {
        if (i) days += ",";
        // Day 2 pays 30 minutes of infinite energy and a zero amount; the others pay 10 × day gems.
        if (i == 1)
            days += R"({"RewardSprite":"art/home_ui/daily_crate_1.svg","RewardSpriteOpened":"art/home_ui/daily_crate_1_open.svg","Earnings":[{"CurrencyToGet":"Energy","AmountToGet":30},{"CurrencyToGet":"Coin","AmountToGet":0}]})";
        else
            days += R"({"RewardSprite":"art/home_ui/daily_crate_1.svg","RewardSpriteOpened":"art/home_ui/daily_crate_1_open.svg","Earnings":[{"CurrencyToGet":"Gem","AmountToGet":)" +
                    std::to_string(10 * (i + 1)) + "}]}";
    }
    return R"({"Stories":[)" + StoryJson("A") + "," + StoryJson("B") + R"(],"DailyRewards":[)" + days + "]}";
}

// Wires the calendar to a real profile and energy module, with in-memory preferences and a data
// folder for each test. Server time moves only through SetNow and Advance, so running frames for
// an animation does not use up any of the countdown.
class DailyRewardTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // 210 minutes is the 3:30 offset. It puts local midnight at 20:30 UTC, so the tests notice
        // if a day is cut at UTC midnight instead.
        Platform::LocalTimeZone::SetFixedOffsetForTests(TimeSpan::FromMinutes(210));
        NakamaServerTime::ResetForTests();
        // `realtime` stays at 0 in these tests, so the synced clock stands still between calls and
        // a countdown can be compared to the exact second.
        NakamaServerTime::SetRealtimeSource([this] { return realtime; });
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        dataDir = std::filesystem::temp_directory_path() /
                  ("quillmoor-daily-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left under the same test name, since an old save
        // would change the starting profile.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("daily-device"); };
        profiles = std::make_shared<Profile::ProfileModule>(env);
        profile = profiles->Create();
        profile->BindWallet();
        sender = &MakeObject("ServerDataSender").AddComponent<Server::ServerDataSender>();
        // A raw pointer: the sender does not own the module, so `profiles` has to outlive its use
        // here.
        sender->ProfileModule = profiles.get();
        context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        // The profile module goes into the context before the energy module registers with that
        // context below.
        context->AddInstance(profiles);
        energy = &MakeObject("Modules").AddComponent<Economy::EnergyModule>();
        // The silent timers are in place before registration and Init, so that neither can
        // schedule real ones.
        energy->SetTimers(std::make_unique<NoEnergyTimers>());
        energy->OnRegister(*context);
        energy->Init(Profile::GameData{});
        // 10 March, 22:00 local (18:30 UTC); set first, as the home screen's button reads the clock.
        SetNow(DateTime(2026, 3, 10, 18, 30, 0, DateTimeKind::Utc));
        hub = &MakeHub();
    }
    void TearDown() override {
        hub = nullptr;
        // The base class takes down the scene first, while the profile module, clock and time zone
        // its objects use are still there. Only then are these released and reset.
        HubFixture::TearDown();
        sender = nullptr;
        profiles.reset();
        // The clock is static and its source captures `this`, so it must not keep that source
        // after the test.
        NakamaServerTime::ResetForTests();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        Platform::PlayerPrefs::ResetForTests();
        // The error code overload keeps a folder that cannot be deleted from throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void SetNow(DateTime utc) { NakamaServerTime::SyncFromServerUtc(utc); }
    // Moves on from the present server time, so calls add up: 3 hours, then 24, is 27 hours after
    // the start.
    void Advance(TimeSpan span) { SetNow(NakamaServerTime::UtcNow() + span); }
    DailyRewardUI& Calendar() { return *hub->DailyReward; }
    // Parses the settings, then calls Init, Open and Show in that order. The failed assertion only
    // leaves this helper, not the test that called it.
    void OpenWith(const std::string& json) {
        auto settings = DailyRewardSettings::FromJsonText(json);
        ASSERT_TRUE(settings);
        Calendar().Init(std::make_shared<const DailyRewardSettings>(std::move(*settings)), hub->DlgUiController.Get(),
                        energy, nullptr);
        Calendar().Open();
        Calendar().Show();
    }
    // A frame (the open window follows the clock), a claim, then the confetti to its end.
    void Claim() {
        Step();
        Calendar().ReceiveReward();
        // 40 frames are 4 s at 0.1 s each, enough for the confetti to finish and the calendar to
        // be rebuilt.
        RunFrames(40);
    }
    // A key that was not saved gives INT32_MIN, which cannot be mistaken for day 0 or for the -1
    // stored between stories.
    std::int32_t Int(const char* key) {
        auto it = profile->IntVariables->find(key);
        return it == profile->IntVariables->end() ? INT32_MIN : it->second;
    }
    // Unlike Int, this throws when the key is absent.
    DateTime Time(const char* key) { return profile->TimeVariable->at(key); }
    bool ReceiveEnabled() { return Calendar()._receiveButton->interactable(); }
    bool CountdownShown() { return Calendar()._timeLeftGO->activeSelf(); }
    std::string Countdown() { return Calendar()._timeLeftToUnlockText->text(); }
    DailyRewardElementUI& Cell(int i) { return *Calendar()._dailyRewardElementUis[static_cast<std::size_t>(i)]; }
    // The next local midnight from now, in UTC.
    DateTime NextMidnightUtc() { return NakamaServerTime::LocalToday().AddDays(1).ToUniversalTime(); }

    double realtime = 0;
    std::filesystem::path dataDir;
    std::shared_ptr<Profile::ProfileModule> profiles;
    // The helpers read through this pointer, so a test that reloads the profile has to replace it.
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    Server::ServerDataSender* sender = nullptr;
    std::shared_ptr<Core::DI::Context> context;
    Economy::EnergyModule* energy = nullptr;
    GameUiManager* hub = nullptr;
};

// Checks the settings that ship with the game: enough story blocks for an opening and seven
// claims, and pictures that can be found. The claim tests use their own JSON so that they don't
// depend on these amounts.
TEST_F(DailyRewardTest, BuiltInSettingsHoldTwoStoriesOfEightBlocksAndSevenRewards) {
    auto settings = DailyRewardSettings::Load();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->Stories.size(), 2u);
    for (const auto& story : settings->Stories) {
        ASSERT_EQ(story.DlgBlockDataList.size(), 8u);
        EXPECT_EQ(story.DlgBlockDataList[0].BlockName, "Day 0");
    }
    ASSERT_EQ(settings->DailyRewards.size(), 7u);
    int energyRewards = 0;
    for (const auto& day : settings->DailyRewards) {
        EXPECT_TRUE(Platform::Resources::Locate(day.RewardSprite)) << day.RewardSprite;
        EXPECT_TRUE(Platform::Resources::Locate(day.RewardSpriteOpened)) << day.RewardSpriteOpened;
        // The comparison adds 1 for each energy earning and 0 for the others.
        for (const auto& e : day.Earnings) energyRewards += e.CurrencyToGet == CurrencyName::Energy;
    }
    EXPECT_EQ(energyRewards, 1);
}

// A bad entry is skipped without losing its neighbours. The number 7 and the story without blocks
// go, leaving A. The text "x" goes, and in the remaining day the unknown currency and the negative
// amount go. The last earning stays, as a currency may also be given by number.
TEST_F(DailyRewardTest, SettingsWithBrokenPartsSkipThem) {
    auto settings = DailyRewardSettings::FromJsonText(
        R"({"Stories":[7,{"DlgBlockDataList":[]},)" + StoryJson("A") +
        R"(],"DailyRewards":["x",{"Earnings":[{"CurrencyToGet":"Nope","AmountToGet":3},{"CurrencyToGet":"Gem","AmountToGet":-4},{"CurrencyToGet":1,"AmountToGet":5}]}]})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Stories.size(), 1u);
    ASSERT_EQ(settings->DailyRewards.size(), 1u);
    ASSERT_EQ(settings->DailyRewards[0].Earnings.size(), 1u);
    EXPECT_EQ(settings->DailyRewards[0].Earnings[0].AmountToGet, 5u);
    // Only text that is not JSON, or whose root is not an object, is refused. An empty object
    // still counts as settings.
    EXPECT_FALSE(DailyRewardSettings::FromJsonText("not json"));
    EXPECT_FALSE(DailyRewardSettings::FromJsonText("[1]"));
    EXPECT_TRUE(DailyRewardSettings::FromJsonText("{}"));
}

// The day part appears only from one full day up and has no leading zero: 97445 s is 1 day, 3 h, 4
// min and 5 s. Negative time is shown as zero.
TEST_F(DailyRewardTest, CountdownFormat) {
    EXPECT_EQ(FormatDailyCountdown(TimeSpan::FromSeconds(86400 + 3 * 3600 + 4 * 60 + 5)), "1:03:04:05");
    EXPECT_EQ(FormatDailyCountdown(TimeSpan::FromSeconds(3 * 3600 + 4 * 60 + 5)), "03:04:05");
    EXPECT_EQ(FormatDailyCountdown(TimeSpan::Zero()), "00:00:00");
    EXPECT_EQ(FormatDailyCountdown(TimeSpan::FromSeconds(-5)), "00:00:00");
}

TEST_F(DailyRewardTest, ANewPlayerStartsStoryZeroAndClaimsTheFirstDayAtOnce) {
    std::vector<std::string> blocks;
    // Subscribed before the calendar opens, because opening it already starts the "Day 0" block.
    auto sub = Calendar().StoryBlockStarted.Subscribe([&](const std::string& b) { blocks.push_back(b); });
    OpenWith(SettingsJson(7));
    EXPECT_EQ(blocks, std::vector<std::string>{"Day 0"});
    EXPECT_EQ(Int("CurrentStoryActive"), 0);
    EXPECT_EQ(Int("CurrentStoryActiveDay"), 0);
    EXPECT_TRUE(Calendar().currentActiveDayCanOpen());
    EXPECT_TRUE(ReceiveEnabled());
    EXPECT_FALSE(CountdownShown());
    // The label counts from 1 while the cells and the saved day count from 0.
    EXPECT_EQ(Cell(0)._dayText->text(), "روز1");
    EXPECT_TRUE(Cell(0).IsActiveDayShown());
    EXPECT_FALSE(Cell(1).IsActiveDayShown());

    Claim();
    // Claiming index 0 plays block 1: the opening block takes place 0, so a claim's block is its
    // day index plus one.
    EXPECT_EQ(blocks, (std::vector<std::string>{"Day 0", "A1"}));
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), 10u);
    EXPECT_EQ(Int("CurrentStoryActiveDay"), 1);
    EXPECT_EQ(Int("DailyStreak"), 1);
    EXPECT_EQ(Int("DailyRewardsReceived"), 1);
    EXPECT_EQ(Time("CurrentStoryActiveDayCanOpenTime"), NextMidnightUtc());
    // Locked until local midnight: 22:00 → 2 h left.
    EXPECT_FALSE(ReceiveEnabled());
    EXPECT_TRUE(CountdownShown());
    EXPECT_EQ(Countdown(), "02:00:00");
    // The claimed cell turns to its opened picture and the next one becomes the active day at
    // once, although it is still locked.
    EXPECT_TRUE(Cell(0).IsOpenedShown());
    EXPECT_TRUE(Cell(1).IsActiveDayShown());

    // A second claim before midnight pays nothing.
    Calendar().ReceiveReward();
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), 10u);
    EXPECT_EQ(Int("CurrentStoryActiveDay"), 1);
}

// No frame runs between the two calls, so the second arrives while the first claim is still in
// progress. Paying twice would give 20 gems or more and a count of 2.
TEST_F(DailyRewardTest, ASecondTapDuringAClaimDoesNothing) {
    OpenWith(SettingsJson(7));
    Calendar().ReceiveReward();
    Calendar().ReceiveReward();
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), 10u);
    EXPECT_EQ(Int("DailyRewardsReceived"), 1);
}

TEST_F(DailyRewardTest, EnergyDayGivesInfiniteMinutesAndSkipsZeroAmounts) {
    OpenWith(SettingsJson(7));
    Claim();
    // 22:00 plus 3 hours is 01:00 on the next local day, so index 1, the energy day, is open.
    Advance(TimeSpan::FromHours(3));
    // Read just before the claim, so the check holds whatever coins the new profile started with.
    const std::uint32_t coins = profile->Wallet->GetAmount(CurrencyName::Coin);
    Claim();
    EXPECT_TRUE(energy->IsInfiniteEnergyActive());
    // The end time is compared as a span from now, with half a minute of tolerance.
    EXPECT_NEAR((profile->State->InfiniteEnergyEndTime - Timers::GameTime::Now()).TotalMinutes(), 30, 0.5);
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Coin), coins);
}

// The streak compares local dates, not hours passed: 22:00 and 01:00 are only three hours apart
// but count as two days in a row. The calendar's day index takes no notice of gaps.
TEST_F(DailyRewardTest, StreakGrowsOnConsecutiveDaysAndRestartsAfterAGapWhileTheCalendarMovesOn) {
    OpenWith(SettingsJson(7));
    Claim();                                   // day 0 at 22:00 on the 10th
    Advance(TimeSpan::FromHours(3));           // 01:00 on the 11th
    Claim();
    EXPECT_EQ(Int("DailyStreak"), 2);
    Advance(TimeSpan::FromHours(24));          // the 12th
    Claim();
    EXPECT_EQ(Int("DailyStreak"), 3);
    Advance(TimeSpan::FromHours(72));          // three days later
    Claim();
    EXPECT_EQ(Int("DailyStreak"), 1);
    // Four claims move the calendar to index 4 even though the streak is back at 1.
    EXPECT_EQ(Int("CurrentStoryActiveDay"), 4);
    // These two still read 3, the length of the first streak, after the restart.
    EXPECT_EQ(Int("DailyAwardFirstTimeStreak"), 3);
    EXPECT_EQ(Int("DailyAwardFirstTimeGain"), 3);
    // Stores the start of the local day in UTC, not the moment of the claim, so later claims can
    // be compared by whole days.
    EXPECT_EQ(Time("LastStreakDayTime"), NakamaServerTime::LocalToday().ToUniversalTime());
}

TEST_F(DailyRewardTest, TheSeventhClaimStartsTheNextStoryAfterTheConfettiAndTheLastWrapsToTheFirst) {
    std::vector<std::string> blocks;
    auto sub = Calendar().StoryBlockStarted.Subscribe([&](const std::string& b) { blocks.push_back(b); });
    OpenWith(SettingsJson(7));
    for (int story = 0; story < 2; ++story) {
        for (int day = 0; day < 7; ++day) {
            // The open window has to see the advanced clock before it unlocks the day and accepts
            // the claim.
            Step();
            Calendar().ReceiveReward();
            if (day == 6) {
                // Until the confetti ends the calendar is not rebuilt.
                EXPECT_EQ(Int("CurrentStoryActiveDay"), -1);
            }
            RunFrames(40);
            Advance(TimeSpan::FromHours(24));
        }
        // The next story is chosen once the confetti is over: 0 goes to 1, and 1, the last, goes
        // back to 0.
        EXPECT_EQ(Int("CurrentStoryActive"), story == 0 ? 1 : 0);
        EXPECT_EQ(Int("CurrentStoryActiveDay"), 0);
        EXPECT_EQ(Calendar().currentActiveDay(), 0);
    }
    // One "Day 0" from opening, then eight blocks per story: seven for the claims and one "Day 0"
    // that opens the next story. So A1 to A7 are at 1 to 7, B1 to B7 at 9 to 15, and the openings
    // at 0, 8 and 16.
    ASSERT_EQ(blocks.size(), 1u + 8u + 8u);
    EXPECT_EQ(blocks[7], "A7");
    EXPECT_EQ(blocks[8], "Day 0");
    EXPECT_EQ(blocks[9], "B1");
    EXPECT_EQ(blocks[16], "Day 0");
}

TEST_F(DailyRewardTest, FewerRewardsRepeatTheLastOne) {
    OpenWith(SettingsJson(3));
    for (int day = 0; day < 5; ++day) {
        Claim();
        Advance(TimeSpan::FromHours(24));
    }
    // 10 + (energy) + 30 + 30 + 30
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), 100u);
    // The saved day counts on to 5, while the shown reward stops at index 2, the last of the
    // three.
    EXPECT_EQ(Int("CurrentStoryActiveDay"), 5);
    EXPECT_EQ(Calendar().currentActiveDay(), 2);
}

TEST_F(DailyRewardTest, PastDayShowsItsOpenedCrateAndFutureDayItsEarningsLocked) {
    OpenWith(SettingsJson(7));
    Claim();
    Advance(TimeSpan::FromHours(3));
    Calendar().Show();
    // Index 0 is already claimed, so its earnings are hidden and it cannot be received again.
    Calendar().DailyRewardSelected(0);
    EXPECT_FALSE(Calendar()._activePrizeEarningUI->sceneObject().activeSelf());
    EXPECT_FALSE(ReceiveEnabled());
    EXPECT_TRUE(Cell(0).IsSelectedShown());
    Calendar().DailyRewardSelected(4);
    EXPECT_TRUE(Calendar()._activePrizeEarningUI->sceneObject().activeSelf());
    // Index 4 pays 10 × (4 + 1) = 50 gems. A future day shows what it will give, but neither the
    // button nor a countdown.
    EXPECT_EQ(Calendar()._activePrizeEarningUI->Earnings()[0].AmountToGet, 50u);
    EXPECT_FALSE(ReceiveEnabled());
    EXPECT_FALSE(CountdownShown());
    EXPECT_FALSE(Cell(0).IsSelectedShown());
    // Back on the active day, which opened at midnight, so the button works again.
    Calendar().DailyRewardSelected(1);
    EXPECT_TRUE(ReceiveEnabled());
    Calendar().DailyRewardSelected(99);  // ignored
    // An index beyond the cells leaves the selection where it was.
    EXPECT_EQ(Calendar().currentSelectedDay(), 1);
}

TEST_F(DailyRewardTest, CountdownIsRewrittenAtMostOnceASecondAndAtOnceWhenTheDayUnlocks) {
    OpenWith(SettingsJson(7));
    Claim();
    Calendar().Show();  // the refresh timer starts from zero
    // Opening and claiming have already written the text, so the checks count from here.
    const int before = Calendar().countdownWrites();
    RunFrames(5);  // half a second
    EXPECT_EQ(Calendar().countdownWrites(), before);
    // Eleven frames, 1.1 s in all, have passed since Show, which is enough for one write and not
    // two.
    RunFrames(6);
    EXPECT_EQ(Calendar().countdownWrites(), before + 1);
    // Two hours from 22:00 is exactly midnight. The write comes on the very next frame, although
    // the one-second timer is not yet due, so the player does not wait for the button.
    Advance(TimeSpan::FromHours(2));
    Step();
    EXPECT_EQ(Calendar().countdownWrites(), before + 2);
    EXPECT_EQ(Countdown(), "00:00:00");
    EXPECT_TRUE(ReceiveEnabled());
    EXPECT_FALSE(CountdownShown());
}

TEST_F(DailyRewardTest, AClaimSurvivesARestartAndTheReopenedCalendarShowsTheSameDayAndLock) {
    OpenWith(SettingsJson(7));
    Claim();
    const DateTime lock = Time("CurrentStoryActiveDayCanOpenTime");
    // The save went to the data folder: a new module reads it back.
    Profile::ProfileEnvironment env = profiles->Environment();
    // A second module over the same environment stands in for a restart: it can know the claim
    // only from what was saved.
    auto reloaded = std::make_shared<Profile::ProfileModule>(env);
    bool loaded = false;
    reloaded->Load([&](Core::DI::IModule&) { loaded = true; });
    // Loading reports through a callback, so frames are run until it arrives, 50 at the most, to
    // keep a failed load from hanging the test.
    for (int i = 0; i < 50 && !loaded; ++i) Step();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(reloaded->GetLatestActiveProfile());
    profile = reloaded->GetLatestActiveProfile();
    // The calendar reaches the profile through the sender, so the sender must point at the loaded
    // module before the window is reopened.
    sender->ProfileModule = reloaded.get();
    Calendar().Close();
    RunFrames(3);
    Calendar().Open();
    Calendar().Show();
    EXPECT_EQ(Calendar().currentActiveDay(), 1);
    // EnsureUtc brings the loaded time to UTC before the comparison, so both sides are the same
    // kind.
    EXPECT_EQ(NakamaServerTime::EnsureUtc(Time("CurrentStoryActiveDayCanOpenTime")), lock);
    EXPECT_FALSE(ReceiveEnabled());
    EXPECT_TRUE(Cell(0).IsOpenedShown());
    // `reloaded` is destroyed when the test body ends, before TearDown, so the sender gets back
    // the module that outlives it.
    sender->ProfileModule = profiles.get();
}

TEST_F(DailyRewardTest, HomeButtonReadsTheCaptionWhileClaimableAndTheCountdownOtherwise) {
    auto& button = DailyRewardButton::Build(MakeObject("Icons"));
    int clicks = 0;
    auto sub = button.DailyRewardBtnClicked.Subscribe([&] { ++clicks; });
    // Eleven frames are 1.1 s, past the button's next text refresh.
    RunFrames(11);
    EXPECT_EQ(button._timeLeftToDailyText->text(), "جایزه  روزانه");
    button._dailyRewardBtn->Press();
    EXPECT_EQ(clicks, 1);
    OpenWith(SettingsJson(7));
    Claim();
    RunFrames(11);
    // The button shows the same time left as the calendar: 22:00 to midnight, as frames do not
    // move the clock.
    EXPECT_EQ(button._timeLeftToDailyText->text(), "02:00:00");
}

// Goes through the social router as a press on the home screen does, with the settings that ship
// with the game and no Init from the test.
TEST_F(DailyRewardTest, TheHubOpensTheBuiltInCalendar) {
    bool rays = false;
    auto sub = hub->RayCastChanged.Subscribe([&](bool on) { rays = on; });
    hub->Router<SocialRouter>().SceneUiControllerOnDailyRewardBtnPressed();
    EXPECT_TRUE(Showing(&Calendar()));
    EXPECT_TRUE(rays);
    EXPECT_EQ(hub->openWindowCount(), 0u);  // not pushed
    EXPECT_TRUE(ReceiveEnabled());
    Calendar().ReceiveReward();
    // The test does not fix which currency the first day pays, so it only asks that gems and coins
    // together are above zero.
    EXPECT_GT(profile->Wallet->GetAmount(CurrencyName::Gem) + profile->Wallet->GetAmount(CurrencyName::Coin), 0u);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
