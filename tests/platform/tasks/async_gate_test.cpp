// The one-permit gate: waiters go in arrival order, a permit released by destruction passes on,
// and a waiter whose gate is destroyed is cancelled rather than left hanging.
#include "platform/tasks/async_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quillmoor::Platform;

Task<void> Holder(AsyncGate* gate, TaskCompletionSource<void>* hold, std::vector<std::string>* log, std::string name) {
    auto permit = co_await gate->AcquireAsync();
    log->push_back(name + "+");
    if (hold) co_await hold->GetTask();
    log->push_back(name + "-");
}

TEST(AsyncGateTest, OnePermitInArrivalOrder) {
    AsyncGate gate;
    std::vector<std::string> log;
    TaskCompletionSource<void> holdA, holdB;
    auto a = Holder(&gate, &holdA, &log, "a");
    auto b = Holder(&gate, &holdB, &log, "b");
    auto c = Holder(&gate, nullptr, &log, "c");
    EXPECT_EQ(log, (std::vector<std::string>{"a+"}));
    EXPECT_EQ(gate.WaiterCount(), 2u);
    holdA.SetResult();
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
    holdB.SetResult();
    EXPECT_TRUE(c.IsCompletedSuccessfully());
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+", "b-", "c+", "c-"}));
    EXPECT_FALSE(gate.IsHeld());
}

TEST(AsyncGateTest, DestroyedGateCancelsWaiters) {
    auto gate = std::make_unique<AsyncGate>();
    auto first = gate->WaitAsync();
    auto second = gate->WaitAsync();
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_FALSE(second.IsCompleted());
    {
        AsyncGate::Permit permit;  // an empty permit releases nothing
    }
    gate.reset();
    EXPECT_TRUE(second.IsCanceled());
}

}  // namespace
