// The challenge event's button and pop-up: the end of a challenge, both countdown formats, the
// end of the countdown, and the pop-up's opening rules.

#include "home_ui/icons_fixture.h"

#include "home_design/stage/stage.h"

namespace Quillmoor::HomeUiTests {
namespace {

using namespace Quillmoor::Platform;

// Checks how the time left of a challenge is found and shown, on the layer's button and in the
// pop-up. Both take it from the calendar fields of the event or from an expiry time in the
// profile, which wins when present. Tests write that variable relative to the fixture's clock,
// then advance the clock and compare the exact text. The button reports the end of its countdown
// to the layer, which hides it. The last test enters stages through the hub to see which of the
// button's two faces is shown.
class EventButtonTest : public IconsFixture {
protected:
    // A challenge from now - `startedAgo` lasting `length` on the calendar.
    ChallengeEventData Challenge(TimeSpan startedAgo, TimeSpan length, bool fixed = false) {
        ChallengeEventData e;
        e.Name = "Stage_9";
        e.IsFixedEvent = fixed;
        // A negative startedAgo puts the start in the future, which the test of an upcoming
        // challenge uses.
        const DateTime start = clock->UtcNow() - startedAgo;
        const DateTime end = start + length;
        // The event keeps no seconds. The exact spans expected below therefore need a clock that
        // stands on a whole minute.
        e.InitiateYear = start.Year(), e.InitiateMonth = start.Month(), e.InitiateDay = start.Day();
        e.InitiateHour = start.Hour(), e.InitiateMinuite = start.Minute();
        e.ExpirationYear = end.Year(), e.ExpirationMonth = end.Month(), e.ExpirationDay = end.Day();
        e.ExpirationHour = end.Hour(), e.ExpirationMinuite = end.Minute();
        return e;
    }
    Profile::StageData Stage(std::string title) {
        Profile::StageData s;
        // The title is what the pop-up compares with the event's name, and what its expiry key is
        // built from.
        s.Title = std::move(title);
        s.ShowTitle = "چالش";
        return s;
    }
    std::string Suffix() const { return std::string(EventPopUp::ToEndSuffix); }
};

TEST_F(EventButtonTest, EndOfAChallengeFromExpiryFixedStartOrCalendar) {
    const ChallengeEventData calendar = Challenge(TimeSpan::FromHours(1), TimeSpan::FromHours(5));
    // Started one hour ago and five hours long, so four hours are left.
    EXPECT_EQ(ChallengeTimeToEnd(calendar, "Stage_9", profile.get()), TimeSpan::FromHours(4));

    // The expiry variable wins over the calendar and over the fixed rule.
    ChallengeEventData fixed = Challenge(TimeSpan::FromDays(10), TimeSpan::FromDays(3), true);
    (*profile->TimeVariable)["challenge:Stage_9_Exp"] = clock->UtcNow() + TimeSpan::FromMinutes(7);
    EXPECT_EQ(ChallengeTimeToEnd(fixed, "Stage_9", profile.get()), TimeSpan::FromMinutes(7));
    EXPECT_EQ(ChallengeTimeToEnd(calendar, "Stage_9", profile.get()), TimeSpan::FromMinutes(7));
    profile->TimeVariable->erase("challenge:Stage_9_Exp");

    // A fixed event first seen starts now, for its calendar length.
    ASSERT_FALSE(profile->TimeVariable->count("challenge:Stage_9"));
    SceneUiController& layer = Ready(3, true);
    layer.SetChallengeInfo(&fixed);
    EXPECT_EQ(profile->TimeVariable->at("challenge:Stage_9"), clock->UtcNow());
    Advance(1, 0.5);
    // Three days are 72 hours, and one second has passed. The hours are not split into days.
    EXPECT_EQ(layer._eventButton->_challengeTimer->text(), "71:59:59");
}

TEST_F(EventButtonTest, ButtonCountsInTotalHoursAndFinishesOnce) {
    SceneUiController& layer = Ready(3, true);
    const TimeSpan left = TimeSpan::FromDays(1) + TimeSpan::FromHours(2) + TimeSpan::FromMinutes(3) +
                          TimeSpan::FromSeconds(4);
    (*profile->TimeVariable)["challenge:Stage_9_Exp"] = clock->UtcNow() + left;
    ChallengeEventData event = Challenge(TimeSpan::FromHours(1), TimeSpan::FromDays(3));
    int finished = 0;
    ScopedConnection c = layer.EventTimeFinished.Subscribe([&] { ++finished; });
    layer.SetChallengeInfo(&event);
    EventButton& button = *layer._eventButton;
    // One day and two hours give 26, and the parts are not padded with zeros. The calendar alone
    // would have given 71 hours.
    EXPECT_EQ(button._challengeTimer->text(), "26:3:4");

    (*profile->TimeVariable)["challenge:Stage_9_Exp"] = clock->UtcNow() + TimeSpan::FromSeconds(41);
    Advance(1, 0.5);
    EXPECT_EQ(button._challengeTimer->text(), "0:0:40");
    Advance(41, 0.5);
    // The finished text is padded, unlike the running one.
    EXPECT_EQ(button._challengeTimer->text(), "00:00:00");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(button.sceneObject().activeSelf()) << "the layer hides the finished button";
    // More time after the end shows that the event is raised once and not at each further tick.
    Advance(3, 0.5);
    EXPECT_EQ(finished, 1);
}

TEST_F(EventButtonTest, PopUpTextsOpeningRulesBackKeyAndRefresh) {
    Ready(3);
    EventPopUp& popUp = *hub->EventPopUp;
    ChallengeEventData event = Challenge(TimeSpan::FromHours(1), TimeSpan::FromDays(5));
    // Counts from the clock's time at the call, so it can be used again after an advance.
    auto expireIn = [&](TimeSpan span) { (*profile->TimeVariable)["challenge:Stage_9_Exp"] = clock->UtcNow() + span; };

    // The pop-up's expiry is named after its stage's title.
    (*profile->TimeVariable)["challenge:stage_9_Exp"] = clock->UtcNow() + TimeSpan::FromSeconds(40);
    // The lower case title leads to the lower case key with its 40 seconds. That is under a
    // minute, so no day, hour or minute part is written and only the suffix remains.
    popUp.Open(Stage("stage_9"), event, ChallengeState::InProgress, profile.get());
    ASSERT_TRUE(popUp.sceneObject().activeSelf()) << "a title differing only in case opens";
    EXPECT_EQ(popUp.timerText(), Suffix());
    popUp.Close();

    expireIn(TimeSpan::FromDays(2) + TimeSpan::FromMinutes(5));
    popUp.Open(Stage("Stage_9"), event, ChallengeState::Announced, profile.get());
    // Two days, no hours and five minutes: the empty hours part is left out.
    EXPECT_EQ(popUp.timerText(), "2 روز و " + std::string("5 دقیقه ") + Suffix());

    // Every 30 s, not every second.
    expireIn(TimeSpan::FromHours(3) + TimeSpan::FromSeconds(31));
    Advance(29, 0.5);
    EXPECT_EQ(popUp.timerText(), "2 روز و " + std::string("5 دقیقه ") + Suffix());
    Advance(1.5, 0.5);
    EXPECT_EQ(popUp.timerText(), "3 ساعت و " + Suffix());

    int entered = 0;
    ScopedConnection c = popUp.EnterButtonClicked.Subscribe([&] { ++entered; });
    // The back key counts as the enter button: it raises the same event, and the pop-up is gone a
    // frame later.
    popUp.OnBackBtnPressed();
    EXPECT_EQ(entered, 1);
    RunFrames(1);
    EXPECT_FALSE(popUp.sceneObject().activeSelf());

    // Another stage's title: not opened.
    popUp.Open(Stage("Stage_2"), event, ChallengeState::InProgress, profile.get());
    EXPECT_FALSE(popUp.sceneObject().activeSelf());
}

TEST_F(EventButtonTest, PopUpRepicksItsCountdownAtEveryOpening) {
    Ready(3);
    EventPopUp& popUp = *hub->EventPopUp;
    ChallengeEventData event = Challenge(-TimeSpan::FromHours(2), TimeSpan::FromDays(1));
    popUp.Open(Stage("Stage_9"), event, ChallengeState::UpComing, profile.get());
    // An upcoming challenge counts to its start, two hours ahead, with the suffix for a start.
    EXPECT_EQ(popUp.timerText(), "2 ساعت و " + std::string(EventPopUp::ToStartSuffix));
    popUp.Close();
    RunFrames(1);
    (*profile->TimeVariable)["challenge:Stage_9_Exp"] = clock->UtcNow() + TimeSpan::FromHours(5);
    // The same pop-up now has to count to the end. Five hours come from the new expiry; the
    // calendar end would be 26 hours away, and a target kept from the first opening two.
    popUp.Open(Stage("Stage_9"), event, ChallengeState::InProgress, profile.get());
    EXPECT_EQ(popUp.timerText(), "5 ساعت و " + Suffix());
}

TEST_F(EventButtonTest, EnteringAStageThroughTheHubPicksTheButtonsFace) {
    SceneUiController& layer = Ready(3, true);
    EventButton& button = *layer._eventButton;
    auto wallet = std::shared_ptr<Economy::Wallet>(profile->Wallet);
    HomeDesign::Stage& stage = MakeObject("Room").AddComponent<HomeDesign::Stage>();
    // Challenge, normal and challenge again, so the face has to change in both directions and a
    // stale one is noticed.
    for (auto type : {Profile::StageType::Challenge, Profile::StageType::Normal, Profile::StageType::Challenge}) {
        Profile::StageData data = Stage("Stage_9");
        data.StageType = type;
        stage.Enter(wallet, hub, data, nullptr, nullptr, false);
        const bool challenge = type == Profile::StageType::Challenge;
        // A challenge stage shows the career button and a normal stage the events button, never
        // both.
        EXPECT_EQ(button._careerBtn->sceneObject().activeSelf(), challenge);
        EXPECT_EQ(button._eventsBtn->sceneObject().activeSelf(), !challenge);
        // The same stage object is entered three times, and is left before each new entry.
        stage.Exit();
    }
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
