/*
 * Runs callbacks after a delay, on a real clock and on a hand-driven one. The real clock keeps its
 * timers in two maps under one mutex: by due time for a worker thread that sleeps until the first,
 * and by id for Cancel. The worker calls no callback itself; it posts a run to the main-thread
 * queue, and that run goes ahead only if the id is still live. The manual clock has no thread:
 * Advance calls the due callbacks on its caller's thread.
 */
#include "platform/nakama/timer_clock.h"

#include <algorithm>
#include <condition_variable>
#include <vector>

#include "platform/tasks/main_thread_queue.h"

namespace Quillmoor::Platform::Nakama {

struct RealTimerClock::Entry {
    TimerId id = 0;
    std::chrono::steady_clock::time_point due;
    std::function<void()> fn;
};

struct RealTimerClock::State {
    std::mutex mutex;
    std::condition_variable wake;
    // A multimap, since several timers may share one due time. An entry leaves here when it is
    // posted but stays in `live` until its run starts.
    std::multimap<std::chrono::steady_clock::time_point, std::shared_ptr<Entry>> due;
    std::map<TimerId, std::shared_ptr<Entry>> live;  // scheduled or posted, not yet run or cancelled
    TimerId nextId = 1;
    bool stopping = false;
};

// `state_` is declared before `worker_`, so it exists by the time the thread enters Run.
RealTimerClock::RealTimerClock() : state_(std::make_shared<State>()), worker_([this] { Run(); }) {}

RealTimerClock::~RealTimerClock() {
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so the worker cannot miss it between testing the flag and starting
        // to wait.
        state_->stopping = true;
    }
    state_->wake.notify_all();
    worker_.join();
}

std::shared_ptr<RealTimerClock> RealTimerClock::Shared() {
    static auto clock = std::make_shared<RealTimerClock>();
    return clock;
}

std::chrono::milliseconds RealTimerClock::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
}

ITimerClock::TimerId RealTimerClock::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    entry->due = std::chrono::steady_clock::now() + delay;
    bool earliest;
    {
        std::lock_guard lock(state_->mutex);
        entry->id = state_->nextId++;
        earliest = state_->due.empty() || entry->due < state_->due.begin()->first;
        state_->due.emplace(entry->due, entry);
        state_->live.emplace(entry->id, entry);
    }
    // The worker sleeps until the earliest time; a later one needs no wake-up (most time limits).
    if (earliest) state_->wake.notify_all();
    return entry->id;
}

void RealTimerClock::Cancel(TimerId id) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->live.find(id);
    if (it == state_->live.end()) return;
    // Timers with an equal due time are told apart by pointer. The range holds no match once the
    // worker has posted the entry.
    auto [from, to] = state_->due.equal_range(it->second->due);
    for (auto d = from; d != to; ++d) {
        if (d->second == it->second) {
            state_->due.erase(d);
            break;
        }
    }
    state_->live.erase(it);  // a run already posted finds it gone and does nothing
}

void RealTimerClock::Run() {
    auto state = state_;
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->due.empty()) {
            state->wake.wait(lock);
            continue;
        }
        auto first = state->due.begin();
        if (first->first > std::chrono::steady_clock::now()) {
            const auto until = first->first;  // a copy: Cancel may free the entry while this waits
            state->wake.wait_until(lock, until);
            continue;
        }
        auto entry = first->second;
        state->due.erase(first);
        // Captures the state rather than `this`, because the run may happen after the clock is
        // gone.
        MainThread::Post([state, entry] {
            {
                std::lock_guard inner(state->mutex);
                // This erase settles the race with Cancel: whoever removes the id first wins. The
                // lock ends before the callback, which may therefore call Schedule or Cancel.
                if (state->live.erase(entry->id) == 0) return;
            }
            entry->fn();
        });
    }
}

std::chrono::milliseconds ManualTimerClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

ITimerClock::TimerId ManualTimerClock::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    // A negative delay counts as zero: at 500 ms, a delay of -20 falls due at 500.
    due_.emplace(now_ + std::max(delay, std::chrono::milliseconds(0)), std::make_pair(id, std::move(fn)));
    return id;
}

void ManualTimerClock::Cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    for (auto it = due_.begin(); it != due_.end(); ++it) {
        if (it->second.first == id) {
            due_.erase(it);
            return;
        }
    }
}

// From 0, with a timer at 100 that schedules another 50 ms on, Advance(200) runs them at 100 and
// 150 and ends at 200.
void ManualTimerClock::Advance(std::chrono::milliseconds step) {
    std::unique_lock lock(mutex_);
    const auto end = now_ + step;
    while (!due_.empty() && due_.begin()->first <= end) {
        auto first = due_.begin();
        now_ = std::max(now_, first->first);
        auto fn = std::move(first->second.second);
        due_.erase(first);
        // Released so the callback can use this clock; the loop then reads the first timer afresh.
        lock.unlock();
        fn();
        lock.lock();
    }
    now_ = end;
}

std::size_t ManualTimerClock::PendingCount() const {
    std::lock_guard lock(mutex_);
    return due_.size();
}

}  // namespace Quillmoor::Platform::Nakama
