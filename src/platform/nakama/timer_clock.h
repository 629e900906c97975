#pragma once
// The clock the client's time limits and heartbeat run on. Timers run on the main thread, never
// inside Schedule. RealTimerClock follows steady time and posts to the main-thread queue;
// ManualTimerClock moves only when a test advances it and runs what fell due right there.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Quillmoor::Platform::Nakama {

class ITimerClock {
public:
    using TimerId = std::uint64_t;  // 0 is never a timer
    virtual ~ITimerClock() = default;
    virtual std::chrono::milliseconds Now() const = 0;
    virtual TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    // Safe for a timer that already ran or was cancelled.
    virtual void Cancel(TimerId id) = 0;
};

class RealTimerClock final : public ITimerClock {
public:
    RealTimerClock();
    ~RealTimerClock() override;
    static std::shared_ptr<RealTimerClock> Shared();

    std::chrono::milliseconds Now() const override;
    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void Cancel(TimerId id) override;

private:
    struct Entry;
    struct State;  // shared with posted runs, which may outlive the clock
    void Run();
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::shared_ptr<State> state_;
    std::thread worker_;
};

class ManualTimerClock final : public ITimerClock {
public:
    std::chrono::milliseconds Now() const override;
    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void Cancel(TimerId id) override;
    // Moves time forward, running each timer that falls due at its own time, in order (timers
    // scheduled on the way run too when they fall inside the step).
    void Advance(std::chrono::milliseconds step);
    std::size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::chrono::milliseconds now_{0};
    std::multimap<std::chrono::milliseconds, std::pair<TimerId, std::function<void()>>> due_;
    TimerId nextId_ = 1;
};

}  // namespace Quillmoor::Platform::Nakama
