#include "platform/tasks/frame_scheduler.h"

#include <stdexcept>
#include <string>

#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
FrameScheduler* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-9;

template <typename F>
void RunGuarded(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Diag::Error("tasks", std::string("scheduled callback threw: ") + e.what());
    } catch (...) {
        Diag::Error("tasks", "scheduled callback threw an unknown exception");
    }
}
}  // namespace

FrameScheduler::FrameScheduler() = default;

FrameScheduler::~FrameScheduler() {
    if (g_current == this) g_current = previous_;
}

FrameScheduler* FrameScheduler::Current() {
    return g_current;
}

FrameScheduler& FrameScheduler::Require() {
    if (!g_current) throw std::logic_error("no engine is running: frame waits need one");
    return *g_current;
}

void FrameScheduler::MakeCurrent() {
    if (g_current == this) return;
    previous_ = g_current;
    g_current = this;
}

void FrameScheduler::BeginFrame(std::int64_t frameCount, double gameTime, double realTime) {
    frame_ = frameCount;
    gameTime_ = gameTime;
    realTime_ = realTime;
    phase_ = Phase::Frame;
}

FrameScheduler::Ticket FrameScheduler::Add(std::shared_ptr<Entry> e) {
    Ticket t = e;
    if (e->kind == Entry::Kind::EndOfFrame) {
        endOfFrame_.push_back(std::move(e));
    } else {
        waits_.push_back(std::move(e));
    }
    return t;
}

FrameScheduler::Ticket FrameScheduler::AtFrame(std::int64_t frame, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::Frame;
    e->minFrame = frame;
    e->fn = std::move(fn);
    return Add(std::move(e));
}

FrameScheduler::Ticket FrameScheduler::AtGameTime(double seconds, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::GameTime;
    e->minFrame = frame_ + 1;
    e->due = gameTime_ + seconds;
    e->fn = std::move(fn);
    return Add(std::move(e));
}

FrameScheduler::Ticket FrameScheduler::AtRealTime(double seconds, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::RealTime;
    e->minFrame = frame_ + 1;
    e->due = realTime_ + seconds;
    e->fn = std::move(fn);
    return Add(std::move(e));
}

FrameScheduler::Ticket FrameScheduler::WhenTrue(std::function<bool()> predicate, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::Predicate;
    e->minFrame = frame_ + 1;
    e->predicate = std::move(predicate);
    e->fn = std::move(fn);
    return Add(std::move(e));
}

FrameScheduler::Ticket FrameScheduler::AtEndOfFrame(std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::EndOfFrame;
    e->minFrame = phase_ == Phase::Frame ? frame_ : frame_ + 1;
    e->fn = std::move(fn);
    return Add(std::move(e));
}

void FrameScheduler::RunUpdateWaits() {
    auto batch = std::move(waits_);
    waits_.clear();
    std::vector<std::shared_ptr<Entry>> keep;
    for (auto& e : batch) {
        if (e->canceled) continue;
        bool ready = frame_ >= e->minFrame;
        if (ready) {
            switch (e->kind) {
                case Entry::Kind::GameTime:
                    ready = gameTime_ + kTimeEpsilon >= e->due;
                    break;
                case Entry::Kind::RealTime:
                    ready = realTime_ + kTimeEpsilon >= e->due;
                    break;
                case Entry::Kind::Predicate:
                    try {
                        ready = e->predicate();
                    } catch (...) {
                        Diag::Error("tasks", "wait predicate threw; the wait is dropped");
                        continue;
                    }
                    break;
                default:
                    break;
            }
        }
        if (!ready) {
            keep.push_back(std::move(e));
            continue;
        }
        e->canceled = true;  // done: a late Cancel is a no-op
        RunGuarded([&] { e->Run(); });
    }
    for (auto& e : waits_) keep.push_back(std::move(e));
    waits_.swap(keep);
}

void FrameScheduler::RunEndOfFrame() {
    phase_ = Phase::EndOfFrame;
    auto batch = std::move(endOfFrame_);
    endOfFrame_.clear();
    std::vector<std::shared_ptr<Entry>> keep;
    for (auto& e : batch) {
        if (e->canceled) continue;
        if (e->minFrame > frame_) {
            keep.push_back(std::move(e));
            continue;
        }
        e->canceled = true;
        RunGuarded([&] { e->Run(); });
    }
    for (auto& e : endOfFrame_) keep.push_back(std::move(e));
    endOfFrame_.swap(keep);
}

void FrameScheduler::Clear() {
    auto a = std::move(waits_);
    auto b = std::move(endOfFrame_);
    waits_.clear();
    endOfFrame_.clear();
}

void FrameScheduler::Entry::Run() const {
    if (handle) {
        if (auto l = life.lock(); l && l->alive) handle.resume();
        return;
    }
    if (fn) fn();
}

void FrameScheduler::ScheduleResume(Entry::Kind kind, double value, std::function<bool()> predicate,
                                    std::coroutine_handle<> handle, const detail::FrameLifePtr& life) {
    auto e = std::make_shared<Entry>();
    e->kind = kind;
    e->handle = handle;
    e->life = life;
    switch (kind) {
        case Entry::Kind::Frame:
            e->minFrame = frame_ + static_cast<std::int64_t>(value);
            break;
        case Entry::Kind::GameTime:
            e->minFrame = frame_ + 1;
            e->due = gameTime_ + value;
            break;
        case Entry::Kind::RealTime:
            e->minFrame = frame_ + 1;
            e->due = realTime_ + value;
            break;
        case Entry::Kind::Predicate:
            e->minFrame = frame_ + 1;
            e->predicate = std::move(predicate);
            break;
        case Entry::Kind::EndOfFrame:
            e->minFrame = phase_ == Phase::Frame ? frame_ : frame_ + 1;
            break;
    }
    Add(std::move(e));
}

namespace {
using Kind = FrameScheduler::Entry::Kind;
detail::SchedulerAwaiter Make(Kind kind, double value, bool ready = false,
                              std::function<bool()> predicate = {}) {
    detail::SchedulerAwaiter a;
    a.kind = kind;
    a.value = value;
    a.ready = ready;
    a.predicate = std::move(predicate);
    return a;
}
}  // namespace

detail::SchedulerAwaiter NextFrame() {
    return Make(Kind::Frame, 1);
}
detail::SchedulerAwaiter EndOfFrame() {
    return Make(Kind::EndOfFrame, 0);
}
detail::SchedulerAwaiter WaitFrames(int frames) {
    return Make(Kind::Frame, frames, frames <= 0);
}
detail::SchedulerAwaiter WaitSeconds(double seconds) {
    return Make(Kind::GameTime, seconds);
}
detail::SchedulerAwaiter WaitRealSeconds(double seconds) {
    return Make(Kind::RealTime, seconds);
}
detail::SchedulerAwaiter WaitUntil(std::function<bool()> predicate) {
    bool ready = predicate();
    return Make(Kind::Predicate, 0, ready, std::move(predicate));
}
detail::SchedulerAwaiter WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([predicate] { return !predicate(); });
}

namespace {
template <typename ScheduleFn>
Task<void> MakeDelay(CancellationToken token, ScheduleFn schedule) {
    if (token.IsCancellationRequested()) return Task<void>::FromCanceled();
    auto& scheduler = FrameScheduler::Require();
    auto state = std::make_shared<detail::TaskState<void>>();
    auto registration = std::make_shared<CancellationRegistration>();
    auto ticket = schedule(scheduler, [state, registration] {
        registration->Dispose();
        state->SetValue();
    });
    if (token.CanBeCanceled()) {
        *registration = token.Register([state, ticket] {
            FrameScheduler::Cancel(ticket);
            state->Finish(TaskStatus::Canceled);
        });
    }
    return Task<void>(state);
}
}  // namespace

Task<void> Delay(double seconds, CancellationToken token) {
    return MakeDelay(std::move(token), [seconds](FrameScheduler& s, std::function<void()> fn) {
        return s.AtGameTime(seconds, std::move(fn));
    });
}

Task<void> DelayRealtime(double seconds, CancellationToken token) {
    return MakeDelay(std::move(token), [seconds](FrameScheduler& s, std::function<void()> fn) {
        return s.AtRealTime(seconds, std::move(fn));
    });
}

Task<void> DelayFrames(int frames, CancellationToken token) {
    if (frames <= 0 && !token.IsCancellationRequested()) return CompletedTask();
    return MakeDelay(std::move(token), [frames](FrameScheduler& s, std::function<void()> fn) {
        return s.AtFrame(s.FrameCount() + frames, std::move(fn));
    });
}

}  // namespace Quillmoor::Platform
