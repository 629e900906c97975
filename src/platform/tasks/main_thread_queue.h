#pragma once
// MainThreadQueue: the thread-safe post-to-main-thread queue, drained once per frame by the engine.
//   MainThreadQueue::Instance()  - the process-wide queue (there is one main thread)
//   Post(fn)                     - any thread; fn runs on the main thread at a later drain
//   Drain()                      - main thread; runs only what was queued when the drain started,
//                                  so work posted by a drained callback waits for the next drain
//   MainThread::IsCurrent()      - whether the caller is the main thread (set by the engine)

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Quillmoor::Platform {

class MainThreadQueue {
public:
    static MainThreadQueue& Instance();

    void Post(std::function<void()> fn);
    // Exceptions thrown by callbacks are caught and reported; the drain goes on.
    std::size_t Drain();
    std::size_t Pending() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

namespace MainThread {
// Marks the calling thread as the main thread (the engine does this when it is created).
void SetCurrent();
// True on the main thread; before any engine exists every thread counts as main.
bool IsCurrent();
inline void Post(std::function<void()> fn) {
    MainThreadQueue::Instance().Post(std::move(fn));
}
}  // namespace MainThread

}  // namespace Quillmoor::Platform
