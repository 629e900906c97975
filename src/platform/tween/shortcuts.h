#pragma once
// Tween shortcuts for scene objects. Each sets its target (the object or component, so
// Kill(target) finds it) and ends quietly when that target is destroyed.
//   objects: Move / LocalMove (+X, Y, Z), Scale (vector, uniform, X, Y, Z), LocalRotateZ (degrees, not
//            wrapped: 720 turns twice), Rotate / LocalRotate (quaternions, the short way round),
//            ShakePosition, ShakeScale
//   world:   Fade / ColorTo of sprite renderers and tilemaps
//   Linked:  the same kind of tween for any value of an object, through a getter and a setter
// The UI shortcuts (anchored position, size, fades, fill) are in platform/ui/tween_shortcuts.h.
// Anything else with an alpha or a colour uses Tweens::ToAlpha / Tweens::To with a getter and setter.

#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"

namespace Quillmoor::Platform::Tweens {

// A tween of the value get(target) reads and set(target, v) writes, through a Ref so a destroyed
// target is never touched; it targets `target` and is killed with it.
template <typename T, typename V, typename G, typename S>
Tween Linked(T& target, V end, float duration, G get, S set) {
    Ref<T> ref(&target);
    Tween t = To<V>([ref, get] { return ref ? get(*ref.Get()) : V{}; },
                    [ref, set](V v) {
                        if (ref) set(*ref.Get(), v);
                    },
                    end, duration);
    t.SetTarget(&target).SetLink([ref] { return bool(ref); });
    return t;
}

Tween Move(SceneObject& o, Vector3 world, float duration);
Tween LocalMove(SceneObject& o, Vector3 local, float duration);
Tween LocalMoveX(SceneObject& o, float x, float duration);
Tween LocalMoveY(SceneObject& o, float y, float duration);
Tween LocalMoveZ(SceneObject& o, float z, float duration);
Tween Rotate(SceneObject& o, Quaternion world, float duration);
Tween LocalRotate(SceneObject& o, Quaternion local, float duration);
Tween Scale(SceneObject& o, Vector3 scale, float duration);
Tween Scale(SceneObject& o, float uniform, float duration);
Tween ScaleX(SceneObject& o, float x, float duration);
Tween ScaleY(SceneObject& o, float y, float duration);
Tween ScaleZ(SceneObject& o, float z, float duration);
Tween LocalRotateZ(SceneObject& o, float degrees, float duration);
Tween ShakePosition(SceneObject& o, float duration, const ShakeSettings& settings = {});
Tween ShakeScale(SceneObject& o, float duration, const ShakeSettings& settings = {});

Tween Fade(SpriteRenderer& sprite, float alpha, float duration);
Tween ColorTo(SpriteRenderer& sprite, Color color, float duration);
Tween Fade(Tilemap& tilemap, float alpha, float duration);
Tween ColorTo(Tilemap& tilemap, Color color, float duration);

}  // namespace Quillmoor::Platform::Tweens
