/*
 * Carries callbacks posted on any thread to the thread that drains, and remembers which thread
 * counts as main. Drain takes the whole deque and runs it in order, so a throwing callback costs
 * only itself. IsCurrent can tell threads apart only after SetCurrent has run.
 */
#include "platform/tasks/main_thread_queue.h"

#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "platform/util/diag.h"

namespace Quillmoor::Platform {

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue* queue = new MainThreadQueue();  // never destroyed: workers may post late
    return *queue;
}

void MainThreadQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(fn));
}

std::size_t MainThreadQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The lock covers just the swap, so a callback may call Post without deadlocking: with 3
        // queued and one reposting, Drain returns 3 and leaves 1 pending.
        batch.swap(items_);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Diag::Error("tasks", std::string("main-thread callback threw: ") + e.what());
        } catch (...) {
            Diag::Error("tasks", "main-thread callback threw an unknown exception");
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void MainThreadQueue::Clear() {
    // Declared before the lock, so the dropped callbacks are destroyed after the mutex is released
    // and their captures' destructors may post.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(items_);
}

namespace {
std::atomic<bool> g_mainSet{false};
std::thread::id g_mainId;
std::mutex g_mainMutex;
}  // namespace

void MainThread::SetCurrent() {
    std::lock_guard lock(g_mainMutex);
    g_mainId = std::this_thread::get_id();
    g_mainSet = true;
}

bool MainThread::IsCurrent() {
    if (!g_mainSet) return true;
    std::lock_guard lock(g_mainMutex);
    return g_mainId == std::this_thread::get_id();
}

}  // namespace Quillmoor::Platform
