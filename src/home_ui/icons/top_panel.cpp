/*
 * Keeps the home header's numbers in step with the wallet. A wallet change, or the full refresh
 * after binding, goes through UpdateData to the icons, while Update starts PresentFeedback to
 * count a pending online receipt up on the same coin or gem label. The two writers share
 * _presenting: while it names a currency, UpdateData leaves that label to the count. The energy
 * icon runs its own one-second clock from the state UpdateData hands it. The transitions report
 * their end through OnComplete, at once when there is no rect transform to animate.
 */
#include "home_ui/icons/top_panel.h"

#include <algorithm>
#include <cmath>

#include "core/app/game_time.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/standin_online_overlay_host.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;

void SetTextIfChanged(UI::TextLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

namespace {
// Pads below ten but does not cut longer values: 7 gives "07", 125 gives "125". Expects a value of
// zero or more.
std::string TwoDigits(long long v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}
}  // namespace

// Adds plain local offsets (icon, gather point, the point's parent), so scale and rotation have no
// part in the result. Without a gather point it is the icon's own local position.
Vector3 CoinIconInTopPanel::GetGatherPos() const {
    Vector3 sum = sceneObject().localPosition();
    if (SceneObject* point = _gatherPoint.Get()) {
        sum = sum + point->localPosition();
        if (SceneObject* parent = point->parent()) sum = sum + parent->localPosition();
    }
    return sum;
}

void GemsIconInTopPanel::OnEnable() {
    if (auto* b = _gemsBtn.Get()) _click = b->onClick.Subscribe([this] { GemBtnClicked.Raise(); });
}

// ---- energy clock ----

std::string EnergyIconInTopPanel::InfiniteEnergyText(TimeSpan remaining) {
    // Integer division drops the fraction of a second: 59.9 s left reads "00:59".
    const long long totalSeconds = remaining.Ticks() / TimeSpan::TicksPerSecond;
    const long long hours = totalSeconds / 3600, minutes = (totalSeconds / 60) % 60, seconds = totalSeconds % 60;
    // The comparison is strict, so exactly one hour takes the short form with minutes counted in
    // total: 3600 s gives "60:00", while 3661 s gives "01:01:01".
    if (remaining > TimeSpan::FromHours(1))
        return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    return TwoDigits(totalSeconds / 60) + ":" + TwoDigits(seconds);
}

void EnergyIconInTopPanel::SetNotFullEnergyTimer(bool isActive) {
    if (auto* group = _timerGroup.Get()) group->SetActive(isActive);
    if (isActive)
        StartTimer();
    else if (!(_endOfInfiniteEnergy > Timers::GameTime::Now()))
        StopTimer();  // the infinite-energy time keeps its clock: one tick a second, however many changes
}

// UpdateData calls this right after SetNotFullEnergyTimer, which judges by the previous end time.
// If that call stopped the clock, a new end in the future starts it again here.
void EnergyIconInTopPanel::SetInfiniteEnergy(DateTime end) {
    _endOfInfiniteEnergy = end;
    const bool infinite = end > Timers::GameTime::Now();
    if (auto* group = _infiniteEnergyGroup.Get()) group->SetActive(infinite);
    // Nothing to count (full energy, no infinite time): no clock.
    if (infinite || (_timerGroup && _timerGroup->activeSelf())) StartTimer();
}

void EnergyIconInTopPanel::StartTimer() {
    // One clock per icon however often it is asked for; a hidden icon picks it up when shown.
    if (_clock || !sceneObject().activeInHierarchy()) return;
    _clock = StartRoutine(ClockLoop());
}

// Clearing the handle matters as much as stopping the routine: StartTimer returns early while
// _clock is set.
void EnergyIconInTopPanel::StopTimer() {
    StopRoutine(_clock);
    _clock = {};
}

// OnDisable dropped the clock, so it is started again from what outlives hiding: the timer group's
// own active flag and the stored end of infinite energy.
void EnergyIconInTopPanel::OnEnable() {
    if (auto* b = _energyBtn.Get()) _click = b->onClick.Subscribe([this] { EnergyBtnClicked.Raise(); });
    const bool timerShown = _timerGroup && _timerGroup->activeSelf();
    if (timerShown || _endOfInfiniteEnergy > Timers::GameTime::Now()) StartTimer();
}

void EnergyIconInTopPanel::OnDisable() {
    _click.Disconnect();
    // The object left the active hierarchy: its routines end with it.
    _clock = {};
}

// Has no end of its own; StopTimer or the object's deactivation ends it. Ticking before the wait
// refreshes the text without a second's delay.
Routine EnergyIconInTopPanel::ClockLoop() {
    while (true) {
        Tick();
        co_await WaitRealSeconds(1);
    }
}

// Infinite energy takes precedence: while it lasts, the countdown to the next point is not
// touched. Once it has passed, the tick itself hides the infinite group, so no wallet change is
// needed for that.
void EnergyIconInTopPanel::Tick() {
    ++_ticks;
    const DateTime now = Timers::GameTime::Now();
    if (_endOfInfiniteEnergy > now) {
        SetTextIfChanged(_infiniteEnergyText.Get(), InfiniteEnergyText(_endOfInfiniteEnergy - now));
        return;
    }
    if (auto* group = _infiniteEnergyGroup.Get()) group->SetActive(false);
    if (!_energyModule && !timeToNext) return;
    const TimeSpan next = timeToNext ? timeToNext() : _energyModule->TimeToNext();
    // A zero or negative time leaves the last text standing. With 125 s to go the label reads
    // "02:05".
    if (next > TimeSpan::Zero()) {
        const long long totalSeconds = next.Ticks() / TimeSpan::TicksPerSecond;
        SetTextIfChanged(_timerText.Get(), TwoDigits(next.Minutes()) + ":" + TwoDigits(totalSeconds % 60));
    }
}

// ---- transitions ----

void TopPanelInTransition::OnApply() {
    auto* rt = rectTransform.Get();
    if (!rt) {
        OnComplete();
        return;
    }
    // A transition still running in the other direction gives way.
    Tweens::Kill(&sceneObject());
    // The panel jumps to its place while the fade and the horizontal scale wait one TweenTime
    // before they start.
    rt->SetAnchoredPosition(_endPos);
    auto* image = GetComponent<UI::Image>();
    if (image) {
        Tweens::Kill(image);
        Tweens::Fade(*image, 1, TweenTime).SetDelay(TweenTime);
    }
    // The tween may outlive this component, so the callback goes through a Ref and does nothing
    // when the target is gone.
    Ref<TopPanelInTransition> self(this);
    Tweens::ScaleX(sceneObject(), 1, TweenTime).SetDelay(TweenTime).OnComplete([self] {
        if (auto* t = self.Get()) t->OnComplete();
    });
}

void TopPanelOutTransition::OnApply() {
    auto* rt = rectTransform.Get();
    if (!rt) {
        OnComplete();
        return;
    }
    // Object, rect transform and image are separate tween targets, so each has to be killed by
    // itself before new tweens start on it.
    Tweens::Kill(&sceneObject());
    Tweens::Kill(rt);
    rt->SetAnchoredPosition(_endPos);
    Tweens::AnchorPos(*rt, _endPos, TweenTime);
    if (auto* image = GetComponent<UI::Image>()) {
        Tweens::Kill(image);
        Tweens::Fade(*image, 0, TweenTime);
    }
    Ref<TopPanelOutTransition> self(this);
    Tweens::ScaleX(sceneObject(), 0, TweenTime).OnComplete([self] {
        if (auto* t = self.Get()) t->OnComplete();
    });
}

// ---- the header ----

void TopPanel::Init(Profile::PlayerProfileV3* profile, Economy::EnergyModule* energyModule,
                    bool isChallengeAvailable) {
    _profile = profile;
    // The module goes in before the refresh below, because that refresh can start the energy
    // clock, which reads it.
    if (auto* energy = _energyIcon.Get()) energy->SetEnergyModule(energyModule);
    _isChallengeAvailable = isChallengeAvailable;
    if (auto* coupons = _couponsIcon.Get()) coupons->sceneObject().SetActive(true);
    RefreshAllCurrencies();
    // When the panel is still disabled, OnEnable does the binding later; the refresh above has
    // already filled in the numbers.
    if (isActiveAndEnabled()) BindWallet();
}

// Runs from both Init and OnEnable. Disconnecting first keeps it at one subscription, and the
// refresh afterwards picks up changes made while nobody listened.
void TopPanel::BindWallet() {
    _wallet.Disconnect();
    if (_profile && _profile->Wallet)
        _wallet = _profile->Wallet->CurrencyChanged.Subscribe(
            [this](CurrencyName c, std::uint32_t amount) { UpdateData(c, amount); });
    RefreshAllCurrencies();
}

void TopPanel::UnbindWallet() {
    _wallet.Disconnect();
}

void TopPanel::OnEnable() {
    Window::OnEnable();
    BindWallet();
    auto open = [this] { TopBtnClicked_OpenTheShop.Raise(); };
    if (auto* gems = _gemsIcon.Get()) _gemClick = gems->GemBtnClicked.Subscribe(open);
    if (auto* energy = _energyIcon.Get()) _energyClick = energy->EnergyBtnClicked.Subscribe(open);
}

// Resetting _homeVisibleSince makes the waiting time before a count start over when the panel
// returns.
void TopPanel::OnDisable() {
    UnbindWallet();
    _gemClick.Disconnect();
    _energyClick.Disconnect();
    CancelFeedback();
    _homeVisibleSince = -1;
    Window::OnDisable();
}

void TopPanel::OnOpened() {
    if (auto* coupons = _couponsIcon.Get()) coupons->sceneObject().SetActive(true);
    Window::OnOpened();
}

void TopPanel::RefreshAllCurrencies() {
    if (!_profile || !_profile->Wallet) return;
    // Relies on the CurrencyName values running from 0 to CurrencyCount - 1 without gaps.
    for (int i = 0; i < Economy::CurrencyCount; ++i) {
        const auto currency = static_cast<CurrencyName>(i);
        UpdateData(currency, _profile->Wallet->GetAmount(currency));
    }
}

// Writes the label directly, without asking _presenting, which is how the count reaches a label
// that UpdateData is leaving alone. Currencies other than coins and gems are ignored.
void TopPanel::SetDisplayedCurrency(CurrencyName currency, int amount) {
    if (currency == CurrencyName::Coin) {
        if (auto* coins = _coinsIcon.Get()) coins->SetValue(amount);
    } else if (currency == CurrencyName::Gem) {
        if (auto* gems = _gemsIcon.Get()) gems->SetValue(amount);
    }
}

void TopPanel::UpdateData(CurrencyName currency, std::uint32_t amount) {
    const bool presentingThis = _presenting && _presenting->Currency == currency;
    switch (currency) {
        case CurrencyName::Coin:
        case CurrencyName::Gem:
            if (!presentingThis) SetDisplayedCurrency(currency, OnlineWalletFeedback::DisplayAmount(amount, currency));
            break;
        case CurrencyName::Coupon:
            // Caps the unsigned amount at the largest int, so 3,000,000,000 shows as 2147483647
            // and not as a negative number.
            if (auto* coupons = _couponsIcon.Get()) coupons->SetValue(static_cast<int>(std::min<std::uint32_t>(amount, 2147483647u)));
            break;
        case CurrencyName::Energy:
            if (auto* energy = _energyIcon.Get()) energy->SetValue(static_cast<int>(std::min<std::uint32_t>(amount, 2147483647u)));
            break;
        default:
            break;
    }
    if (!_profile || !_profile->Wallet) return;
    // Runs whichever currency changed, so a refresh also brings the infinite-energy end time up to
    // date.
    if (auto* energy = _energyIcon.Get()) {
        const Economy::Wallet& wallet = *_profile->Wallet;
        energy->SetNotFullEnergyTimer(wallet.GetAmount(CurrencyName::Energy) < wallet.GetCapacity(CurrencyName::Energy));
        if (_profile->State) energy->SetInfiniteEnergy(_profile->State->InfiniteEnergyEndTime);
    }
}

// PresentFeedback uses _profile->Wallet without a check of its own and relies on this test having
// passed in the same frame.
bool TopPanel::CanPresentFeedback() const {
    if (!_profile || !_profile->Wallet) return false;
    const SceneUiController* host = _homeUi.Get();
    if (!host || !host->IsVisibleForWalletFeedback()) return false;
    if (OnlineMatch3OverlayHost::IsOpen()) return false;
    const auto* coins = _coinsIcon.Get();
    const auto* gems = _gemsIcon.Get();
    return coins && gems && coins->sceneObject().activeInHierarchy() && gems->sceneObject().activeInHierarchy();
}

// Update calls this in each frame that can't present, so the early return spares a refresh per
// frame. _presenting is emptied before the refresh, or UpdateData would skip the currency that was
// being counted. The receipt is not marked complete.
void TopPanel::CancelFeedback() {
    if (!_feedback && !_presenting) return;
    StopRoutine(_feedback);
    _feedback = {};
    _presenting.reset();
    RefreshAllCurrencies();
}

void TopPanel::Update() {
    if (!CanPresentFeedback()) {
        _homeVisibleSince = -1;
        CancelFeedback();
        return;
    }
    const double now = Time::unscaledTime();
    // A negative value means not visible. The first presentable frame stores the unscaled time,
    // and any interruption starts the wait again.
    if (_homeVisibleSince < 0) _homeVisibleSince = now;
    if (!_feedback && now - _homeVisibleSince >= VisibleBeforeFeedbackSeconds && OnlineWalletFeedback::Peek())
        _feedback = StartRoutine(PresentFeedback());
}

Routine TopPanel::PresentFeedback() {
    // After this wait Update has stored the handle, so clearing _feedback below can't be
    // overwritten by that assignment.
    co_await NextFrame();
    while (true) {
        auto pending = OnlineWalletFeedback::Peek();
        if (!CanPresentFeedback() || !pending) {
            _feedback = {};
            co_return;
        }
        const OnlineWalletFeedback::Change entry = *pending;
        _presenting = entry;
        // The displayed amount still lacks this receipt. With 150 coins in the wallet and one
        // pending receipt of 50, the count runs from 100 to 150.
        const std::int64_t start =
            OnlineWalletFeedback::DisplayAmount(_profile->Wallet->GetAmount(entry.Currency), entry.Currency);
        const std::int64_t end = std::clamp<std::int64_t>(start + entry.Delta, 0, 2147483647);
        float elapsed = 0;
        while (true) {
            // Checked again after each frame's wait, since the screen may be covered or the
            // receipt replaced during the count. It then ends without Complete.
            if (!CanPresentFeedback() || !OnlineWalletFeedback::IsCurrent(entry)) {
                // Ended from inside: the routine finishes by itself rather than being stopped.
                _feedback = {};
                _presenting.reset();
                RefreshAllCurrencies();
                co_return;
            }
            elapsed += Time::unscaledDeltaTime();
            const double t = std::clamp(elapsed / CountSeconds, 0.0f, 1.0f);
            // Eases in and out. For 100 to 150, after 0.45 s of 1.8 s t is 0.25 and s is 0.15625,
            // so the label shows 108.
            const double s = t * t * (3 - 2 * t);
            const double value = static_cast<double>(start) + static_cast<double>(end - start) * s;
            SetDisplayedCurrency(entry.Currency, static_cast<int>(std::nearbyint(value)));
            // Tested after the label is written, so the exact end value is shown before the loop
            // is left.
            if (elapsed >= CountSeconds) break;
            co_await NextFrame();
        }
        // Must come before the refresh: a receipt still pending would be subtracted again and the
        // number would fall back.
        OnlineWalletFeedback::Complete(entry);
        _presenting.reset();
        RefreshAllCurrencies();
        co_await WaitRealSeconds(GapSeconds);
    }
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
