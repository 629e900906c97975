#pragma once
// The camera flash of the room photo: a sprite (or a canvas group) faded in over half the flash
// time, held, and faded out. Owned by FinalPhotoSequence (its `flash`); its routines run inside
// the sequence's run.

#include "platform/render/sprite_renderer.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/routine.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::HomeDesign {

class PhotoFlash {
public:
    // ---- settings ----
    Platform::Ref<Platform::SceneObject> flashSpriteObject;
    float flashDuration = 0.25f;
    float flashHoldDuration = 0.4f;

    // The set-up: the sprite's colour is kept as the peak, the flash starts hidden.
    void Initialise();
    void SetFlashAlpha(float alpha);
    void TryActivateFlashEffect();
    void ResetFlashEffect();
    Platform::Routine PlayFlashFadeIn();
    Platform::Routine PlayFlashFadeOut();
    float flashAlpha() const { return _flashAlpha; }
    Platform::SpriteRenderer* spriteRenderer() const { return _flashSpriteRenderer.Get(); }

private:
    Platform::Routine FadeFlashAlpha(float from, float to, float duration);

    Platform::Ref<Platform::UI::CanvasGroup> _flashAlphaGroup;
    Platform::Ref<Platform::SpriteRenderer> _flashSpriteRenderer;
    Platform::Color _flashSpriteBaseColor = Platform::Color::White();
    float _flashSpritePeakAlpha = 1;
    float _flashAlpha = 0;
};

}  // namespace Quillmoor::HomeDesign
