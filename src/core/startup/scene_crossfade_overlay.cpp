/*
 * Hides scene changes behind one full-screen overlay, reached through a static reference and built
 * by GetOrCreate when there is none. EnsureCover makes it opaque, waits for some frames to end and
 * then calls back, so the caller can switch scenes unseen. Reveal fades it out, destroys it and
 * calls back. One tween is kept at a time: a new fade or a direct alpha change stops the running
 * one first.
 */
#include "core/startup/scene_crossfade_overlay.h"

#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Utilities {

using namespace Quillmoor::Platform;

namespace {
Ref<SceneCrossfadeOverlay>& Instance() {
    static Ref<SceneCrossfadeOverlay> instance;
    return instance;
}
// Slightly below 1, so an alpha that rounding leaves just short of full still counts as opaque.
constexpr float OpaqueAlpha = 0.999f;
}  // namespace

SceneCrossfadeOverlay* SceneCrossfadeOverlay::Current() { return Instance().Get(); }

bool SceneCrossfadeOverlay::IsActive() { return Current() != nullptr; }

bool SceneCrossfadeOverlay::IsFullyOpaque() {
    SceneCrossfadeOverlay* o = Current();
    return o && o->alpha() >= OpaqueAlpha;
}

SceneCrossfadeOverlay& SceneCrossfadeOverlay::GetOrCreate(const Sprite& sprite) {
    if (SceneCrossfadeOverlay* existing = Current()) {
        // An existing overlay keeps its alpha and any running fade; just the picture may change.
        existing->ApplySprite(sprite);
        return *existing;
    }
    SceneObject& root = SceneObject::Create("SceneCrossfadeOverlay");
    DontDestroyOnLoad(root);
    UI::EnsureRectTransform(root);
    UI::AddScreenCanvas(root, SortingOrder, {1280, 720});

    auto& overlay = root.AddComponent<SceneCrossfadeOverlay>();
    Instance() = &overlay;
    auto& group = root.AddComponent<UI::CanvasGroup>();
    group.SetAlpha(0);
    // Input is blocked as soon as the overlay exists, even while its alpha is 0.
    group.blocksRaycasts = true;
    group.interactable = false;
    overlay._canvasGroup = &group;

    SceneObject& background = root.CreateChild("Background");
    auto& rect = UI::EnsureRectTransform(background);
    rect.Stretch();
    rect.SetLocalScale(BackgroundScale);
    auto& image = background.AddComponent<UI::Image>();
    image.SetType(UI::Image::Type::Simple);
    image.SetPreserveAspect(false);
    image.raycastTarget = false;
    image.SetColor(BackgroundColor);
    overlay._backgroundImage = &image;

    overlay.ApplySprite(sprite);
    return overlay;
}

void SceneCrossfadeOverlay::ApplySprite(const Sprite& sprite) {
    // A null sprite leaves the current picture, or the plain background colour if none was set.
    if (sprite && _backgroundImage) _backgroundImage->SetSprite(sprite);
}

void SceneCrossfadeOverlay::StopFade() {
    // False stops the tween without completing it, so a reveal that is cut short does not report
    // itself as finished.
    if (_activeTween.IsActive()) _activeTween.Kill(false);
    _activeTween = {};
}

void SceneCrossfadeOverlay::SetAlphaNow(float value) {
    StopFade();
    if (_canvasGroup) _canvasGroup->SetAlpha(value);
}

void SceneCrossfadeOverlay::OnDestroy() {
    StopFade();
    // Destruction is deferred, so a new overlay may have been registered by now; its reference
    // must not be cleared.
    if (Instance().Get() == this) Instance().Reset();
}

void SceneCrossfadeOverlay::DestroyOverlay() {
    SceneCrossfadeOverlay* o = Current();
    if (!o) return;
    o->StopFade();
    // Cleared before the deferred destroy, so Current() is null at once and the next request
    // builds a new overlay.
    Instance().Reset();
    // Deferred: the overlay's own reveal routine may be the caller.
    Destroy(o->sceneObject());
}

void SceneCrossfadeOverlay::PrepareAtZero(Sprite backgroundSprite) {
    GetOrCreate(backgroundSprite).SetAlphaNow(0);
}

Tween SceneCrossfadeOverlay::FadeToOpaque(float duration, Ease ease) {
    SceneCrossfadeOverlay* o = Current();
    if (!o || !o->_canvasGroup) return {};
    o->StopFade();
    o->_activeTween = Tweens::Fade(*o->_canvasGroup, 1, duration);
    o->_activeTween.SetEase(ease).SetUpdate(true);
    return o->_activeTween;
}

void SceneCrossfadeOverlay::EnsureCover(Sprite backgroundSprite, std::function<void()> onComplete) {
    SceneCrossfadeOverlay& o = GetOrCreate(backgroundSprite);
    o.StartRoutine(CoverRoutine(Ref<SceneCrossfadeOverlay>(&o), std::move(onComplete)));
}

Routine SceneCrossfadeOverlay::CoverRoutine(Ref<SceneCrossfadeOverlay> self, std::function<void()> onComplete) {
    // An overlay that is already opaque goes straight to the three-frame wait; otherwise alpha
    // jumps to 1 and one more frame end is awaited, four in total.
    if (SceneCrossfadeOverlay* o = self.Get(); o && o->alpha() < OpaqueAlpha) {
        o->SetAlphaNow(1);
        co_await EndOfFrame();
    }
    co_await WaitForStableCover(3);
    if (onComplete) onComplete();
}

Routine SceneCrossfadeOverlay::WaitForStableCover(int frameCount) {
    for (int i = 0; i < frameCount; ++i) co_await EndOfFrame();
}

Routine SceneCrossfadeOverlay::RevealRoutine(Ref<SceneCrossfadeOverlay> self, float duration, Ease ease,
                                             std::function<void()> onComplete) {
    SceneCrossfadeOverlay* o = self.Get();
    if (!o) co_return;
    o->StopFade();
    if (duration <= 0) {
        DestroyOverlay();
        if (onComplete) onComplete();
        co_return;
    }
    // Shared with the tween's callback, which may still exist after this routine has ended.
    auto completed = std::make_shared<bool>(false);
    if (o->_canvasGroup) {
        o->_activeTween = Tweens::Fade(*o->_canvasGroup, 0, duration);
        o->_activeTween.SetEase(ease).SetUpdate(true).OnComplete([completed] { *completed = true; });
    }
    while (true) {
        // Tested before the check for a replaced overlay, so a fade that did finish still calls
        // back. The exit below ends without calling onComplete.
        if (*completed) {
            if (Current() == self.Get()) DestroyOverlay();
            if (onComplete) onComplete();
            co_return;
        }
        // A fade stopped by a later one never completes: the reveal ends with the overlay.
        if (!self || Current() != self.Get()) co_return;
        co_await NextFrame();
    }
}

Routine SceneCrossfadeOverlay::RevealCoroutine(float duration, Ease ease) {
    Ref<SceneCrossfadeOverlay> self(Current());
    // Without an overlay the awaiting caller just carries on.
    if (!self) co_return;
    co_await RevealRoutine(self, duration, ease, nullptr);
}

void SceneCrossfadeOverlay::Reveal(float duration, std::function<void()> onComplete, Ease ease) {
    SceneCrossfadeOverlay* o = Current();
    if (!o) {
        // With nothing to reveal the callback still runs, so callers need not test for an overlay
        // first.
        if (onComplete) onComplete();
        return;
    }
    // Handled here without a routine: the overlay is dropped and the callback has run before
    // Reveal returns.
    if (duration <= 0) {
        DestroyOverlay();
        if (onComplete) onComplete();
        return;
    }
    o->StartRoutine(RevealRoutine(Ref<SceneCrossfadeOverlay>(o), duration, ease, std::move(onComplete)));
}

}  // namespace Quillmoor::Utilities
