#pragma once
// One-shot delayed calls of the energy module: the regeneration tick (a new one replaces the
// pending one) and the infinite-energy end check (never cancelled). The game runs them as routines
// of the module's object; tests install a fake to fire them by hand.

#include "platform/scene/component.h"

#include <functional>

namespace Quillmoor::Economy {

enum class EnergyTimerKind { RegenerationTick, InfiniteEnergyEnd };

class IEnergyTimers {
public:
    virtual ~IEnergyTimers() = default;
    virtual void After(EnergyTimerKind kind, double seconds, std::function<void()> call) = 0;
    virtual void CancelPending(EnergyTimerKind kind) = 0;
};

// Game-time routines on `owner`; they end with it.
class RoutineEnergyTimers : public IEnergyTimers {
public:
    explicit RoutineEnergyTimers(Platform::Component& owner) : _owner(owner) {}
    void After(EnergyTimerKind kind, double seconds, std::function<void()> call) override;
    void CancelPending(EnergyTimerKind kind) override;

private:
    Platform::Component& _owner;
    std::vector<std::pair<EnergyTimerKind, Platform::RoutineHandle>> _running;
};

}  // namespace Quillmoor::Economy
