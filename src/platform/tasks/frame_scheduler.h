#pragma once
// FrameScheduler: waits that the engine's frame loop wakes, plus the awaitables built on it.
//   FrameScheduler::Current()          - the running engine's scheduler (nullptr without an engine)
//   AtFrame / AtGameTime / AtRealTime / WhenTrue / AtEndOfFrame -> Ticket (Cancel(ticket) drops it)
//   Awaitables for Task and Routine coroutines:
//     co_await NextFrame() / Yield()   - resumes in the next frame's update phase (after Update)
//     co_await EndOfFrame()            - resumes at this frame's end (next frame's when already there)
//     co_await WaitFrames(n)           - n frames later (n <= 0: no wait)
//     co_await WaitSeconds(s)          - s seconds of game (scaled) time, never in the same frame
//     co_await WaitRealSeconds(s)      - s seconds of real time (ignores timeScale)
//     co_await WaitUntil(pred) / WaitWhile(pred) - checked once per frame after Update
//   Tasks: Delay(s, token), DelayRealtime(s, token), DelayFrames(n, token) -> Task<void>; canceled through
//   the token they end as Canceled.
// Frame order (set by the engine): input, main-thread queue, Update, update waits, LateUpdate, end of frame.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Platform {

class FrameScheduler {
public:
    enum class Phase { Idle, Frame, EndOfFrame };

    struct Entry {
        enum class Kind { Frame, GameTime, RealTime, Predicate, EndOfFrame } kind = Kind::Frame;
        std::int64_t minFrame = 0;
        double due = 0;
        std::function<bool()> predicate;
        std::function<void()> fn;
        // A coroutine to resume instead of fn (no std::function per wait), skipped once its frame is gone.
        std::coroutine_handle<> handle;
        std::weak_ptr<detail::FrameLife> life;
        bool canceled = false;
        void Run() const;
    };
    using Ticket = std::weak_ptr<Entry>;

    FrameScheduler();
    ~FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    static FrameScheduler* Current();
    static FrameScheduler& Require();  // throws std::logic_error without an engine
    void MakeCurrent();

    // The clock, advanced by the engine at the start of each frame.
    void BeginFrame(std::int64_t frameCount, double gameTime, double realTime);
    void RunUpdateWaits();
    void RunEndOfFrame();
    void EndFrame() { phase_ = Phase::Idle; }
    void Clear();

    std::int64_t FrameCount() const { return frame_; }
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }
    Phase CurrentPhase() const { return phase_; }
    std::size_t PendingCount() const { return waits_.size() + endOfFrame_.size(); }

    Ticket AtFrame(std::int64_t frame, std::function<void()> fn);
    Ticket AtGameTime(double seconds, std::function<void()> fn);  // seconds from now
    Ticket AtRealTime(double seconds, std::function<void()> fn);
    Ticket WhenTrue(std::function<bool()> predicate, std::function<void()> fn);
    Ticket AtEndOfFrame(std::function<void()> fn);
    static void Cancel(const Ticket& t) {
        if (auto e = t.lock()) e->canceled = true;
    }

    // For awaitables: resume handle after a wait of the given kind (value: frames or seconds).
    void ScheduleResume(Entry::Kind kind, double value, std::function<bool()> predicate,
                        std::coroutine_handle<> handle, const detail::FrameLifePtr& life);

private:
    Ticket Add(std::shared_ptr<Entry> e);

    std::int64_t frame_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    Phase phase_ = Phase::Idle;
    std::vector<std::shared_ptr<Entry>> waits_;
    std::vector<std::shared_ptr<Entry>> endOfFrame_;
    FrameScheduler* previous_ = nullptr;
};

namespace detail {
struct SchedulerAwaiter {
    FrameScheduler::Entry::Kind kind = FrameScheduler::Entry::Kind::Frame;
    double value = 0;
    std::function<bool()> predicate;
    bool ready = false;
    bool await_ready() const { return ready; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        FrameLifePtr life;
        if constexpr (requires { h.promise().life; }) life = h.promise().life;
        FrameScheduler::Require().ScheduleResume(kind, value, std::move(predicate), h, life);
    }
    void await_resume() const {}
};
}  // namespace detail

detail::SchedulerAwaiter NextFrame();
inline detail::SchedulerAwaiter Yield() {
    return NextFrame();
}
detail::SchedulerAwaiter EndOfFrame();
detail::SchedulerAwaiter WaitFrames(int frames);
detail::SchedulerAwaiter WaitSeconds(double seconds);
detail::SchedulerAwaiter WaitRealSeconds(double seconds);
detail::SchedulerAwaiter WaitUntil(std::function<bool()> predicate);
detail::SchedulerAwaiter WaitWhile(std::function<bool()> predicate);

Task<void> Delay(double seconds, CancellationToken token = {});
Task<void> DelayRealtime(double seconds, CancellationToken token = {});
Task<void> DelayFrames(int frames, CancellationToken token = {});

}  // namespace Quillmoor::Platform
