/*
 * Checks the weekly luxury window on fixed dates: its countdowns, failure limit, rewards,
 * notifications and the period records in the profile. Window attaches a LuxurySourceUi to the
 * fixture's profile, and tests move time by setting the open time and then calling RedrawUi or
 * SetTimerText. Results are read from the window's state, from the profile and from a recording
 * notification service. Windows made within one test share the profile, so what one of them stores
 * is there for the next.
 */
#include "home_design/luxury/luxury_rating.h"
#include "home_design/luxury/luxury_source_ui.h"
#include "home_fixture.h"
#include "match3/level/board_data.h"
#include "platform/time/clock.h"
#include "profile/player_profile.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign::LuxuryFurniture;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DayOfWeek;
using Platform::TimeSpan;

namespace {

// Counting on from the 4th, the 5th is a Friday, the 6th a Saturday and the 11th the next
// Thursday.
DateTime At(int day, int hour) {
    return DateTime(2027, 3, day, hour, 0, 0, DateTimeKind::Utc);
}  // 4th: Thursday

class LuxuryChallengeTest : public Testing::HomeFixture {
protected:
    std::shared_ptr<Notifications::RecordingLocalNotifications> notes =
        std::make_shared<Notifications::RecordingLocalNotifications>();
    Profile::PlayerProfileV3 profile;

    void SetUp() override {
        HomeFixture::SetUp();
        // With a zero offset local midnight equals UTC midnight, so the day counts do not depend
        // on the machine's time zone.
        Platform::LocalTimeZone::SetFixedOffsetForTests(TimeSpan());
        Notifications::NotificationManager::Use(notes);
        profile.Wallet = std::make_shared<Economy::Wallet>();
        profile.State = std::make_shared<Profile::GameState>();
        profile.State->LastMatch3LevelWon = 20;
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        // The time zone and the clock are process-wide, so both are put back for the tests that
        // follow.
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        Platform::Clock::ResetForTests();
        HomeFixture::TearDown();
    }

    static std::shared_ptr<LuxurySourceData> Data(std::vector<DayOfWeek> days) {
        auto data = std::make_shared<LuxurySourceData>();
        data->ActiveDaysOfTheWeek = std::move(days);
        // Sets 1 and 2 overlap: level 20 lies in both, while level 50 lies in none of the three.
        const int bounds[3][2] = {{0, 10}, {10, 30}, {15, 40}};
        for (int i = 0; i < 3; ++i) {
            Match3LevelSet set;
            set.LevelSetIndex = i;
            set.MinLevel = bounds[i][0];
            set.MaxLevel = bounds[i][1];
            for (int l = 0; l < 5; ++l) set.SelectedLevels.push_back(std::make_shared<Match3::BoardData>());
            // Index 3 has two rewards, 5 and 9 gems, so the paid amount shows which was used: 5
            // for the first, 9 for the last, 14 for both.
            set.RewardsList = {{3, {Economy::CurrencyName::Gem, 5}},
                               {3, {Economy::CurrencyName::Gem, 9}},
                               {2, {Economy::CurrencyName::Coin, 7}}};
            data->LevelSets.push_back(std::move(set));
        }
        return data;
    }

    LuxurySourceUi& Window(std::vector<DayOfWeek> days = {DayOfWeek::Thursday, DayOfWeek::Friday}) {
        auto& o = MakeObject("Luxury");
        auto& w = o.AddComponent<LuxurySourceUi>();
        // The data is put in place before Init, which is handed only the profile.
        w._data = Data(std::move(days));
        w.Init(&profile, nullptr);
        return w;
    }
    int Int(const std::string& key) {
        // -99 marks a missing key, which a stored 0 could not be told from. Asking count first
        // also keeps the lookup from creating the key.
        return profile.IntVariables->count(key) ? (*profile.IntVariables)[key] : -99;
    }
};

TEST_F(LuxuryChallengeTest, TheCountdownsRunToTheEndAndTheStartOfTheActiveDays) {
    auto& w = Window();
    // Thursday 15:00 leaves 9 hours of that day, and Friday adds one whole day.
    EXPECT_EQ(w.GetTimeToExpiry(At(4, 15)), TimeSpan::FromDays(1) + TimeSpan::FromHours(9));
    // During an active period the start is that of the next one, a week after the current
    // Thursday.
    EXPECT_EQ(At(4, 15) + w.GetTimeToStart(At(4, 15)), At(11, 0));
    // Saturday 20:00 has 4 hours left, and Sunday to Wednesday are 4 days.
    EXPECT_EQ(w.GetTimeToStart(At(6, 20)), TimeSpan::FromHours(4) + TimeSpan::FromDays(4));

    // No active day, or every day: the searches stop after a week.
    auto& none = Window({});
    EXPECT_EQ(none.GetTimeToStart(At(4, 15)), TimeSpan::FromHours(9) + TimeSpan::FromDays(7));
    EXPECT_EQ(none.GetTimeToExpiry(At(4, 15)), TimeSpan::FromHours(9));
    auto& all = Window({DayOfWeek::Sunday, DayOfWeek::Monday, DayOfWeek::Tuesday, DayOfWeek::Wednesday,
                        DayOfWeek::Thursday, DayOfWeek::Friday, DayOfWeek::Saturday});
    // There is no inactive day to stop at, so both counts give the 9 hours left today and six more
    // days.
    EXPECT_EQ(all.GetTimeToExpiry(At(4, 15)), TimeSpan::FromHours(9) + TimeSpan::FromDays(6));
    EXPECT_EQ(all.GetTimeToStart(At(4, 15)), TimeSpan::FromHours(9) + TimeSpan::FromDays(6));
}

TEST_F(LuxuryChallengeTest, FailuresWinsAndTheLevelSet) {
    auto& w = Window();
    w.SetOpenTimeForTests(At(4, 15));
    w.RedrawUi(At(4, 15));
    EXPECT_EQ(w.State().ActiveLevelSetIndex, 2) << "level 20 fits [10, 30) and [15, 40): the last one wins";
    EXPECT_EQ(Int("Luxury:ActiveLevelSetIndex"), 2);
    EXPECT_TRUE(w.StartEnabled());

    // The first flag says whether a move was made, the second whether the level was won; a loss
    // counts only when the first is true.
    w.Match3Result(false, false);  // lost without a move
    EXPECT_EQ(w.State().FailureCount, 0);
    w.Match3Result(true, false);
    w.Match3Result(true, false);
    w.RedrawUi(At(4, 15));
    EXPECT_TRUE(w.StartEnabled());
    // Two failures leave the start button enabled, and this third one disables it.
    w.Match3Result(true, false);
    w.RedrawUi(At(4, 15));
    EXPECT_FALSE(w.StartEnabled());
    EXPECT_EQ(Int("Luxury:FailureCount"), 3);
    w.SetTimerText();  // closed for the period: no expiry warning
    EXPECT_TRUE(notes->scheduled.empty());

    // Winning index 3 pays the first reward listed for it, once.
    auto& won = Window();
    (*profile.IntVariables)["Luxury:FailureCount"] = 0;
    (*profile.IntVariables)["Luxury:LastLevelWonIndex"] = 2;
    won.SetOpenTimeForTests(At(4, 15));
    won.Match3Result(true, true);
    EXPECT_EQ(won.State().LastLevelWonIndex, 3);
    EXPECT_EQ(profile.Wallet->GetAmount(Economy::CurrencyName::Gem), 5u);
    // The 7 coins belong to index 2, so winning index 3 must not pay them.
    EXPECT_EQ(profile.Wallet->GetAmount(Economy::CurrencyName::Coin), 0u);

    // A player below every set has nothing offered: the window closes and says so.
    profile.State->LastMatch3LevelWon = 50;
    // The choice stored by the first window is removed, so a set has to be looked for again.
    profile.IntVariables->erase("Luxury:ActiveLevelSetIndex");
    auto& empty = Window();
    int closed = 0;
    auto c = empty.CloseBtnClicked.Subscribe([&] { ++closed; });
    empty.SetOpenTimeForTests(At(4, 15));
    empty.RedrawUi(At(4, 15));
    EXPECT_EQ(closed, 1);
}

TEST_F(LuxuryChallengeTest, APeriodRolloverClosesOneRecordAndOpensTheNext) {
    auto& w = Window();
    // Saturday: the start notification is scheduled once for 10 o'clock on Thursday.
    w.SetOpenTimeForTests(At(6, 20));
    w.RedrawUi(At(6, 20));
    // Repeated ticks show that the notification is not scheduled again each time.
    for (int i = 0; i < 3; ++i) w.SetTimerText();
    ASSERT_EQ(notes->scheduled.size(), 1u);
    EXPECT_EQ(notes->scheduled[0].title, LuxuryTexts::NotificationTitle);
    EXPECT_EQ(notes->scheduled[0].body, LuxuryTexts::StartNotification);
    // The id is kept in the profile, which lets a later tick cancel that notification.
    EXPECT_EQ(Int("LuxuryStartNotifID"), notes->scheduled[0].id);

    // Thursday: the start notification goes, the expiry warning is scheduled once, a record opens.
    w.SetOpenTimeForTests(At(4, 15));
    for (int i = 0; i < 3; ++i) w.SetTimerText();
    // The recorder's list keeps cancelled entries, so the count grows from 1 to 2 although the
    // first one is cancelled.
    ASSERT_EQ(notes->scheduled.size(), 2u);
    EXPECT_EQ(notes->scheduled[1].body, LuxuryTexts::ExpireNotification);
    EXPECT_EQ(notes->cancelled, std::vector<std::int32_t>{notes->scheduled[0].id});
    EXPECT_EQ(Int("LuxuryStartNotifID"), -99);
    ASSERT_EQ(profile.ProfileLuxeryDatas->size(), 1u);
    EXPECT_TRUE((*profile.ProfileLuxeryDatas)[0]->Active);
    // The number counts from zero: the first record has 0 and the one a week later has 1.
    EXPECT_EQ(Int("NumberLuxuryStarted"), 0);

    w.Match3Result(true, false);
    EXPECT_EQ(w.State().FailureCount, 1);
    // A week later: a new period.
    w.SetOpenTimeForTests(At(11, 15));
    w.SetTimerText();
    EXPECT_EQ(w.State().FailureCount, 0);
    EXPECT_EQ(w.State().ActiveLevelSetIndex, 2);
    EXPECT_EQ(Int("NumberLuxuryStarted"), 1);
    ASSERT_EQ(profile.ProfileLuxeryDatas->size(), 2u);
    // The old record stays in the list but goes inactive, so one record is active at a time.
    EXPECT_FALSE((*profile.ProfileLuxeryDatas)[0]->Active);
    EXPECT_TRUE((*profile.ProfileLuxeryDatas)[1]->Active);
    EXPECT_EQ((*profile.ProfileLuxeryDatas)[1]->NumberLuxStarted, 1);
    ASSERT_EQ(notes->scheduled.size(), 3u);
    EXPECT_EQ(notes->cancelled.size(), 2u);
    // Another tick in the same period must add neither a notification nor a record.
    w.SetTimerText();
    EXPECT_EQ(notes->scheduled.size(), 3u);
    EXPECT_EQ(profile.ProfileLuxeryDatas->size(), 2u);
}

TEST_F(LuxuryChallengeTest, TheClockStarsAndTutorial) {
    auto clock = Platform::Clock::InstallFake(At(4, 15));
    auto& w = Window();
    w.Open();  // no server time answers: the game clock is used
    EXPECT_EQ(w.OpenTime(), At(4, 15).AddSeconds(1));

    auto& stars = MakeObject("Stars").AddComponent<HomeDesign::Ui_Menus::LuxuryRating>();
    for (int i = 0; i < 5; ++i) {
        stars.OnStars[i] = &MakeObject("On");
        stars.OffStars[i] = &MakeObject("Off");
    }
    // A rating of 2 turns on stars 0 and 1; the off images show the exact opposite.
    stars.SetRating(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stars.OnStars[i].Get()->activeSelf(), i < 2);
        EXPECT_EQ(stars.OffStars[i].Get()->activeSelf(), i >= 2);
    }

    // The stored step is removed so that the first tutorial begins at step 0.
    profile.IntVariables->erase("LuxuryTutorialStep");
    auto make = [&] {
        auto& t = MakeObject("Tutorial").AddComponent<LuxuryTutorial>();
        auto& box = Platform::UI::EnsureRectTransform(MakeObject("Box"));
        t._dlgBox = &box;
        t._tutDlgText = &MakeObject("Text").AddComponent<Platform::UI::TextLabel>();
        for (int i = 0; i < 2; ++i) {
            auto& step = MakeObject("Step").AddComponent<LuxuryTutorialStep>();
            step._tutDialogue = "step " + std::to_string(i);
            t._steps.emplace_back(&step);
        }
        return &t;
    };
    LuxuryTutorial* first = make();
    first->Init(&profile);
    EXPECT_EQ(first->_tutDlgText.Get()->text(), "step 0");
    EXPECT_EQ(Int("LuxuryTutorialStep"), 0);
    // With two steps, the first call moves on from step 0 to step 1 and the second runs past the
    // end, which hides the box.
    first->Show();
    first->Show();
    EXPECT_FALSE(first->_dlgBox.Get()->sceneObject().activeSelf());
    LuxuryTutorial* again = make();
    again->Init(&profile);
    // Progress lives in the profile, so a new tutorial object finds it finished: it shows no text
    // and starts no step.
    EXPECT_EQ(again->_tutDlgText.Get()->text(), "");
    EXPECT_EQ(again->lastStartedStep, -1);
}

}  // namespace
