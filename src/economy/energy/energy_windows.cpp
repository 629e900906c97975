/*
 * Lays out and runs two energy popups. Each Build creates the nodes in code, hands the widgets to
 * the window component and leaves the window inactive. NoEnergy gets its wallet, price and module
 * through SetData, then refreshes its countdown each second while open; a refill trades gems for
 * energy and closes it. EnergyReduction plays a timed icon animation whose end takes the same
 * closing path as its button. Button subscriptions last from enable to disable, while the gem
 * subscription and the countdown end on close.
 */
#include "economy/energy/energy_windows.h"
#include "core/ui/layout_node.h"

#include "core/app/game_time.h"
#include "core/startup/startup_art.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <cstdio>

namespace Quillmoor::Economy {

using namespace Platform;
using namespace Platform::UI;
using Core::Modules::GUI::Node;
using HomeDesign::Controllers::StartupArt;
using UI::Image;

namespace {

Image& Art(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos) {
    RectTransform& rt = Node(parent, name, size, pos);
    auto& img = rt.sceneObject().AddComponent<Image>();
    // The sprite is requested at the node's own size, with fractions cut off.
    img.SetSprite(StartupArt::Sprite(art, static_cast<int>(size.x), static_cast<int>(size.y)));
    return img;
}

TextLabel& Label(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float fontSize) {
    RectTransform& rt = Node(parent, name, size, pos);
    auto& t = rt.sceneObject().AddComponent<TextLabel>();
    t.SetFontSize(fontSize);
    t.SetColor(Color::White());
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // Labels let clicks through, so the price on the refill button does not block it.
    t.raycastTarget = false;
    return t;
}

Button& ButtonWith(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos) {
    Image& img = Art(parent, name, art, size, pos);
    return img.sceneObject().AddComponent<Button>();
}

SceneObject& WindowRoot(SceneObject& parent, const char* name) {
    RectTransform& root = EnsureRectTransform(parent.CreateChild(name));
    root.Stretch();
    RectTransform& dim = EnsureRectTransform(root.sceneObject().CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<Image>().SetColor({0, 0, 0, 0.6f});
    return root.sceneObject();
}

}  // namespace

// ---- NoEnergy ----

NoEnergy& NoEnergy::Build(SceneObject& parent) {
    SceneObject& root = WindowRoot(parent, "NoEnergy");
    Image& panel = Art(root, "Panel", "art/energy/no_energy_panel.svg", {600, 720}, {0, 0});
    SceneObject& p = panel.sceneObject();
    Label(p, "Title", {520, 100}, {0, 270}, 40).SetText("انرژی نداری!");
    Art(p, "GemIcon", "art/ui/icon_gem.svg", {56, 56}, {-70, -110});
    TextLabel& gems = Label(p, "GemAmount", {160, 60}, {20, -110}, 34);
    TextLabel& countdown = Label(p, "Countdown", {300, 70}, {0, -180}, 44);
    Button& refill = ButtonWith(p, "RefillButton", "art/energy/refill_button.svg", {360, 110}, {0, -280});
    TextLabel& price = Label(refill.sceneObject(), "Price", {220, 80}, {30, 4}, 36);
    Art(refill.sceneObject(), "GemIcon", "art/ui/icon_gem.svg", {44, 44}, {120, 4});
    Button& close = ButtonWith(p, "CloseButton", "art/ui/icon_close.svg", {72, 72}, {262, 322});

    auto& window = root.AddComponent<NoEnergy>();
    window.closeButton = &close;
    window.refillButton = &refill;
    window.priceText = &price;
    window.countdownText = &countdown;
    window.gemAmountText = &gems;
    // Hidden only after the references are set, so the enabling that comes with opening finds both
    // buttons.
    root.SetActive(false);
    return window;
}

void NoEnergy::OnEnable() {
    Window::OnEnable();
    // Build adds the component before it fills in the references, so a button may still be missing
    // here.
    if (auto* b = closeButton.Get()) _buttons += b->onClick.Subscribe([this] { Close(); });
    if (auto* b = refillButton.Get()) _buttons += b->onClick.Subscribe([this] { RefillEnergy(); });
}

void NoEnergy::OnDisable() {
    // Without this, a window enabled a second time would answer one click twice.
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void NoEnergy::SetData(Wallet* wallet, std::uint32_t refillPrice, EnergyModule* energyModule,
                       Profile::ProfileModule* profileModule) {
    _wallet = wallet;
    _refillPrice = refillPrice;
    _energyModule = energyModule;
    _profileModule = profileModule;
    if (auto* t = priceText.Get()) t->SetText(std::to_string(refillPrice));
    if (auto* t = gemAmountText.Get()) t->SetText(std::to_string(wallet ? wallet->GetAmount(CurrencyName::Gem) : 0));
    // The old subscription goes even when the new wallet is null, so the label stops following the
    // previous wallet.
    _gemChanges = Platform::ScopedConnection();
    if (wallet)
        _gemChanges = wallet->CurrencyChanged.Subscribe([this](CurrencyName currency, std::uint32_t amount) {
            if (currency != CurrencyName::Gem) return;
            if (auto* t = gemAmountText.Get()) t->SetText(std::to_string(amount));
        });
    UpdateCountdown();
    // Data may arrive before or after opening: a visible window starts counting here, a hidden one
    // in OnOpened.
    if (sceneObject().activeInHierarchy()) StartCountdown();
}

void NoEnergy::StartCountdown() {
    // SetData and OnOpened can both get here for one opening; the check keeps a single routine
    // running.
    if (_countdown && IsRoutineRunning(_countdown)) return;
    _countdown = StartRoutine(Countdown());
}

void NoEnergy::OnOpened() {
    Window::OnOpened();
    UpdateCountdown();
    StartCountdown();
}

Routine NoEnergy::Countdown() {
    // The loop has no exit of its own; OnClosed stops the routine.
    while (true) {
        co_await WaitRealSeconds(1.0);
        UpdateCountdown();
    }
}

std::string NoEnergy::FormatCountdown(TimeSpan span) {
    char text[16];
    // Hours are dropped: 65 seconds give 01:05 and 75 minutes give 15:00.
    std::snprintf(text, sizeof text, "%02d:%02d", span.Minutes(), span.Seconds());
    return text;
}

void NoEnergy::UpdateCountdown() {
    if (!_energyModule) return;
    const TimeSpan left = _energyModule->TimeToNext();
    // Once the planned time has passed, the label keeps its last text instead of showing zero or a
    // negative time, until the module sets a new one.
    if (left <= TimeSpan::Zero()) return;
    if (auto* t = countdownText.Get()) t->SetText(FormatCountdown(left));
}

std::int32_t NoEnergy::LevelForReport() const {
    // The profile is looked up on each call, so the report follows a change of the active profile.
    // A last won level of 12 gives 13, and no profile gives 0.
    auto profile = _profileModule ? _profileModule->GetLatestActiveProfile() : nullptr;
    return profile && profile->State ? profile->State->LastMatch3LevelWon + 1 : 0;
}

void NoEnergy::RefillEnergy() {
    if (!_wallet) return;
    // Holding exactly the price is enough. With fewer gems the listeners are told and the window
    // stays open with nothing spent.
    if (_wallet->GetAmount(CurrencyName::Gem) < _refillPrice) {
        NotEnoughGemsToRefill.Raise();
        return;
    }
    const std::int32_t level = LevelForReport();
    // Nothing in the game locks gems, so the payment cannot be refused once the check passed.
    _wallet->Pay(CurrencyName::Gem, _refillPrice, "EnergyRefill", level);
    // The level travels inside the reason text here, as in RefillMatch3Level:13, and the level
    // argument itself is -1.
    _wallet->Earn(CurrencyName::Energy, _wallet->GetCapacity(CurrencyName::Energy),
                  "RefillMatch3Level:" + std::to_string(level), -1);
    Close();
}

void NoEnergy::OnBackBtnPressed() {
    Window::OnBackBtnPressed();
    Close();
}

void NoEnergy::OnClosed() {
    // A closed window no longer follows the wallet, so SetData has to run again before the next
    // opening for the gem count to stay current.
    _gemChanges = Platform::ScopedConnection();
    if (_countdown) StopRoutine(_countdown);
    // Clearing the handle lets StartCountdown begin a new routine at the next opening.
    _countdown = {};
    Window::OnClosed();
}

// ---- EnergyReduction ----

EnergyReduction& EnergyReduction::Build(SceneObject& parent) {
    SceneObject& root = WindowRoot(parent, "EnergyReduction");
    Image& icon = Art(root, "ReducedEnergyIcon", "art/energy/reduced_energy_icon.svg", {240, 240}, {0, 60});
    // At zero scale the icon stays invisible until the animation grows it.
    icon.sceneObject().SetLocalScale({0, 0, 0});
    Button& close = ButtonWith(root, "CloseButton", "art/ui/icon_close.svg", {72, 72}, {250, 420});
    auto& window = root.AddComponent<EnergyReduction>();
    window.reducedEnergyIcon = &icon.sceneObject();
    window.closeButton = &close;
    root.SetActive(false);
    return window;
}

void EnergyReduction::OnEnable() {
    Window::OnEnable();
    if (auto* b = closeButton.Get()) _buttons += b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
}

void EnergyReduction::OnDisable() {
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void EnergyReduction::OnOpened() {
    Window::OnOpened();
    // The same window object is opened repeatedly, so the guard from the last closing has to be
    // lifted.
    _closing = false;
    SceneObject* icon = reducedEnergyIcon.Get();
    // Without an icon there is no animation to end the window, so the close button is what
    // remains.
    if (!icon) return;
    icon->SetLocalScale({0, 0, 0});
    _animation = TweenManager::Default().CreateSequence();
    // The easing swings past the peak scale before settling on it. Growing for 0.3 seconds and
    // holding for 0.5 makes the window close itself after about 0.8 seconds.
    _animation.Append(Tweens::Scale(*icon, PeakScale, GrowSeconds).SetEase(Ease::OutBack, Overshoot));
    _animation.AppendInterval(HoldSeconds);
    _animation.AppendCallback([this] { OnCloseBtnClicked(); });
}

void EnergyReduction::OnCloseBtnClicked() {
    // A click and the end of the animation can both arrive; the first one wins, so CloseBtnClicked
    // is raised once per opening.
    if (_closing) return;
    _closing = true;
    // After a click, this stops the sequence before its callback is reached.
    _animation.Kill();
    // Closing comes before the event, so listeners run when the window has already been told to
    // close.
    Close();
    CloseBtnClicked.Raise();
}

void EnergyReduction::OnClosed() {
    // Shrinks the icon again so the next opening does not begin with the last one's full-size
    // icon.
    if (SceneObject* icon = reducedEnergyIcon.Get()) icon->SetLocalScale({0, 0, 0});
    Window::OnClosed();
}

}  // namespace Quillmoor::Economy
