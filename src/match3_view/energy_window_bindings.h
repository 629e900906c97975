#pragma once
// The energy windows as the puzzle controller sees them: the level-window interfaces answered by
// the real NoEnergy and EnergyReduction windows. A level-window hub holds these in place of its
// own no-energy and energy-deduction stand-ins.

#include "economy/energy/energy_windows.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::View {

class NoEnergyBinding : public INoEnergy {
public:
    explicit NoEnergyBinding(Economy::NoEnergy& window);
    void SetData(Economy::Wallet* wallet, std::uint32_t refillPrice, Economy::EnergyModule* energy,
                 Profile::ProfileModule* profileModule) override;
    // The hub's OpenNoEnergy.
    void Open();
    Economy::NoEnergy* Window() const { return _window.Get(); }

private:
    Platform::Ref<Economy::NoEnergy> _window;
    Platform::ConnectionBag _relays;
};

class EnergyReductionBinding : public IEnergyReduction {
public:
    explicit EnergyReductionBinding(Economy::EnergyReduction& window);
    void Open() override;
    Economy::EnergyReduction* Window() const { return _window.Get(); }

private:
    Platform::Ref<Economy::EnergyReduction> _window;
    Platform::ConnectionBag _relays;
};

}  // namespace Quillmoor::Match3::View
