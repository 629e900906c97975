#pragma once
// Task<T>: C++20 coroutine tasks whose continuations run on the main thread.
//   Task<T>                  - eager coroutine result, a shared handle: copy it to let many await it.
//                              Status(): Running, Succeeded, Faulted, Canceled. A body that ends with
//                              TaskCanceled is Canceled; any other exception is Faulted and reaches
//                              every awaiter. Result() / Exception() / OnCompleted(fn).
//   Task<T>::FromResult / FromException / FromCanceled, CompletedTask()
//   TaskCompletionSource<T>  - completes a task from any thread; off the main thread the completion is
//                              posted, so awaiters resume on the main thread at the next drain.
//   Tasks::DestroyPendingFrames() - the engine's shutdown: frees every coroutine still suspended.
// Coroutine frames are written as named functions taking their state by value (no capturing coroutine
// lambdas: g++ 12 frees their captures at the first suspension).

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/tasks/cancellation.h"

namespace Quillmoor::Platform {

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

namespace detail {

// Shared by a coroutine frame and whatever may resume it, so a frame that was destroyed (a stopped
// routine, the engine shutting down) is never resumed.
struct FrameLife {
    bool alive = true;
};
using FrameLifePtr = std::shared_ptr<FrameLife>;

inline std::function<void()> ResumeLater(std::coroutine_handle<> h, const FrameLifePtr& life) {
    return [h, weak = std::weak_ptr<FrameLife>(life)] {
        auto l = weak.lock();
        if (l && l->alive) h.resume();
    };
}
template <typename P>
std::function<void()> ResumeLater(std::coroutine_handle<P> h) {
    if constexpr (requires { h.promise().life; }) {
        return ResumeLater(std::coroutine_handle<>(h), h.promise().life);
    } else {
        return [h] { h.resume(); };
    }
}

// Suspended task frames, so shutdown can free them (a task waiting for a frame that never comes).
void RegisterFrame(FrameLife* life, std::coroutine_handle<> h);
void UnregisterFrame(FrameLife* life);

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase();

    TaskStatus status = TaskStatus::Running;
    std::exception_ptr error;
    bool observed = false;

    bool Done() const { return status != TaskStatus::Running; }
    // Runs fn when the task ends (at once when it has ended). Main thread.
    void AddContinuation(std::function<void()> fn) {
        if (Done()) {
            fn();
        } else {
            continuations_.push_back(std::move(fn));
        }
    }
    // Ends the task and runs its continuations in order. Main thread.
    void Finish(TaskStatus s, std::exception_ptr e = nullptr) {
        if (Done()) return;
        status = s;
        error = std::move(e);
        auto run = std::move(continuations_);
        continuations_.clear();
        for (auto& fn : run) fn();
    }
    void FinishWithCurrentException() {
        try {
            throw;
        } catch (const TaskCanceled&) {
            Finish(TaskStatus::Canceled);
        } catch (...) {
            Finish(TaskStatus::Faulted, std::current_exception());
        }
    }
    // Throws what the ended task carries (TaskCanceled, the failure), or nothing on success.
    void RethrowIfFailed() {
        observed = true;
        if (status == TaskStatus::Canceled) throw TaskCanceled();
        if (status == TaskStatus::Faulted) std::rethrow_exception(error);
        if (status == TaskStatus::Running) throw std::logic_error("the task has not completed");
    }

private:
    std::vector<std::function<void()>> continuations_;
};

template <typename T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
    void SetValue(T v) {
        if (Done()) return;
        value.emplace(std::move(v));
        Finish(TaskStatus::Succeeded);
    }
};
template <>
class TaskState<void> : public TaskStateBase {
public:
    void SetValue() { Finish(TaskStatus::Succeeded); }
};

template <typename T>
class TaskPromise;

}  // namespace detail

template <typename T = void>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    bool IsValid() const { return state_ != nullptr; }
    TaskStatus Status() const { return state_ ? state_->status : TaskStatus::Running; }
    bool IsCompleted() const { return state_ && state_->Done(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded && state_; }
    bool IsFaulted() const { return state_ && state_->status == TaskStatus::Faulted; }
    bool IsCanceled() const { return state_ && state_->status == TaskStatus::Canceled; }
    std::exception_ptr Exception() const {
        if (!state_) return nullptr;
        state_->observed = true;
        return state_->error;
    }

    // The value of a succeeded task; throws the failure or TaskCanceled otherwise.
    decltype(auto) Result() const {
        Check();
        state_->RethrowIfFailed();
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
    }

    // Calls fn on the main thread once the task has ended (at once if it has).
    void OnCompleted(std::function<void()> fn) const {
        Check();
        state_->observed = true;
        state_->AddContinuation(std::move(fn));
    }

    static Task FromException(std::exception_ptr e) {
        auto s = std::make_shared<State>();
        s->Finish(TaskStatus::Faulted, std::move(e));
        return Task(s);
    }
    static Task FromCanceled() {
        auto s = std::make_shared<State>();
        s->Finish(TaskStatus::Canceled);
        return Task(s);
    }
    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    static Task FromResult(U value) {
        auto s = std::make_shared<State>();
        s->SetValue(std::move(value));
        return Task(s);
    }

    const std::shared_ptr<State>& GetState() const { return state_; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const { return state->Done(); }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) {
            state->AddContinuation(detail::ResumeLater(h));
        }
        T await_resume() {
            state->RethrowIfFailed();
            if constexpr (!std::is_void_v<T>) {
                if constexpr (std::is_copy_constructible_v<T>) {
                    return *state->value;
                } else {
                    return std::move(*state->value);  // move-only results go to one awaiter
                }
            }
        }
    };
    Awaiter operator co_await() const {
        Check();
        return Awaiter{state_};
    }

private:
    void Check() const {
        if (!state_) throw std::logic_error("empty Task");
    }
    std::shared_ptr<State> state_;
};

inline Task<void> CompletedTask() {
    auto s = std::make_shared<detail::TaskState<void>>();
    s->SetValue();
    return Task<void>(s);
}

namespace detail {

template <typename T>
class TaskPromiseBase {
public:
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    FrameLifePtr life = std::make_shared<FrameLife>();

    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        life->alive = false;
        UnregisterFrame(life.get());
        // Freed while suspended (shutdown): nobody will finish it, so it counts as canceled.
        if (!finishing && !state->Done()) state->Finish(TaskStatus::Canceled);
    }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<TaskPromise<T>> h) noexcept {
            // Free the frame first, so its locals are gone before awaiters run.
            auto s = h.promise().state;
            auto outcome = h.promise().outcome;
            auto error = h.promise().error;
            h.promise().finishing = true;
            h.destroy();
            if (outcome == TaskStatus::Succeeded) {
                s->Finish(TaskStatus::Succeeded);
            } else {
                s->Finish(outcome, error);
            }
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() {
        try {
            throw;
        } catch (const TaskCanceled&) {
            outcome = TaskStatus::Canceled;
        } catch (...) {
            outcome = TaskStatus::Faulted;
            error = std::current_exception();
        }
    }

    TaskStatus outcome = TaskStatus::Succeeded;
    std::exception_ptr error;
    bool finishing = false;
};

template <typename T>
class TaskPromise : public TaskPromiseBase<T> {
public:
    TaskPromise() {
        RegisterFrame(this->life.get(), std::coroutine_handle<TaskPromise>::from_promise(*this));
    }
    Task<T> get_return_object() { return Task<T>(this->state); }
    template <typename U>
    void return_value(U&& v) {
        this->state->value.emplace(std::forward<U>(v));
    }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    TaskPromise() {
        RegisterFrame(this->life.get(), std::coroutine_handle<TaskPromise>::from_promise(*this));
    }
    Task<void> get_return_object() { return Task<void>(this->state); }
    void return_void() {}
};

}  // namespace detail

template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource()
        : state_(std::make_shared<detail::TaskState<T>>()),
          claimed_(std::make_shared<std::atomic<bool>>(false)) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    template <typename... U>
    bool TrySetResult(U&&... value) {
        if (claimed_->exchange(true)) return false;
        if constexpr (std::is_void_v<T>) {
            Run([s = state_] { s->SetValue(); });
        } else {
            auto v = std::make_shared<T>(std::forward<U>(value)...);  // keeps the posted callback copyable
            Run([s = state_, v] { s->SetValue(std::move(*v)); });
        }
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (claimed_->exchange(true)) return false;
        Run([s = state_, e] { s->Finish(TaskStatus::Faulted, e); });
        return true;
    }
    bool TrySetCanceled() {
        if (claimed_->exchange(true)) return false;
        Run([s = state_] { s->Finish(TaskStatus::Canceled); });
        return true;
    }
    template <typename... U>
    void SetResult(U&&... value) {
        if (!TrySetResult(std::forward<U>(value)...))
            throw std::logic_error("the task was already completed");
    }
    void SetException(std::exception_ptr e) {
        if (!TrySetException(std::move(e))) throw std::logic_error("the task was already completed");
    }
    void SetCanceled() {
        if (!TrySetCanceled()) throw std::logic_error("the task was already completed");
    }

private:
    template <typename F>
    static void Run(F&& fn);

    std::shared_ptr<detail::TaskState<T>> state_;
    std::shared_ptr<std::atomic<bool>> claimed_;
};

namespace detail {
bool OnMainThread();
void PostToMain(std::function<void()> fn);
}  // namespace detail

template <typename T>
template <typename F>
void TaskCompletionSource<T>::Run(F&& fn) {
    if (detail::OnMainThread()) {
        fn();
    } else {
        detail::PostToMain(std::function<void()>(std::forward<F>(fn)));
    }
}

namespace Tasks {
// Frees every task frame still suspended; their tasks end as Canceled without resuming anyone.
void DestroyPendingFrames();
std::size_t PendingFrameCount();
}  // namespace Tasks

}  // namespace Quillmoor::Platform
