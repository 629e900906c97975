#pragma once
// AsyncOperation: progress of a scene load or unload.
//   progress() 0..1 (a load with activation held stops at 0.9), isDone(), allowSceneActivation (set it
//   to true to let a held load finish), completed (raised once when done), OnCompleted(fn) (at once
//   when already done), AsTask() (a task that ends when done), sceneName()

#include <functional>
#include <string>

#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

class AsyncOperation {
public:
    explicit AsyncOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return sceneName_; }

    bool allowSceneActivation = true;
    Event<AsyncOperation&> completed;

    void OnCompleted(std::function<void(AsyncOperation&)> fn) {
        if (done_) {
            fn(*this);
        } else {
            completed.Subscribe(std::move(fn));
        }
    }
    Task<void> AsTask() { return done_tcs_.GetTask(); }

    // Driven by the scene tree.
    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        if (done_) return;
        progress_ = 1.0f;
        done_ = true;
        done_tcs_.TrySetResult();
        completed.Raise(*this);
    }

private:
    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false;
    TaskCompletionSource<void> done_tcs_;
};

}  // namespace Quillmoor::Platform
