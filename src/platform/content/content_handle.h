#pragma once
// ContentHandle: one asynchronous content operation (initialise, size check, download, load).
//   IsValid() (false for a default or released handle), IsDone(), Status(), Error(), Completion() (a task
//   that always succeeds once the operation has ended; the outcome is in Status()), GetDownloadStatus(),
//   Result<T>() (the operation's result, or nullptr while running, after a failure or for another type),
//   Release() (frees what the operation holds; releasing an invalid handle does nothing).
// Main thread only. Copies share one operation.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/tasks/task.h"

namespace Quillmoor::Platform::Content {

enum class OperationStatus { None, Succeeded, Failed };

struct DownloadStatus {
    std::int64_t totalBytes = 0;
    std::int64_t downloadedBytes = 0;
    bool isDone = false;
    float Percent() const {
        if (isDone) return 1.0f;
        return totalBytes > 0 ? static_cast<float>(static_cast<double>(downloadedBytes) / totalBytes) : 0.0f;
    }
};

namespace detail {
struct OperationState {
    std::string name;
    OperationStatus status = OperationStatus::None;
    std::string error;
    std::any result;
    bool done = false;
    bool released = false;
    std::int64_t totalBytes = 0;
    std::int64_t downloadedBytes = 0;
    TaskCompletionSource<void> completion;
    std::function<void()> onRelease;

    void Succeed(std::any value) {
        if (done) return;
        result = std::move(value);
        status = OperationStatus::Succeeded;
        done = true;
        completion.TrySetResult();
    }
    void Fail(std::string why) {
        if (done) return;
        error = std::move(why);
        status = OperationStatus::Failed;
        done = true;
        completion.TrySetResult();
    }
};
}  // namespace detail

class ContentHandle {
public:
    ContentHandle() = default;
    explicit ContentHandle(std::shared_ptr<detail::OperationState> s) : state_(std::move(s)) {}

    bool IsValid() const { return state_ && !state_->released; }
    bool IsDone() const { return state_ && state_->done; }
    OperationStatus Status() const { return state_ ? state_->status : OperationStatus::None; }
    const std::string& Error() const {
        static const std::string none;
        return state_ ? state_->error : none;
    }
    const std::string& Name() const {
        static const std::string none;
        return state_ ? state_->name : none;
    }
    Task<void> Completion() const {
        if (!state_) return CompletedTask();
        return state_->completion.GetTask();
    }
    DownloadStatus GetDownloadStatus() const {
        if (!state_) return {};
        return {state_->totalBytes, state_->downloadedBytes, state_->done};
    }
    template <typename T>
    const T* Result() const {
        if (!IsValid() || state_->status != OperationStatus::Succeeded) return nullptr;
        return std::any_cast<T>(&state_->result);
    }
    void Release() {
        if (!IsValid()) return;
        state_->released = true;
        state_->result.reset();
        if (auto fn = std::move(state_->onRelease)) fn();
    }

    bool operator==(const ContentHandle& o) const { return state_ == o.state_; }
    bool operator<(const ContentHandle& o) const { return state_ < o.state_; }
    const std::shared_ptr<detail::OperationState>& state() const { return state_; }

private:
    std::shared_ptr<detail::OperationState> state_;
};

}  // namespace Quillmoor::Platform::Content
