#pragma once
// Cancellation, kept apart from failure.
//   TaskCanceled                 - the exception a canceled task (or ThrowIfCancellationRequested) throws;
//                                  a task ending with it is Canceled, not Faulted
//   CancellationTokenSource      - Cancel(), Token(), IsCancellationRequested()
//   CancellationToken            - IsCancellationRequested(), ThrowIfCancellationRequested(),
//                                  Register(fn) -> CancellationRegistration (unregisters when destroyed)
// Callbacks run on the main thread: Cancel() from another thread sets the flag at once and posts the
// callbacks to the main-thread queue.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillmoor::Platform {

class TaskCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "The task was canceled."; }
};

namespace detail {
struct CancelState : std::enable_shared_from_this<CancelState> {
    std::atomic<bool> canceled{false};
    std::mutex mutex;
    std::uint64_t nextId = 0;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
    std::vector<std::uint64_t> removedDuringRun;
    bool ran = false;  // callbacks were taken for running
    void Cancel();
    void RunCallbacks();
    void Unregister(std::uint64_t id);
};
}  // namespace detail

class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancelState> s, std::uint64_t id)
        : state_(std::move(s)), id_(id) {}
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    CancellationRegistration(CancellationRegistration&& o) noexcept { *this = std::move(o); }
    CancellationRegistration& operator=(CancellationRegistration&& o) noexcept {
        if (this != &o) {
            Dispose();
            state_ = std::move(o.state_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    ~CancellationRegistration() { Dispose(); }
    void Dispose() {
        if (auto s = state_.lock(); s && id_) s->Unregister(id_);
        state_.reset();
        id_ = 0;
    }

private:
    std::weak_ptr<detail::CancelState> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    CancellationToken() = default;  // a token that is never canceled
    explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return state_ != nullptr; }
    bool IsCancellationRequested() const { return state_ && state_->canceled.load(); }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw TaskCanceled();
    }
    // Runs fn on cancellation (at once, when already canceled). Keep the registration alive as long as
    // fn may run; destroying it unregisters.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> fn) const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->canceled.load(); }
    void Cancel() { state_->Cancel(); }

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace Quillmoor::Platform
