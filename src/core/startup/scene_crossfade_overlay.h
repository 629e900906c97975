#pragma once
// SceneCrossfadeOverlay: the full-screen cover that hides scene changes during start-up. It fades
// in over the outgoing scene, stays opaque while the next one activates, fades out over the new
// scene and then destroys itself. Built at run time on first request; survives scene loads. Fades
// run on real time.

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <functional>
#include <memory>

namespace Quillmoor::Utilities {

class SceneCrossfadeOverlay : public Platform::Component {
public:
    static constexpr Platform::Color BackgroundColor{0.41509432f, 0.41509432f, 0.41509432f, 1};
    static constexpr Platform::Vector3 BackgroundScale{1, 1, 1};
    static constexpr int SortingOrder = 10000;

    using Sprite = std::shared_ptr<Platform::UI::UiSprite>;

    static bool IsActive();
    static bool IsFullyOpaque();
    static SceneCrossfadeOverlay* Current();

    static void PrepareAtZero(Sprite backgroundSprite = nullptr);
    // The fade, for callers to join into a sequence of their own; empty without an overlay.
    static Platform::Tween FadeToOpaque(float duration, Platform::Ease ease);
    static void EnsureCover(Sprite backgroundSprite, std::function<void()> onComplete);
    static Platform::Routine WaitForStableCover(int frameCount);
    static Platform::Routine RevealCoroutine(float duration, Platform::Ease ease);
    static void Reveal(float duration, std::function<void()> onComplete, Platform::Ease ease);

    float alpha() const { return _canvasGroup ? _canvasGroup->alpha() : 0; }
    Platform::UI::CanvasGroup* canvasGroup() const { return _canvasGroup.Get(); }
    Platform::UI::Image* backgroundImage() const { return _backgroundImage.Get(); }

protected:
    void OnDestroy() override;

private:
    static SceneCrossfadeOverlay& GetOrCreate(const Sprite& sprite);
    static void DestroyOverlay();
    static Platform::Routine CoverRoutine(Platform::Ref<SceneCrossfadeOverlay> self, std::function<void()> onComplete);
    static Platform::Routine RevealRoutine(Platform::Ref<SceneCrossfadeOverlay> self, float duration,
                                           Platform::Ease ease, std::function<void()> onComplete);
    void ApplySprite(const Sprite& sprite);
    void StopFade();
    void SetAlphaNow(float alpha);

    Platform::Ref<Platform::UI::CanvasGroup> _canvasGroup;
    Platform::Ref<Platform::UI::Image> _backgroundImage;
    Platform::Tween _activeTween;
};

}  // namespace Quillmoor::Utilities
