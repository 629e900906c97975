/*
 * Plays the reward animation for coins and coupons: a label that shrinks, slides and fades, a
 * particle effect in the centre and another at the header. Init has to come before Open with a
 * completion, because Open chooses what to play from the stored amounts. Each currency won goes
 * through Collect, and the completion is handed on just once. The label sequences are kept in a
 * list so that disabling the window can stop them. Build creates the whole object tree in code.
 */
#include "home_ui/windows/coins_animator.h"

#include <memory>
#include <string>
#include <utility>

#include "core/startup/startup_art.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using HomeDesign::Controllers::StartupArt;

void CoinsAnimator::Init(std::uint32_t coinsWon, std::uint32_t couponsWon,
                         Core::Modules::Audio::AudioPlayer* audioPlayer) {
    _coinsWon = static_cast<std::int32_t>(coinsWon);
    _couponsWon = static_cast<std::int32_t>(couponsWon);
    _audioPlayer = audioPlayer;
    if (UI::TextLabel* label = _coins.Get()) label->SetText(std::to_string(_coinsWon));
    if (UI::TextLabel* label = _coupons.Get()) label->SetText(std::to_string(_couponsWon));
}

void CoinsAnimator::Open(std::function<void()> onComplete) {
    Window::Open();
    // With 50 coins and 2 coupons both currencies play at once, but only the coupon call carries
    // the completion; giving it to both would run it twice.
    if (_coinsWon > 0 && _couponsWon <= 0) {
        Collect(false, std::move(onComplete));
    } else if (_coinsWon > 0) {
        Collect(false, nullptr);
        Collect(true, std::move(onComplete));
    } else if (_couponsWon > 0) {
        Collect(true, std::move(onComplete));
    } else if (onComplete) {
        onComplete();
    }
}

void CoinsAnimator::Collect(bool coupons, std::function<void()> onComplete) {
    Utilities::ParticleWrapper* center = (coupons ? _couponCenterPage : _coinCenterPage).Get();
    Utilities::ParticleWrapper* header = (coupons ? _couponAtTopMenu : _coinsAtTopMenu).Get();
    UI::TextLabel* label = (coupons ? _coupons : _coins).Get();
    // Build and Close leave the centre effect's object inactive, so it has to be switched on
    // before Play below.
    if (center) center->sceneObject().SetActive(true);
    if (label) {
        SceneObject& o = label->sceneObject();
        auto* group = o.GetComponent<UI::CanvasGroup>();
        if (!group) group = &o.AddComponent<UI::CanvasGroup>();
        // Read before the label is enlarged, as this is the scale the tween returns to. Read
        // afterwards, a scale of 1 would settle at 1.2 and grow again with the next run.
        const Vector3 rest = o.localScale();
        // Gives each effect its own sequence, so fade, scale and move run side by side, and
        // records it for KillSequences.
        auto make = [this] {
            Sequence s = Tweens::NewSequence();
            s.SetUpdate(UseUnscaledTime);
            _sequences.push_back(s);
            return s;
        };
        Sequence fade = make();
        // Takes 0.8 + 0.5 + 0.8 = 2.1 seconds. Scale and move finish after 1.0, so the label is at
        // rest and fully visible for the last part of the hold.
        fade.Append(Tweens::Fade(*group, 1, 0.8f)).AppendInterval(0.5f).Append(Tweens::Fade(*group, 0, 0.8f));
        o.SetLocalScale(rest * 1.2f);
        make().Append(Tweens::Scale(o, rest, 1.0f));
        // Back to the parent's centre first, or a second run would start from where the last slide
        // ended.
        o.SetLocalPosition({0, 0, 0});
        make().Append(Tweens::LocalMove(o, coupons ? CouponLabelEnd : CoinLabelEnd, 1.0f));
    }
    // The window stays open when the centre coupons stop: closing it there would stop the header
    // effects before they report, and the caller's completion, which closes it, would never come.
    if (center) center->Play();
    // A missing header effect or one without particles would never report: the completion must
    // not hang on it.
    if (header && header->System())
        header->Play(std::move(onComplete));
    else if (onComplete)
        onComplete();
    // Runs once per Collect, so winning both currencies asks for the clip twice.
    if (auto* player = _audioPlayer.Get()) player->PlayClip(CollectClip);
}

// Only the centre effects are switched off here, which puts them back in the state Build gave
// them. The label sequences are left to OnDisable.
void CoinsAnimator::Close() {
    if (auto* c = _coinCenterPage.Get()) c->sceneObject().SetActive(false);
    if (auto* c = _couponCenterPage.Get()) c->sceneObject().SetActive(false);
    Window::Close();
}

// Finished sequences stay in the list until KillSequences empties it, so the list's size would
// count too many.
std::size_t CoinsAnimator::runningSequences() const {
    std::size_t n = 0;
    for (const Sequence& s : _sequences)
        if (s.IsActive()) ++n;
    return n;
}

void CoinsAnimator::KillSequences() {
    for (Sequence& s : _sequences)
        if (s.IsActive()) s.Kill();
    _sequences.clear();
}

void CoinsAnimator::OnDisable() {
    KillSequences();
    Window::OnDisable();
}

namespace {

// Builds a centred 60 by 60 object with a particle system and the wrapper that Collect plays.
Utilities::ParticleWrapper& Effect(SceneObject& parent, const char* name, Vector2 anchored, Color color,
                                   float duration, const char* art) {
    UI::RectTransform& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetAnchoredPosition(anchored);
    rt.SetSizeDelta({60, 60});
    auto& ps = rt.sceneObject().AddComponent<ParticleSystem>();
    // Without looping the effect comes to an end by itself, which the completion waiting on a
    // header effect depends on. Not playing on awake leaves the start to Collect.
    ps.loop = false;
    ps.playOnAwake = false;
    ps.duration = duration;
    ps.startLifetime = 0.8f;
    ps.startSpeed = 6;
    ps.startSize = 0.4f;
    ps.burstCount = 12;
    ps.rateOverTime = 8;
    ps.startColor = color;
    ps.useUnscaledTime = true;
    (void)art;
    return rt.sceneObject().AddComponent<Utilities::ParticleWrapper>();
}

// Builds an amount label with its icon 80 units above. Neither takes raycasts, so they don't block
// input to what lies beneath.
UI::TextLabel& Amount(SceneObject& parent, const char* name, const char* icon, Color color) {
    UI::RectTransform& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetSizeDelta({240, 96});
    auto& label = rt.sceneObject().AddComponent<UI::TextLabel>();
    label.SetFontSize(56);
    label.SetBold(true);
    label.SetColor(color);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    label.raycastTarget = false;
    label.SetText("0");
    UI::RectTransform& iconRt = UI::EnsureRectTransform(rt.sceneObject().CreateChild("Icon"));
    iconRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    iconRt.SetSizeDelta({80, 80});
    iconRt.SetAnchoredPosition({0, 80});
    StartupArt::Picture(iconRt, icon, 80, 80).raycastTarget = false;
    // One group on the label's object fades the text and its child icon together. Alpha 0 keeps
    // both hidden until Collect fades them in.
    rt.sceneObject().AddComponent<UI::CanvasGroup>().SetAlpha(0);
    return label;
}

}  // namespace

// Coins keep to the left and coupons to the right, matching the signs of CoinLabelEnd and
// CouponLabelEnd. The header effects emit for 1.6 seconds against 1.0 in the centre, so they
// outlast them.
CoinsAnimator& CoinsAnimator::Build(SceneObject& parent) {
    SceneObject& o = parent.CreateChild("CoinsAnimator");
    UI::EnsureRectTransform(o).Stretch();
    auto& animator = o.AddComponent<CoinsAnimator>();
    // The header's coin counter sits top left, the coupon counter top right.
    animator._coinCenterPage = &Effect(o, "CoinCenterPage", {-100, 0}, {1, 0.84f, 0.2f, 1}, 1.0f, "coin");
    animator._coinsAtTopMenu = &Effect(o, "CoinsAtTopMenu", {-250, 580}, {1, 0.84f, 0.2f, 1}, 1.6f, "coin");
    animator._couponCenterPage = &Effect(o, "CouponCenterPage", {100, 0}, {0.6f, 0.85f, 1, 1}, 1.0f, "coupon");
    animator._couponAtTopMenu = &Effect(o, "CouponAtTopMenu", {250, 580}, {0.6f, 0.85f, 1, 1}, 1.6f, "coupon");
    animator._coins = &Amount(o, "Coins", "art/ui/icon_coin.svg", {1, 0.9f, 0.45f, 1});
    animator._coupons = &Amount(o, "Coupons", "art/ui/icon_coupon.svg", {0.75f, 0.9f, 1, 1});
    for (auto* e : {animator._coinCenterPage.Get(), animator._couponCenterPage.Get()}) e->sceneObject().SetActive(false);
    return animator;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
