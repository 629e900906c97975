#pragma once
// Routine: a coroutine owned by whoever runs it (usually a component), stopped by destroying it.
//   Routine MyRoutine(args...)    - a coroutine function; it may co_await NextFrame(), WaitFrames(n),
//                                   WaitSeconds(s), WaitRealSeconds(s), WaitUntil(pred), EndOfFrame(),
//                                   any Task, and another Routine (runs it to its end first)
//   RoutineRunner                 - Start(routine) runs it at once up to its first wait -> RoutineHandle;
//                                   Stop(handle), StopAll(), IsRunning(handle). Destroying the runner
//                                   stops everything it runs.
// An exception leaving a routine ends it and is reported through Diag (an awaiting parent routine gets
// it rethrown instead).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "platform/tasks/task.h"

namespace Quillmoor::Platform {

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        detail::FrameLifePtr life = std::make_shared<detail::FrameLife>();
        std::coroutine_handle<> continuation;
        std::function<void()> onDone;
        std::exception_ptr error;
        bool done = false;

        ~promise_type() { life->alive = false; }
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                p.done = true;
                if (p.continuation) return p.continuation;
                if (p.onDone) {
                    auto done = std::move(p.onDone);
                    done();  // may destroy this frame: touch nothing after
                }
                return std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(h_); }
    bool IsDone() const { return !h_ || h_.promise().done; }
    Handle GetHandle() const { return h_; }
    void Reset() {
        if (h_) std::exchange(h_, {}).destroy();
    }

    // Awaiting a routine from another coroutine runs it to its end.
    struct Awaiter {
        Handle h;
        bool await_ready() const { return !h || h.promise().done; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) {
            h.promise().continuation = parent;
            return h;
        }
        void await_resume() const {
            if (h && h.promise().error) std::rethrow_exception(h.promise().error);
        }
    };
    Awaiter operator co_await() const& { return Awaiter{h_}; }
    Awaiter operator co_await() const&& { return Awaiter{h_}; }

private:
    Handle h_;
};

class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner() { StopAll(); }

    RoutineHandle Start(Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const { return routines_.count(handle.id) != 0; }
    std::size_t Count() const { return routines_.size(); }

private:
    void Finished(std::uint64_t id);

    std::map<std::uint64_t, Routine> routines_;
    std::uint64_t nextId_ = 0;
};

}  // namespace Quillmoor::Platform
