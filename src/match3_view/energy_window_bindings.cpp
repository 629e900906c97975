#include "match3_view/energy_window_bindings.h"

namespace Quillmoor::Match3::View {

NoEnergyBinding::NoEnergyBinding(Economy::NoEnergy& window) : _window(&window) {
    _relays += window.NotEnoughGemsToRefill.Subscribe([this] { NotEnoughGemsToRefill.Raise(); });
    _relays += window.Closed.Subscribe([this](Core::Modules::GUI::UiWidget&) { Closed.Raise(); });
}

void NoEnergyBinding::SetData(Economy::Wallet* wallet, std::uint32_t refillPrice, Economy::EnergyModule* energy,
                              Profile::ProfileModule* profileModule) {
    if (auto* w = _window.Get()) w->SetData(wallet, refillPrice, energy, profileModule);
}

void NoEnergyBinding::Open() {
    if (auto* w = _window.Get()) w->Open();
}

EnergyReductionBinding::EnergyReductionBinding(Economy::EnergyReduction& window) : _window(&window) {
    _relays += window.CloseBtnClicked.Subscribe([this] { CloseBtnClicked.Raise(); });
}

void EnergyReductionBinding::Open() {
    if (auto* w = _window.Get()) w->Open();
}

}  // namespace Quillmoor::Match3::View
