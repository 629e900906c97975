#pragma once
// The two energy windows: NoEnergy (no energy left: the countdown to the next point and a full
// refill for gems) and EnergyReduction (the short animation when a started level is left and its
// energy is lost). Build() makes each window's layout under a canvas.

#include "core/ui/window.h"
#include "economy/currency_name.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/time/time_span.h"
#include "platform/tween/tween.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <cstdint>
#include <string>

namespace Quillmoor::Profile {
class ProfileModule;
}

namespace Quillmoor::Economy {

class EnergyModule;
class Wallet;

class NoEnergy : public Core::Modules::GUI::Window {
public:
    Platform::Event<> NotEnoughGemsToRefill;

    Platform::Ref<Platform::UI::Button> closeButton;
    Platform::Ref<Platform::UI::Button> refillButton;
    Platform::Ref<Platform::UI::TextLabel> priceText;
    Platform::Ref<Platform::UI::TextLabel> countdownText;
    Platform::Ref<Platform::UI::TextLabel> gemAmountText;

    // A window with its layout under `parent` (inactive until opened).
    static NoEnergy& Build(Platform::SceneObject& parent);

    void SetData(Wallet* wallet, std::uint32_t refillPrice, EnergyModule* energyModule, Profile::ProfileModule* profileModule);
    void RefillEnergy();
    // One tick of the countdown (the window runs it every second).
    void UpdateCountdown();
    void OnBackBtnPressed() override;

    // "mm:ss" of the span (minutes of the hour).
    static std::string FormatCountdown(Platform::TimeSpan span);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnOpened() override;
    void OnClosed() override;

private:
    Platform::Routine Countdown();
    void StartCountdown();
    std::int32_t LevelForReport() const;

    std::uint32_t _refillPrice = 0;
    Wallet* _wallet = nullptr;
    EnergyModule* _energyModule = nullptr;
    Profile::ProfileModule* _profileModule = nullptr;
    Platform::ScopedConnection _gemChanges;
    Platform::ConnectionBag _buttons;
    Platform::RoutineHandle _countdown;
};

class EnergyReduction : public Core::Modules::GUI::Window {
public:
    static constexpr float GrowSeconds = 0.3f;
    static constexpr float PeakScale = 1.5f;
    static constexpr float Overshoot = 1.4f;
    static constexpr float HoldSeconds = 0.5f;

    Platform::Event<> CloseBtnClicked;
    Platform::Ref<Platform::SceneObject> reducedEnergyIcon;
    Platform::Ref<Platform::UI::Button> closeButton;

    static EnergyReduction& Build(Platform::SceneObject& parent);
    void OnCloseBtnClicked();

protected:
    void OnOpened() override;
    void OnClosed() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::Sequence _animation;
    Platform::ConnectionBag _buttons;
    bool _closing = false;
};

}  // namespace Quillmoor::Economy
