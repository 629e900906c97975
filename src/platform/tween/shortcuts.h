#pragma once
// Tween shortcuts for scene objects and UI. Each sets its target (the object or component, so
// Kill(target) finds it) and ends quietly when that target is destroyed.
//   objects: Move / LocalMove (+X, Y), Scale (vector, uniform, X, Y, Z), LocalRotateZ (degrees, not
//            wrapped: 720 turns twice), ShakePosition, ShakeScale
//   UI:      AnchorPos (+X, Y), Fade (canvas group, graphic), ColorTo (graphic), SizeDelta, FillAmount
//   world:   Fade / ColorTo of sprite renderers and tilemaps
// Anything else with an alpha or a colour uses Tweens::ToAlpha / Tweens::To with a getter and setter.

#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Platform::Tweens {

Tween Move(SceneObject& o, Vector3 world, float duration);
Tween LocalMove(SceneObject& o, Vector3 local, float duration);
Tween LocalMoveX(SceneObject& o, float x, float duration);
Tween LocalMoveY(SceneObject& o, float y, float duration);
Tween Scale(SceneObject& o, Vector3 scale, float duration);
Tween Scale(SceneObject& o, float uniform, float duration);
Tween ScaleX(SceneObject& o, float x, float duration);
Tween ScaleY(SceneObject& o, float y, float duration);
Tween ScaleZ(SceneObject& o, float z, float duration);
Tween LocalRotateZ(SceneObject& o, float degrees, float duration);
Tween ShakePosition(SceneObject& o, float duration, const ShakeSettings& settings = {});
Tween ShakeScale(SceneObject& o, float duration, const ShakeSettings& settings = {});

Tween AnchorPos(UI::RectTransform& r, Vector2 position, float duration);
Tween AnchorPosX(UI::RectTransform& r, float x, float duration);
Tween AnchorPosY(UI::RectTransform& r, float y, float duration);
Tween SizeDelta(UI::RectTransform& r, Vector2 size, float duration);
Tween Fade(UI::CanvasGroup& g, float alpha, float duration);
Tween Fade(UI::Graphic& g, float alpha, float duration);
Tween ColorTo(UI::Graphic& g, Color color, float duration);
Tween FillAmount(UI::Image& image, float amount, float duration);

Tween Fade(SpriteRenderer& sprite, float alpha, float duration);
Tween ColorTo(SpriteRenderer& sprite, Color color, float duration);
Tween Fade(Tilemap& tilemap, float alpha, float duration);
Tween ColorTo(Tilemap& tilemap, Color color, float duration);

}  // namespace Quillmoor::Platform::Tweens
