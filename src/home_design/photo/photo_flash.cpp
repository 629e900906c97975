/*
 * Drives a single flash level from 0 to 1 and applies it to a sprite, or to a canvas group when
 * there is no sprite renderer. Initialise comes first, then activation, fade-in, a hold timed by
 * the caller, and fade-out, which hides the sprite again.
 */
#include "home_design/photo/photo_flash.h"

#include <algorithm>

#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"

namespace Quillmoor::HomeDesign {

using Platform::Routine;

void PhotoFlash::Initialise() {
    if (auto* flash = flashSpriteObject.Get()) {
        if (auto* sr = flash->GetComponent<Platform::SpriteRenderer>()) {
            _flashSpriteRenderer = sr;
            // Read before SetFlashAlpha(0) below, which overwrites the renderer's colour.
            _flashSpriteBaseColor = sr->color;
            _flashSpritePeakAlpha = sr->color.a;
        }
        flash->SetActive(false);
    }
    SetFlashAlpha(0);
}

// The level scales the peak alpha: level 0.5 with peak 0.8 gives 0.4.
void PhotoFlash::SetFlashAlpha(float alpha) {
    _flashAlpha = std::clamp(alpha, 0.0f, 1.0f);
    if (auto* sr = _flashSpriteRenderer.Get()) {
        Platform::Color c = _flashSpriteBaseColor;
        c.a = _flashAlpha * _flashSpritePeakAlpha;
        sr->color = c;
    } else if (auto* group = _flashAlphaGroup.Get()) {
        group->SetAlpha(_flashAlpha);
    }
}

void PhotoFlash::TryActivateFlashEffect() {
    if (auto* sr = _flashSpriteRenderer.Get()) {
        if (flashSpriteObject) flashSpriteObject->SetActive(true);
        sr->SetEnabled(true);
        SetFlashAlpha(0);
    } else if (_flashAlphaGroup) {
        SetFlashAlpha(0);
    }
}

void PhotoFlash::ResetFlashEffect() {
    if (auto* sr = _flashSpriteRenderer.Get()) {
        SetFlashAlpha(0);
        sr->SetEnabled(true);
        if (flashSpriteObject) flashSpriteObject->SetActive(false);
    } else {
        SetFlashAlpha(0);
    }
}

// Runs on unscaled time, so a changed time scale does not affect it. For 0.125 s at 0.05 s a
// frame, a fade from 0 to 1 goes 0.4, 0.8, 1.
Routine PhotoFlash::FadeFlashAlpha(float from, float to, float duration) {
    if (duration <= 0) {
        SetFlashAlpha(to);
        co_return;
    }
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += Platform::Time::unscaledDeltaTime();
        SetFlashAlpha(from + (to - from) * std::clamp(elapsed / duration, 0.0f, 1.0f));
        co_await Platform::NextFrame();
    }
    SetFlashAlpha(to);
}

Routine PhotoFlash::PlayFlashFadeIn() {
    if (flashDuration <= 0 || (!_flashSpriteRenderer && !_flashAlphaGroup)) co_return;
    Routine fade = FadeFlashAlpha(0, 1, flashDuration * 0.5f);
    co_await fade;
}

Routine PhotoFlash::PlayFlashFadeOut() {
    if (flashDuration <= 0 || (!_flashSpriteRenderer && !_flashAlphaGroup)) co_return;
    Routine fade = FadeFlashAlpha(1, 0, flashDuration * 0.5f);
    co_await fade;
    // Deactivates the sprite object, so it has to wait for the fade to end.
    ResetFlashEffect();
}

}  // namespace Quillmoor::HomeDesign
