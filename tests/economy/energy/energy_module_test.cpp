// Energy regeneration with a fake clock and hand-fired timers: the catch-up after an absence, the
// tick, the restart of the count below full, infinite-energy periods and the wallet lock, the
// pause and resume notifications, and the purchase reward adapter.

#include "energy_fixture.h"

#include "economy/energy/energy_purchase_reward.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Kind = EnergyTimerKind;

// Adds nothing to the fixture; the separate type gives these tests their own suite name.
class EnergyModuleTest : public EnergyFixture {};

// Checks that Init pays out whole intervals only. The collect start moves by those whole
// intervals, not to the present, so the partial interval left over still counts towards the next
// point.
TEST_F(EnergyModuleTest, CatchUpTable) {
    struct Case {
        const char* what;
        std::uint32_t amount;
        // A negative span puts the start in the future.
        TimeSpan collectStartAgo;
        std::uint32_t expected;
        TimeSpan collectStartMoved;
        // Empty when no tick may be pending, which is the case at full energy.
        std::optional<double> nextTickSeconds;
    };
    // In the first row 65 minutes hold two 30-minute intervals: 2 + 2 = 4 points, the start moves
    // 60 minutes, and the 5 left over make the next tick due in 25. At full, the six intervals of
    // 3 hours move the start but add nothing. A start 20 minutes ahead stays put, so the next
    // point is 20 + 30 = 50 minutes away. Three years are 52560 exact intervals, of which the
    // capacity lets 5 points through.
    const Case cases[] = {
        {"2 of 5, 65 min", 2, TimeSpan::FromMinutes(65), 4, TimeSpan::FromMinutes(60), 25 * 60.0},
        {"full, 3 h", 5, TimeSpan::FromHours(3), 5, TimeSpan::FromHours(3), std::nullopt},
        {"future start", 1, TimeSpan::FromMinutes(-20), 1, TimeSpan::Zero(), 50 * 60.0},
        {"years ago", 0, TimeSpan::FromDays(3 * 365), 5, TimeSpan::FromMinutes(3 * 365 * 24 * 60), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each row its own profile, clock and timer list. The pair runs in this order
        // because the framework has already called SetUp once and will call TearDown once more
        // after the loop.
        TearDown();
        SetUp();
        const DateTime start = clock->UtcNow() - c.collectStartAgo;
        // Has to be set before StartModule, since the catch-up happens inside Init.
        State().EnergyCollectStartTime = start;
        StartModule(c.amount);
        EXPECT_EQ(Energy(), c.expected);
        EXPECT_EQ(State().EnergyCollectStartTime, start + c.collectStartMoved);
        auto ticks = PendingOf(Kind::RegenerationTick);
        if (c.nextTickSeconds) {
            ASSERT_EQ(ticks.size(), 1u);
            EXPECT_DOUBLE_EQ(ticks[0].seconds, *c.nextTickSeconds);
        } else {
            EXPECT_TRUE(ticks.empty());
        }
    }
}

// Starts the module by hand, because StartModule would write the capacity and amount that must be
// missing here. Init has to apply the capacity from the tuning itself, or the catch-up would have
// no upper limit.
TEST_F(EnergyModuleTest, AWalletWithoutAnEnergyEntryStillGetsNoMoreThanTheCapacity) {
    struct Case {
        const char* what;
        std::optional<TimeSpan> collectStartAgo;  // none: never collected
        std::uint32_t expected;
    };
    // Ten days are 480 intervals, cut to the capacity of 5; 65 minutes are two whole intervals
    // from an amount of zero.
    const Case cases[] = {
        {"never collected", std::nullopt, 0},
        {"10 days ago", TimeSpan::FromDays(10), 5},
        {"65 min ago", TimeSpan::FromMinutes(65), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_FALSE(wallet->Currencies() && wallet->Currencies()->count(CurrencyName::Energy));
        if (c.collectStartAgo) State().EnergyCollectStartTime = clock->UtcNow() - *c.collectStartAgo;
        module = &MakeObject("Modules").AddComponent<EnergyModule>();
        auto timers = std::make_unique<FakeEnergyTimers>();
        pending = timers->pending;
        module->SetTimers(std::move(timers));
        module->OnRegister(*context);
        module->Init(tuning);
        EXPECT_EQ(Energy(), c.expected);
        // Without an earlier start there is nothing to catch up on, so counting begins at the
        // present moment.
        if (!c.collectStartAgo) { EXPECT_EQ(State().EnergyCollectStartTime, clock->UtcNow()); }
        if (c.expected > 0) { EXPECT_EQ(wallet->GetCapacity(CurrencyName::Energy), tuning.MaximumEnergy); }
        // More time passing never lifts it over the capacity.
        clock->Advance(TimeSpan::FromDays(30));
        // A second Init on the same module repeats the catch-up. 30 days are 1440 intervals, so
        // every row ends at 5 whatever it had before.
        module->Init(tuning);
        EXPECT_EQ(Energy(), 5u);
    }
}

TEST_F(EnergyModuleTest, FullEnergyKeepsOnlyTheLastPartialIntervalAndSpendingRestartsTheCount) {
    // 185 minutes are six whole intervals and 5 minutes, so the start ends up 5 minutes ago.
    State().EnergyCollectStartTime = clock->UtcNow() - TimeSpan::FromMinutes(185);
    StartModule(5);
    EXPECT_EQ(Energy(), 5u);
    EXPECT_LE(clock->UtcNow() - State().EnergyCollectStartTime, TimeSpan::FromMinutes(30));

    clock->Advance(TimeSpan::FromMinutes(7));
    ASSERT_TRUE(wallet->Pay(CurrencyName::Energy, 1, "Match3Level"));
    // The 5 + 7 = 12 minutes gathered while full are dropped: the payment that takes energy below
    // the capacity sets the start to now, and the next point needs the full 30 minutes.
    EXPECT_EQ(State().EnergyCollectStartTime, clock->UtcNow());
    ASSERT_EQ(PendingOf(Kind::RegenerationTick).size(), 1u);
    EXPECT_DOUBLE_EQ(PendingOf(Kind::RegenerationTick)[0].seconds, 30 * 60.0);
}

TEST_F(EnergyModuleTest, TickEarnsOnePointAndPlansTheNextOneUntilFull) {
    State().EnergyCollectStartTime = clock->UtcNow();
    StartModule(3);
    const DateTime start = State().EnergyCollectStartTime;
    clock->Advance(TimeSpan::FromMinutes(30));
    // Firing does not move time, so the clock is advanced by the interval first.
    Fire(Kind::RegenerationTick);
    EXPECT_EQ(Energy(), 4u);
    EXPECT_EQ(State().EnergyCollectStartTime, start + TimeSpan::FromMinutes(30));
    EXPECT_EQ(module->NextUpdateTime(), start + TimeSpan::FromMinutes(60));
    // Fire removed the old entry, so the one found here was planned by the tick itself.
    ASSERT_EQ(PendingOf(Kind::RegenerationTick).size(), 1u);

    clock->Advance(TimeSpan::FromMinutes(30));
    Fire(Kind::RegenerationTick);
    EXPECT_EQ(Energy(), 5u);
    EXPECT_TRUE(PendingOf(Kind::RegenerationTick).empty());
    EXPECT_TRUE(module->IsEnergyFull());

    // Another currency's change plans nothing; a tick at full does nothing.
    wallet->Earn(CurrencyName::Gem, 5, "Test");
    EXPECT_TRUE(PendingOf(Kind::RegenerationTick).empty());
}

// An interval of 0 is raised to one minute, so 2 minutes away earn two points: 1 + 2 = 3.
TEST_F(EnergyModuleTest, IntervalBelowOneReadsAsOne) {
    tuning.EnergyInterval = 0;
    State().EnergyCollectStartTime = clock->UtcNow() - TimeSpan::FromMinutes(2);
    StartModule(1);
    EXPECT_EQ(module->GetInterval(), TimeSpan::FromMinutes(1));
    EXPECT_EQ(Energy(), 3u);
}

// Follows one period from start to end: energy is filled and locked, a second grant adds to the
// time left, and only an end check that comes at or after the end time unlocks the wallet.
TEST_F(EnergyModuleTest, InfiniteEnergyFillsLocksExtendsAndEnds) {
    State().EnergyCollectStartTime = clock->UtcNow();
    StartModule(1);
    module->ActiveInfiniteEnergy(TimeSpan::FromMinutes(60));
    EXPECT_EQ(Energy(), 5u);
    EXPECT_TRUE(wallet->IsCurrencyLocked(CurrencyName::Energy));
    EXPECT_TRUE(module->IsInfiniteEnergyActive());
    // The level's energy payment fails quietly and takes nothing.
    EXPECT_FALSE(wallet->Pay(CurrencyName::Energy, 1, "Match3Level", -1));
    EXPECT_EQ(Energy(), 5u);

    clock->Advance(TimeSpan::FromMinutes(50));
    module->ActiveInfiniteEnergy(TimeSpan::FromMinutes(60));
    // 10 of the first 60 minutes are left, and the new 60 are added to them, giving 70 from now.
    EXPECT_EQ(State().InfiniteEnergyEndTime, clock->UtcNow() + TimeSpan::FromMinutes(70));
    auto checks = PendingOf(Kind::InfiniteEnergyEnd);
    ASSERT_EQ(checks.size(), 2u);  // end checks are never cancelled
    EXPECT_DOUBLE_EQ(checks[1].seconds, 70 * 60.0);

    // The first (superseded) check is early and does nothing.
    Fire(Kind::InfiniteEnergyEnd);
    EXPECT_TRUE(wallet->IsCurrencyLocked(CurrencyName::Energy));
    clock->Advance(TimeSpan::FromMinutes(69));
    EXPECT_TRUE(wallet->IsCurrencyLocked(CurrencyName::Energy));

    // 69 + 1 minutes reach the end time exactly, and that already counts as over.
    clock->Advance(TimeSpan::FromMinutes(1));
    Fire(Kind::InfiniteEnergyEnd);
    EXPECT_FALSE(wallet->IsCurrencyLocked(CurrencyName::Energy));
    EXPECT_FALSE(module->IsInfiniteEnergyActive());
    EXPECT_EQ(State().InfiniteEnergyEndTime, clock->UtcNow());
    ASSERT_TRUE(wallet->Pay(CurrencyName::Energy, 1, "Match3Level", -1));
    // Paying takes energy from 5 to 4, so regeneration starts again with a single tick.
    EXPECT_EQ(PendingOf(Kind::RegenerationTick).size(), 1u);
}

// The end time is in the saved state, so a period that outlives a session has to be locked and
// scheduled anew by Init.
TEST_F(EnergyModuleTest, InitWithARunningPeriodLocksAgainAndSchedulesTheEndCheck) {
    State().EnergyCollectStartTime = clock->UtcNow();
    State().InfiniteEnergyEndTime = clock->UtcNow() + TimeSpan::FromSeconds(90.5);
    StartModule(5);
    EXPECT_TRUE(wallet->IsCurrencyLocked(CurrencyName::Energy));
    auto checks = PendingOf(Kind::InfiniteEnergyEnd);
    ASSERT_EQ(checks.size(), 1u);
    // The delay is in whole seconds: 90.5 left becomes 90.
    EXPECT_DOUBLE_EQ(checks[0].seconds, 90.0);
}

TEST_F(EnergyModuleTest, PurchaseRewardGrantsMinutesOnlyWithAModule) {
    State().EnergyCollectStartTime = clock->UtcNow();
    StartModule(2);
    // With a null module the grant does nothing, and the module running beside it stays untouched.
    HomeDesign::Payment::EnergyPurchaseReward none(nullptr);
    none.GrantInfiniteEnergy(30);
    EXPECT_FALSE(module->IsInfiniteEnergyActive());

    // The aliasing constructor shares ownership with what Handle() returns but points at the
    // module, so releasing this pointer does not delete the component.
    auto handle = std::shared_ptr<EnergyModule>(module->Handle(), module);
    HomeDesign::Payment::EnergyPurchaseReward reward(handle);
    reward.GrantInfiniteEnergy(45);
    EXPECT_EQ(State().InfiniteEnergyEndTime, clock->UtcNow() + TimeSpan::FromMinutes(45));
    EXPECT_EQ(Energy(), 5u);
}

TEST_F(EnergyModuleTest, PauseSchedulesTheRemindersAndResumeCancelsThem) {
    // 2 of 5 with the next point due in 12 minutes.
    State().EnergyCollectStartTime = clock->UtcNow() - TimeSpan::FromMinutes(18);
    StartModule(2);
    const DateTime now = clock->UtcNow();
    module->OnPause();
    // The order matters for the indexes used below: the day-3 reminder is scheduled first, the
    // energy one second.
    ASSERT_EQ(notifier->scheduled.size(), 2u);
    const auto day3 = notifier->scheduled[0];
    const auto full = notifier->scheduled[1];
    EXPECT_EQ(day3.title, "فالوئرهات منتظرن! 📱");
    EXPECT_EQ(day3.body, "برگرد و محتوای جدید منتشر کن؛ فالوئرهای بیشتری در انتظار تو هستند.");
    EXPECT_EQ(day3.fireTime, now + TimeSpan::FromDays(3));
    EXPECT_EQ(full.title, "انرژیت پر شد! ⚡");
    EXPECT_EQ(full.body, "برگرد بازی کن؛ فالوئرهای جدید منتظر محتوای تو هستن.");
    // The next point is due in 12 minutes and two more follow at 30 each: 12 + 60 = 72.
    EXPECT_EQ(full.fireTime, now + TimeSpan::FromMinutes(72));
    // The ids are kept in the profile's variables, which is how a later pause, resume or Init
    // knows what to cancel.
    EXPECT_EQ(IntVar("Day3Notification"), day3.id);
    EXPECT_EQ(IntVar("EnergyNotification"), full.id);
    EXPECT_TRUE(std::filesystem::exists(dataDir) && !std::filesystem::is_empty(dataDir));  // saved

    // A second pause replaces both reminders; none of the first pause stays scheduled.
    module->OnPause();
    EXPECT_EQ(notifier->cancelled, (std::vector<std::int32_t>{day3.id, full.id}));
    // The recorder keeps cancelled entries in its list, so the second pause's reminders are at
    // indexes 2 and 3.
    EXPECT_EQ(IntVar("Day3Notification"), notifier->scheduled[2].id);
    EXPECT_EQ(IntVar("EnergyNotification"), notifier->scheduled[3].id);

    clock->Advance(TimeSpan::FromMinutes(13));
    module->OnResume();
    // 13 minutes pass the point that was due in 12, so resuming catches up from 2 to 3 without a
    // tick being fired.
    EXPECT_EQ(Energy(), 3u);
    EXPECT_FALSE(IntVar("EnergyNotification"));
    EXPECT_FALSE(IntVar("Day3Notification"));
    EXPECT_TRUE(IntVar("ThisSessionTimePassedSync"));
    // The ids the variables held (energy-full, then day-3, of the second pause) are cancelled.
    const std::vector<std::int32_t> cancelled{day3.id, full.id, notifier->scheduled[3].id, notifier->scheduled[2].id};
    EXPECT_EQ(notifier->cancelled, cancelled);
}

// A full bar has no moment of filling to announce, so no energy reminder is scheduled and no id is
// stored.
TEST_F(EnergyModuleTest, PauseAtFullSchedulesOnlyTheDay3Reminder) {
    State().EnergyCollectStartTime = clock->UtcNow();
    StartModule(5);
    module->OnPause();
    ASSERT_EQ(notifier->scheduled.size(), 1u);
    EXPECT_EQ(notifier->scheduled[0].title, EnergyModule::Day3Title);
    EXPECT_FALSE(IntVar("EnergyNotification"));
}

// Init cancels the stored energy reminder only; the day-3 one waits for OnResume. Neither id was
// issued by this notifier, as after a restart, and cancelling them must still clear the variables.
TEST_F(EnergyModuleTest, InitCancelsALeftoverEnergyNotificationAndResumeSurvivesUnknownIds) {
    profile->SetIntVariable("EnergyNotification", 41);
    profile->SetIntVariable("Day3Notification", 42);
    State().EnergyCollectStartTime = clock->UtcNow();
    StartModule(3);
    EXPECT_EQ(notifier->cancelled, std::vector<std::int32_t>{41});
    EXPECT_FALSE(IntVar("EnergyNotification"));
    module->OnResume();
    EXPECT_EQ(notifier->cancelled, (std::vector<std::int32_t>{41, 42}));
    EXPECT_FALSE(IntVar("Day3Notification"));
}

// Needs no profile, so it runs without the fixture. Cancelling an unknown id changes nothing, and
// cancelling id 1 leaves the second entry in place.
TEST(DesktopLocalNotifications, IdsCountFromOneAndCancelForgets) {
    Notifications::DesktopLocalNotifications desktop;
    const DateTime at(2024, 1, 2, DateTimeKind::Utc);
    EXPECT_EQ(desktop.Schedule("a", "b", at), 1);
    EXPECT_EQ(desktop.Schedule("c", "d", at), 2);
    desktop.Cancel(1);
    desktop.Cancel(99);
    ASSERT_EQ(desktop.Pending().size(), 1u);
    EXPECT_EQ(desktop.Pending()[0].title, "c");
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
