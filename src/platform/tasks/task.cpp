/*
 * Keeps a registry of existing task frames so shutdown can free them, and links tasks to the
 * main-thread queue. A task promise registers its frame when constructed and unregisters it when
 * destroyed, so DestroyPendingFrames can walk a copy and check the map for what is left.
 */
#include "platform/tasks/task.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/tasks/main_thread_queue.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {
namespace detail {

namespace {
struct FrameRegistry {
    std::mutex mutex;
    std::unordered_map<FrameLife*, std::coroutine_handle<>> frames;
};
FrameRegistry& Registry() {
    // Never deleted, so a frame destroyed during static teardown can still unregister.
    static FrameRegistry* r = new FrameRegistry();
    return *r;
}
}  // namespace

void RegisterFrame(FrameLife* life, std::coroutine_handle<> h) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    r.frames[life] = h;
}

void UnregisterFrame(FrameLife* life) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    r.frames.erase(life);
}

// Reports a failure once the last owner is gone and no Result, Exception, OnCompleted or await has
// set observed; canceled tasks stay silent.
TaskStateBase::~TaskStateBase() {
    if (status == TaskStatus::Faulted && !observed && error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Diag::Error("tasks", std::string("unobserved task failure: ") + e.what());
        } catch (...) {
            Diag::Error("tasks", "unobserved task failure");
        }
    }
}

bool OnMainThread() {
    return MainThread::IsCurrent();
}
void PostToMain(std::function<void()> fn) {
    MainThread::Post(std::move(fn));
}

}  // namespace detail

namespace Tasks {

void DestroyPendingFrames() {
    auto& r = detail::Registry();
    std::vector<std::pair<detail::FrameLife*, std::coroutine_handle<>>> frames;
    {
        std::lock_guard lock(r.mutex);
        frames.assign(r.frames.begin(), r.frames.end());
    }
    // Mark all dead first, so destroying one frame never resumes another.
    for (auto& [life, h] : frames) life->alive = false;
    for (auto& [life, h] : frames) {
        bool stillThere;
        {
            std::lock_guard lock(r.mutex);
            // An earlier destroy may have freed this frame too, so it is looked up again. The lock
            // ends before h.destroy(), because the promise's destructor takes the same mutex in
            // UnregisterFrame.
            stillThere = r.frames.count(life) != 0;
        }
        if (stillThere) h.destroy();
    }
}

std::size_t PendingFrameCount() {
    auto& r = detail::Registry();
    std::lock_guard lock(r.mutex);
    return r.frames.size();
}

}  // namespace Tasks
}  // namespace Quillmoor::Platform
