/*
 * Owns running routines in a map keyed by id. Start resumes a routine up to its first wait; when
 * its body ends, the final suspend calls Finished, which reports any error and frees the frame.
 * Stop frees it earlier.
 */
#include "platform/tasks/routine.h"

#include <string>

#include "platform/util/diag.h"

namespace Quillmoor::Platform {

RoutineHandle RoutineRunner::Start(Routine routine) {
    if (!routine.IsValid() || routine.IsDone()) return {};
    std::uint64_t id = ++nextId_;
    auto h = routine.GetHandle();
    h.promise().onDone = [this, id] { Finished(id); };
    // Stored before the resume, because a routine that never waits reaches Finished inside
    // h.resume(); its returned id is then no longer running.
    routines_.emplace(id, std::move(routine));
    h.resume();
    return RoutineHandle{id};
}

void RoutineRunner::Finished(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    if (auto error = it->second.GetHandle().promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Diag::Error("routine", std::string("routine ended with an exception: ") + e.what());
        } catch (...) {
            Diag::Error("routine", "routine ended with an unknown exception");
        }
    }
    // Moved out so the frame is destroyed after its entry is erased; destructors of its parameters
    // that call back into the runner see a consistent map.
    auto dead = std::move(it->second);
    routines_.erase(it);
}

void RoutineRunner::Stop(RoutineHandle handle) {
    auto it = routines_.find(handle.id);
    if (it == routines_.end()) return;
    auto dead = std::move(it->second);
    routines_.erase(it);
}

void RoutineRunner::StopAll() {
    // A routine's destruction may not start new ones here, but be safe with repeated passes.
    while (!routines_.empty()) {
        auto all = std::move(routines_);
        routines_.clear();
    }
}

}  // namespace Quillmoor::Platform
