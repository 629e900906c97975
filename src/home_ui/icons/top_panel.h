/*
 * Passes wallet values down to small label widgets and button clicks up to one shop event. The gem
 * and energy icons turn their button's click into an event of their own, and TopPanel forwards
 * both as TopBtnClicked_OpenTheShop. Targets are held as Ref and may be empty, so SetValue on an
 * icon without a label does nothing. Each widget's RemapRefs runs the base version first and then
 * names its own Ref members; a Ref added to a class needs a line there too, or the remapper never
 * sees it.
 */
#pragma once
// TopPanel: the currency header of the home screen. It follows the wallet live (coins, gems,
// coupons, energy with its clock) and counts up the receipts of online matches one at a time
// while the icon layer has been visible for 0.8 s: coins and gems are shown net of the receipts
// not yet counted. Its two transitions slide and scale it in and out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ui/window.h"
#include "economy/currency_name.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/time/date_time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {
class EnergyModule;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::UiTransition;
using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;

class SceneUiController;

// Writes the value only when it changed, so an unchanged header is never re-shaped.
void SetTextIfChanged(Platform::UI::TextLabel* label, const std::string& text);

// The coin counter has no button, so unlike the gem and energy icons it raises no click event.
class CoinIconInTopPanel : public UiWidget {
public:
    Platform::Ref<Platform::UI::TextLabel> _coins;
    // Optional target that shifts GetGatherPos away from the icon's own position.
    Platform::Ref<Platform::SceneObject> _gatherPoint;
    void SetValue(int value) { SetTextIfChanged(_coins.Get(), std::to_string(value)); }
    Platform::Vector3 GetGatherPos() const;
    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_coins);
        r.Remap(_gatherPoint);
    }
};

class GemsIconInTopPanel : public UiWidget {
public:
    // Raised only while the icon is enabled, because the button is subscribed in OnEnable and
    // released in OnDisable.
    Platform::Event<> GemBtnClicked;
    Platform::Ref<Platform::UI::TextLabel> _gems;
    Platform::Ref<Platform::UI::Button> _gemsBtn;
    void SetValue(int value) { SetTextIfChanged(_gems.Get(), std::to_string(value)); }
    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_gems);
        r.Remap(_gemsBtn);
    }

protected:
    void OnEnable() override;
    void OnDisable() override { _click.Disconnect(); }

private:
    // The button's callback captures this, so the connection must not outlive the icon; the scoped
    // type also ends it on destruction.
    Platform::ScopedConnection _click;
};

// Coupons show the full wallet amount; pending online receipts are held back for coins and gems
// alone.
class CouponInTopPanel : public UiWidget {
public:
    Platform::Ref<Platform::UI::TextLabel> _coupons;
    void SetValue(int value) { SetTextIfChanged(_coupons.Get(), std::to_string(value)); }
    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_coupons);
    }
};

// Writes the bare number, with no currency sign.
class DollarsInTopPanel : public UiWidget {
public:
    Platform::Ref<Platform::UI::TextLabel> _dollars;
    void SetValue(int value) { SetTextIfChanged(_dollars.Get(), std::to_string(value)); }
    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_dollars);
    }
};

class EnergyIconInTopPanel : public UiWidget {
public:
    Platform::Event<> EnergyBtnClicked;
    Platform::Ref<Platform::UI::TextLabel> _energy, _timerText, _infiniteEnergyText;
    // The active flag of _timerGroup doubles as state: OnEnable and SetInfiniteEnergy read it to
    // decide whether a clock is needed.
    Platform::Ref<Platform::SceneObject> _timerGroup, _infiniteEnergyGroup;
    Platform::Ref<Platform::UI::Button> _energyBtn;

    void SetValue(int value) { SetTextIfChanged(_energy.Get(), std::to_string(value)); }
    void SetNotFullEnergyTimer(bool isActive);
    void SetInfiniteEnergy(Platform::DateTime end);
    // Does nothing while a clock runs or the icon is hidden, so callers may ask as often as they
    // like.
    void StartTimer();
    void StopTimer();
    // Not owned, so the module has to outlive its use here. With null and no timeToNext, the
    // countdown text is left as it is.
    void SetEnergyModule(Economy::EnergyModule* module) { _energyModule = module; }
    // Replaces the module's time to the next point (tests).
    std::function<Platform::TimeSpan()> timeToNext;
    bool ticking() const { return static_cast<bool>(_clock); }
    // Grows by one with each tick and is not reset when the clock stops.
    int tickCount() const { return _ticks; }

    // The infinite-energy time left: "mm:ss" up to an hour, else hours, minutes and seconds with
    // the hours counted in total (25 h reads "25:00:00").
    static std::string InfiniteEnergyText(Platform::TimeSpan remaining);

    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_energy);
        r.Remap(_timerText);
        r.Remap(_infiniteEnergyText);
        r.Remap(_timerGroup);
        r.Remap(_infiniteEnergyGroup);
        r.Remap(_energyBtn);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Tick();
    Platform::Routine ClockLoop();

    // Kept after it has passed; whether energy is infinite is always worked out by comparing it
    // with GameTime's now.
    Platform::DateTime _endOfInfiniteEnergy;
    Economy::EnergyModule* _energyModule = nullptr;
    // Serves as the routine's handle and as the guard against a second clock, so it must be
    // emptied whenever the routine ends.
    Platform::RoutineHandle _clock;
    Platform::ScopedConnection _click;
    int _ticks = 0;
};

class TopPanelInTransition : public UiTransition {
public:
    Platform::Vector2 _endPos;
    // Used as the delay and as the duration: with 0.4 the panel is fully in after 0.8 s.
    float TweenTime = 0.4f;

protected:
    void OnApply() override;
};

class TopPanelOutTransition : public UiTransition {
public:
    Platform::Vector2 _endPos;
    // There is no delay on the way out, so 0.4 means gone after 0.4 s.
    float TweenTime = 0.4f;

protected:
    void OnApply() override;
};

class TopPanel : public Window {
public:
    // Counted in unscaled seconds without a break; one frame in which feedback can't be presented
    // starts it again.
    static constexpr float VisibleBeforeFeedbackSeconds = 0.8f;
    static constexpr float CountSeconds = 1.8f;
    // Pause after one receipt is counted before the next is looked for.
    static constexpr float GapSeconds = 0.25f;

    Platform::Event<> TopBtnClicked_OpenTheShop;
    Platform::Ref<EnergyIconInTopPanel> _energyIcon;
    Platform::Ref<GemsIconInTopPanel> _gemsIcon;
    Platform::Ref<CoinIconInTopPanel> _coinsIcon;
    Platform::Ref<CouponInTopPanel> _couponsIcon;
    // Tells whether the icon layer is visible. While it is empty, CanPresentFeedback is false and
    // no receipt is counted.
    Platform::Ref<SceneUiController> _homeUi;

    // May come before or after the panel is enabled. The using line below keeps the base class's
    // Init overloads callable, which this one would otherwise hide.
    void Init(Profile::PlayerProfileV3* profile, Economy::EnergyModule* energyModule, bool isChallengeAvailable);
    using Window::Init;
    void RefreshAllCurrencies();
    void UpdateData(Economy::CurrencyName currency, std::uint32_t amount);
    // Sets the label alone; the wallet is not changed, and the next refresh writes over it.
    void SetDisplayedCurrency(Economy::CurrencyName currency, int amount);
    bool CanPresentFeedback() const;
    void CancelFeedback();
    void SetWalletFeedbackHost(SceneUiController* homeUi) { _homeUi = homeUi; }

    bool presenting() const { return _presenting.has_value(); }
    bool feedbackRunning() const { return static_cast<bool>(_feedback); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_energyIcon);
        r.Remap(_gemsIcon);
        r.Remap(_coinsIcon);
        r.Remap(_couponsIcon);
        r.Remap(_homeUi);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnOpened() override;

private:
    void BindWallet();
    void UnbindWallet();
    Platform::Routine PresentFeedback();

    bool _isChallengeAvailable = false;
    // Not owned: it must stay alive while the panel is bound to its wallet or refreshes from it.
    Profile::PlayerProfileV3* _profile = nullptr;
    Platform::RoutineHandle _feedback;
    // The receipt being counted. Reset it before a refresh, because UpdateData skips its currency
    // for as long as it is set.
    std::optional<OnlineWalletFeedback::Change> _presenting;
    // Unscaled time at which feedback became possible, or -1 when it is not; zero would be a valid
    // time.
    double _homeVisibleSince = -1;
    Platform::ScopedConnection _wallet, _gemClick, _energyClick;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
