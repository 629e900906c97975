#pragma once
// AsyncGate: a one-permit gate for coroutines. WaitAsync ends once the caller holds the permit
// (at once when it is free); Release hands it to the longest waiter or frees it. Main thread.
// A Permit releases when destroyed, so a routine holding one releases however it ends.

#include <deque>
#include <memory>

#include "platform/tasks/task.h"

namespace Quillmoor::Platform {

class AsyncGate {
public:
    class Permit {
    public:
        Permit() = default;
        explicit Permit(std::shared_ptr<AsyncGate*> gate) : gate_(std::move(gate)) {}
        Permit(Permit&& o) noexcept : gate_(std::move(o.gate_)) {}
        Permit& operator=(Permit&& o) noexcept;
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        ~Permit() { Release(); }
        void Release();

    private:
        std::shared_ptr<AsyncGate*> gate_;
    };

    AsyncGate();
    ~AsyncGate();
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    Task<void> WaitAsync();
    // Waits and returns a permit that releases on destruction.
    Task<std::shared_ptr<Permit>> AcquireAsync();
    void Release();
    bool IsHeld() const { return held_; }
    std::size_t WaiterCount() const { return waiters_.size(); }

private:
    bool held_ = false;
    std::deque<std::shared_ptr<detail::TaskState<void>>> waiters_;
    std::shared_ptr<AsyncGate*> self_;  // lets permits outlive the gate safely
};

}  // namespace Quillmoor::Platform
