#include "platform/tasks/cancellation.h"

#include "platform/tasks/main_thread_queue.h"

namespace Quillmoor::Platform {

namespace detail {

void CancelState::Cancel() {
    if (canceled.exchange(true)) return;
    if (MainThread::IsCurrent()) {
        RunCallbacks();
    } else {
        MainThread::Post([s = shared_from_this()] { s->RunCallbacks(); });
    }
}

void CancelState::RunCallbacks() {
    std::vector<std::pair<std::uint64_t, std::function<void()>>> run;
    {
        std::lock_guard lock(mutex);
        run.swap(callbacks);
        ran = true;
    }
    for (auto& [id, fn] : run) {
        // A callback may unregister a later one: skip those no longer wanted.
        bool wanted = true;
        {
            std::lock_guard lock(mutex);
            for (auto removed : removedDuringRun) {
                if (removed == id) wanted = false;
            }
        }
        if (wanted) fn();
    }
    std::lock_guard lock(mutex);
    removedDuringRun.clear();
}

void CancelState::Unregister(std::uint64_t id) {
    std::lock_guard lock(mutex);
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        if (it->first == id) {
            callbacks.erase(it);
            return;
        }
    }
    if (canceled) removedDuringRun.push_back(id);
}

}  // namespace detail

CancellationRegistration CancellationToken::Register(std::function<void()> fn) const {
    if (!state_ || !fn) return {};
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->ran) {
            id = ++state_->nextId;
            state_->callbacks.emplace_back(id, std::move(fn));
        }
    }
    if (id == 0) {
        fn();
        return {};
    }
    return CancellationRegistration(state_, id);
}

}  // namespace Quillmoor::Platform
