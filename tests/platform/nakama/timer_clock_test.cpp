// The clocks the client's time limits run on.
#include "platform/nakama/timer_clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "nakama_test_util.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;

// Callbacks run only when the main-thread queue is drained. The 20 ms timer is scheduled before
// the 5 ms one, so the result {1, 2} shows order by due time and not by call.
TEST(RealTimerClockTest, RunsDueTimersOnTheMainThreadAndNeverCancelledOnes) {
    RealTimerClock clock;
    std::vector<int> ran;
    const auto mainId = std::this_thread::get_id();
    bool onMain = true;
    // Cancelling the timer the worker waits for frees its entry while the worker sleeps on it.
    for (int i = 0; i < 200; ++i) clock.Cancel(clock.Schedule(std::chrono::seconds(30), [&] { ran.push_back(-1); }));
    clock.Schedule(std::chrono::milliseconds(20), [&] {
        onMain = onMain && std::this_thread::get_id() == mainId;
        ran.push_back(2);
    });
    clock.Schedule(std::chrono::milliseconds(5), [&] { ran.push_back(1); });
    const auto dropped = clock.Schedule(std::chrono::milliseconds(10), [&] { ran.push_back(-2); });
    // Sleeps without draining, so the 5 ms and 10 ms timers fall due while none of their callbacks
    // can have run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    clock.Cancel(dropped);  // due already, perhaps posted: still never runs
    EXPECT_TRUE(NakamaTest::PumpUntil([&] { return ran.size() >= 2; }));
    // The pump stops at two entries; this extra drain gives a cancelled callback still in the
    // queue its chance to show up.
    MainThreadQueue::Instance().Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(onMain);
}

TEST(ManualTimerClockTest, AdvanceRunsWhatFallsDueInOrder) {
    ManualTimerClock clock;
    std::vector<std::pair<int, long>> ran;
    clock.Schedule(std::chrono::milliseconds(300), [&] { ran.emplace_back(3, clock.Now().count()); });
    clock.Schedule(std::chrono::milliseconds(100), [&] {
        ran.emplace_back(1, clock.Now().count());
        // Scheduled from inside a callback at 100 ms, so it is due at 150 and still runs within
        // the same Advance(299). Now() must read each timer's due time during its callback, not
        // the 299 that Advance is heading for.
        clock.Schedule(std::chrono::milliseconds(50), [&] { ran.emplace_back(2, clock.Now().count()); });
    });
    const auto cancelled = clock.Schedule(std::chrono::milliseconds(200), [&] { ran.emplace_back(-1, 0); });
    clock.Cancel(cancelled);
    clock.Advance(std::chrono::milliseconds(299));
    EXPECT_EQ(ran, (std::vector<std::pair<int, long>>{{1, 100}, {2, 150}}));
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ran.back(), (std::pair<int, long>{3, 300}));
    EXPECT_EQ(clock.PendingCount(), 0u);
}

}  // namespace
