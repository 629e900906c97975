// The special offers window on a real profile and the game clock: which offers show and what
// their countdowns read, the fixed offer's first sight, a bought offer at the next open, and a
// page that runs out of time while it shows.

#include <gtest/gtest.h>

#include "economy/shop/shop_offers_screen.h"
#include "platform/scene/scene_object.h"
#include "platform/time/clock.h"
#include "platform/ui/canvas.h"
#include "profile/player_profile.h"
#include "profile/shop_offers_profile_access.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeDesign::Ui_Menus {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DayOfWeek;
using Profile::ShopOfferData;
using Profile::ShopOfferType;

// Built as UTC because the fake clock is set in UTC and the stored start time is compared with
// these values.
DateTime At(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return DateTime(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

// The name "Offer" is also the tail of the profile keys the tests use, such as
// "ShopOfferBought:Offer", so changing it here means changing those too.
ShopOfferData Offer(ShopOfferType type, int activeHours = 0) {
    ShopOfferData offer;
    offer.UniqueName = "Offer";
    offer.OfferType = type;
    offer.ActiveHours = activeHours;
    Payment::Product p;
    p.Sku = "offer_sku";
    p.Price = 30000;
    p.Earnings = {{Economy::CurrencyName::Gem, 100}};
    offer.ShopOfferProduct = p;
    return offer;
}

// Runs the real window over a fake clock. A test prepares a profile, hands it with the offers to
// the screen's Init, and then opens the window; time moves only when the test sets or advances the
// clock, while Step moves the frames.
class ShopOffersClockTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        clock = Platform::Clock::InstallFake(At(2026, 3, 20, 22));  // a Friday
        auto& canvas = MakeObject("Canvas");
        canvas.AddComponent<Platform::UI::Canvas>();
        screen = &ShopOffersScreen::Build(canvas);
    }
    void TearDown() override {
        // The scene goes first, so the fake clock is still installed while the window is torn
        // down.
        HeadlessFixture::TearDown();
        Platform::Clock::ResetForTests();
    }
    std::shared_ptr<Profile::PlayerProfileV3> NewProfile() {
        auto p = std::make_shared<Profile::PlayerProfileV3>();
        p->CheckForNull();
        // State and an empty StageStates are put in place here because Stage() dereferences both
        // without a check.
        p->State = std::make_shared<Profile::GameState>();
        p->State->StageStates.emplace();
        return p;
    }
    // The name serves both as map key and as the state's own Name, and a repeated name overwrites
    // the earlier stage.
    void Stage(Profile::PlayerProfileV3& p, const std::string& name, int index, bool challenge = false) {
        Profile::StageState s;
        s.Name = name;
        s.Index = index;
        s.IsChallenge = challenge;
        (*p.State->StageStates)[name] = s;
    }
    // Opens the window over one offer; the page's countdown text, or nothing when it is hidden.
    std::optional<std::string> OpenOne() {
        screen->Open();
        // Stepping does not move the fake clock, which is why whole-hour texts such as "5:0:0"
        // still hold after 1.1 seconds of frames.
        Step(1.1);  // a page that stayed on screen refreshes its countdown within a second
        ShopOfferElement& page = *screen->Pages().at(0);
        if (!page.sceneObject().activeSelf()) return std::nullopt;
        return page.timeLeftText->text();
    }

    std::shared_ptr<Platform::FakeClock> clock;
    ShopOffersScreen* screen = nullptr;
};

TEST_F(ShopOffersClockTest, WhichOffersShowAndWhatTheyCountDown) {
    struct Case {
        const char* what;
        ShopOfferData offer;
        DateTime now;
        std::function<void(Profile::PlayerProfileV3&)> profile;
        // Does two jobs: the expected countdown text, and, by being empty, the expectation that
        // the page is hidden and no offer is active.
        std::optional<std::string> shown;
    };
    auto weekend = [](std::vector<DayOfWeek> days) {
        ShopOfferData o = Offer(ShopOfferType::Weekend);
        o.ActiveDaysOfTheWeek = days;
        return o;
    };
    auto fixed = [](const char* stage) {
        ShopOfferData o = Offer(ShopOfferType::Fixed, 5);
        o.HomeLevelName = stage;
        return o;
    };
    auto timed = [] {
        ShopOfferData o = Offer(ShopOfferType::TimeBased, 3);
        // Runs from 12:00 for 3 hours, so it ends at 15:00.
        o.StartYear = 2026, o.StartMonth = 3, o.StartDay = 20, o.StartHour = 12;
        return o;
    };
    // The challenge stage has the highest index and Stage_0 is added last, so a choice by plain
    // highest index or by latest addition would not arrive at Stage_2.
    auto stages = [this](Profile::PlayerProfileV3& p) {
        Stage(p, "Stage_1", 1);
        Stage(p, "Stage_2", 2);
        Stage(p, "Challenge_1", 7, true);
        Stage(p, "Stage_0", 0);
    };
    auto bought = [](Profile::PlayerProfileV3& p) { (*p.IntVariables)["ShopOfferBought:Offer"] = 1; };
    ShopOfferData multiple = weekend({DayOfWeek::Friday});
    multiple.MultiplePurchase = true;
    // Weekend countdowns run to the end of the last day in an unbroken row of active days. At
    // 22:00 on Friday 2 hours are left, so Friday alone gives 2:0:0, Saturday adds 24 for 26:0:0,
    // and with every day active seven more days add 168 for 170:0:0. The time-based case at
    // 13:30:15 has 1:29:45 left until 15:00. The parts are not padded with zeros.
    const Case cases[] = {
        {"weekend Friday and Saturday, Friday 22:00",
         weekend({DayOfWeek::Friday, DayOfWeek::Saturday}),
         At(2026, 3, 20, 22),
         {},
         "26:0:0"},
        {"weekend on another day", weekend({DayOfWeek::Saturday}), At(2026, 3, 20, 22), {}, std::nullopt},
        {"weekend on every day: a week at most",
         weekend({DayOfWeek::Sunday, DayOfWeek::Monday, DayOfWeek::Tuesday, DayOfWeek::Wednesday,
                  DayOfWeek::Thursday, DayOfWeek::Friday, DayOfWeek::Saturday}),
         At(2026, 3, 20, 22),
         {},
         "170:0:0"},
        {"weekend with no days", weekend({}), At(2026, 3, 20, 22), {}, std::nullopt},
        {"fixed for the highest non-challenge stage", fixed("Stage_2"), At(2026, 3, 20, 22), stages, "5:0:0"},
        {"fixed for a lower stage", fixed("Stage_1"), At(2026, 3, 20, 22), stages, std::nullopt},
        {"fixed for the challenge stage", fixed("Challenge_1"), At(2026, 3, 20, 22), stages, std::nullopt},
        {"fixed without stages", fixed("Stage_2"), At(2026, 3, 20, 22), {}, std::nullopt},
        {"time-based before its start", timed(), At(2026, 3, 20, 11, 59), {}, std::nullopt},
        {"time-based inside its hours", timed(), At(2026, 3, 20, 13, 30, 15), {}, "1:29:45"},
        {"time-based after start + hours", timed(), At(2026, 3, 20, 15, 0, 1), {}, std::nullopt},
        {"bought, single purchase", weekend({DayOfWeek::Friday}), At(2026, 3, 20, 22), bought, std::nullopt},
        {"bought, multiple purchase", multiple, At(2026, 3, 20, 22), bought, "2:0:0"},
    };
    for (const auto& c : cases) {
        clock->SetUtcNow(c.now);
        // A new profile for each case, since the offers share one name and a start time or
        // purchase mark stored by one case would otherwise carry over to the next.
        auto profile = NewProfile();
        // Cases that need no profile changes give an empty function, which must not be called.
        if (c.profile) c.profile(*profile);
        screen->Init({c.offer}, Profile::ShopOffersProfileOf(profile, {}), nullptr);
        EXPECT_EQ(OpenOne(), c.shown) << c.what;
        EXPECT_EQ(screen->GetActiveOffers(), c.shown ? 1 : 0) << c.what;
    }
}

TEST_F(ShopOffersClockTest, AFixedOfferStartsAtFirstSightAndEndsForGood) {
    auto profile = NewProfile();
    Stage(*profile, "Stage_1", 1);
    Stage(*profile, "Stage_2", 2);
    ShopOfferData offer = Offer(ShopOfferType::Fixed, 5);
    offer.HomeLevelName = "Stage_2";
    screen->Init({offer}, Profile::ShopOffersProfileOf(profile, {}), nullptr);
    // The same moment SetUp gave the clock, so the first open happens exactly here.
    const DateTime first = At(2026, 3, 20, 22);
    EXPECT_EQ(OpenOne(), "5:0:0");
    EXPECT_EQ(profile->TimeVariable->at("ShopOfferStarted:Offer"), first);

    clock->SetUtcNow(first.AddHours(2));
    EXPECT_EQ(OpenOne(), "3:0:0");
    EXPECT_EQ(profile->TimeVariable->at("ShopOfferStarted:Offer"), first);  // written once

    // One second past the 5 hours is already over, and the later opens at 6 and 48 hours check
    // that the offer does not begin a new run.
    for (int hours : {5, 6, 48}) {
        clock->SetUtcNow(first.AddHours(hours).AddSeconds(1));
        EXPECT_EQ(OpenOne(), std::nullopt) << hours;
    }
    // Opening after the end must leave the stored start alone; a rewritten start would give the
    // offer another 5 hours.
    EXPECT_EQ(profile->TimeVariable->at("ShopOfferStarted:Offer"), first);
}

TEST_F(ShopOffersClockTest, ABoughtSingleOfferIsGoneAtTheNextOpen) {
    auto profile = NewProfile();
    ShopOfferData single = Offer(ShopOfferType::Weekend);
    single.UniqueName = "Single";
    single.ActiveDaysOfTheWeek = std::vector<DayOfWeek>{DayOfWeek::Friday};
    // Copied from the single offer, so only the name and MultiplePurchase differ and any
    // difference in the result comes from the latter.
    ShopOfferData multiple = single;
    multiple.UniqueName = "Multiple";
    multiple.MultiplePurchase = true;
    screen->Init({single, multiple}, Profile::ShopOffersProfileOf(profile, {}), nullptr);
    screen->Open();
    EXPECT_EQ(screen->ActiveOfferCount(), 2);
    // The shop module's marks of both purchases.
    (*profile->IntVariables)["ShopOfferBought:Single"] = 1;
    (*profile->IntVariables)["ShopOfferBought:Multiple"] = 1;
    // The marks above are plain writes into the profile's map, so it takes another Open to weigh
    // the offers against them.
    screen->Open();
    EXPECT_EQ(screen->ActiveOfferCount(), 1);
    // A hidden page keeps its place in the list, so index 0 is still the single offer and index 1
    // the multiple one.
    EXPECT_FALSE(screen->Pages()[0]->sceneObject().activeSelf());
    EXPECT_TRUE(screen->Pages()[1]->sceneObject().activeSelf());
}

TEST_F(ShopOffersClockTest, APageThatRunsOutHidesItselfUntilALaterCheckFindsItAgain) {
    auto profile = NewProfile();
    ShopOfferData offer = Offer(ShopOfferType::TimeBased, 3);
    offer.StartYear = 2026, offer.StartMonth = 3, offer.StartDay = 20, offer.StartHour = 12;
    // Three seconds before the end at 15:00.
    clock->SetUtcNow(At(2026, 3, 20, 14, 59, 57));
    screen->Init({offer}, Profile::ShopOffersProfileOf(profile, {}), nullptr);
    screen->Open();
    // Much shorter than the one-second check, so the text is still the one set at opening.
    Step(0.1);
    ShopOfferElement& page = *screen->Pages()[0];
    ASSERT_TRUE(page.sceneObject().activeSelf());
    EXPECT_EQ(page.timeLeftText->text(), "0:0:3");
    clock->AdvanceSeconds(4);
    // The clock now reads 15:00:01, but the page notices only at its own check. Three steps of 0.6
    // make 1.8 seconds of frames, enough to reach one.
    for (int i = 0; i < 3; ++i) Step(0.6);  // the countdown checks once a second
    EXPECT_FALSE(page.sceneObject().activeSelf());
    // Only the page goes; the window around it stays open even with nothing left to show.
    EXPECT_TRUE(screen->sceneObject().activeSelf());
    Step(2);
    EXPECT_FALSE(page.sceneObject().activeSelf());  // stays hidden while nothing checks again

    EXPECT_EQ(OpenOne(), std::nullopt);
    clock->SetUtcNow(At(2026, 3, 20, 14));  // the device's clock set back: the offer runs again
    // The end follows from the offer's start and hours, so at 14:00 one hour is left and having
    // run out before leaves no mark.
    EXPECT_EQ(OpenOne(), "1:0:0");
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Ui_Menus
