/*
 * Runs each delayed call as a coroutine on the owner and files its handle under its kind, so one
 * kind can be stopped alone.
 */
#include "economy/energy/energy_timers.h"

#include "platform/tasks/frame_scheduler.h"

#include <algorithm>

namespace Quillmoor::Economy {

namespace {
// Taken by value, because the coroutine outlives the call that starts it.
Platform::Routine CallAfter(double seconds, std::function<void()> call) {
    co_await Platform::WaitSeconds(seconds);
    call();
}
}  // namespace

void RoutineEnergyTimers::After(EnergyTimerKind kind, double seconds, std::function<void()> call) {
    // Sweeps out finished routines so the list does not grow with each tick.
    std::erase_if(_running, [this](const auto& r) { return !_owner.IsRoutineRunning(r.second); });
    _running.emplace_back(kind, _owner.StartRoutine(CallAfter(seconds, std::move(call))));
}

void RoutineEnergyTimers::CancelPending(EnergyTimerKind kind) {
    for (auto& [k, handle] : _running)
        if (k == kind) _owner.StopRoutine(handle);
    std::erase_if(_running, [kind](const auto& r) { return r.first == kind; });
}

}  // namespace Quillmoor::Economy
