#include "platform/tween/shortcuts.h"

namespace Quillmoor::Platform::Tweens {

Tween Move(SceneObject& o, Vector3 world, float duration) {
    return Linked(
        o, world, duration, [](SceneObject& s) { return s.position(); },
        [](SceneObject& s, Vector3 v) { s.SetPosition(v); });
}
Tween LocalMove(SceneObject& o, Vector3 local, float duration) {
    return Linked(
        o, local, duration, [](SceneObject& s) { return s.localPosition(); },
        [](SceneObject& s, Vector3 v) { s.SetLocalPosition(v); });
}
Tween LocalMoveX(SceneObject& o, float x, float duration) {
    return Linked(
        o, x, duration, [](SceneObject& s) { return s.localPosition().x; },
        [](SceneObject& s, float v) {
            Vector3 p = s.localPosition();
            p.x = v;
            s.SetLocalPosition(p);
        });
}
Tween LocalMoveY(SceneObject& o, float y, float duration) {
    return Linked(
        o, y, duration, [](SceneObject& s) { return s.localPosition().y; },
        [](SceneObject& s, float v) {
            Vector3 p = s.localPosition();
            p.y = v;
            s.SetLocalPosition(p);
        });
}
Tween LocalMoveZ(SceneObject& o, float z, float duration) {
    return Linked(
        o, z, duration, [](SceneObject& s) { return s.localPosition().z; },
        [](SceneObject& s, float v) {
            Vector3 p = s.localPosition();
            p.z = v;
            s.SetLocalPosition(p);
        });
}
Tween Rotate(SceneObject& o, Quaternion world, float duration) {
    return Linked(
        o, world, duration, [](SceneObject& s) { return s.rotation(); },
        [](SceneObject& s, Quaternion q) { s.SetRotation(q); });
}
Tween LocalRotate(SceneObject& o, Quaternion local, float duration) {
    return Linked(
        o, local, duration, [](SceneObject& s) { return s.localRotation(); },
        [](SceneObject& s, Quaternion q) { s.SetLocalRotation(q); });
}
Tween Scale(SceneObject& o, Vector3 scale, float duration) {
    return Linked(
        o, scale, duration, [](SceneObject& s) { return s.localScale(); },
        [](SceneObject& s, Vector3 v) { s.SetLocalScale(v); });
}
Tween Scale(SceneObject& o, float uniform, float duration) {
    return Scale(o, Vector3{uniform, uniform, uniform}, duration);
}

namespace {
Tween ScaleAxis(SceneObject& o, int axis, float value, float duration) {
    return Linked(
        o, value, duration,
        [axis](SceneObject& s) {
            Vector3 v = s.localScale();
            return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
        },
        [axis](SceneObject& s, float f) {
            Vector3 v = s.localScale();
            (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = f;
            s.SetLocalScale(v);
        });
}
}  // namespace
Tween ScaleX(SceneObject& o, float x, float duration) {
    return ScaleAxis(o, 0, x, duration);
}
Tween ScaleY(SceneObject& o, float y, float duration) {
    return ScaleAxis(o, 1, y, duration);
}
Tween ScaleZ(SceneObject& o, float z, float duration) {
    return ScaleAxis(o, 2, z, duration);
}

Tween LocalRotateZ(SceneObject& o, float degrees, float duration) {
    return Linked(
        o, degrees, duration, [](SceneObject& s) { return s.localEulerAngles().z; },
        [](SceneObject& s, float z) {
            Vector3 e = s.localEulerAngles();
            e.z = z;
            s.SetLocalEulerAngles(e);
        });
}

Tween ShakePosition(SceneObject& o, float duration, const ShakeSettings& settings) {
    Ref<SceneObject> ref(&o);
    Tween t = Shake([ref] { return ref ? ref->localPosition() : Vector3{}; },
                    [ref](Vector3 v) {
                        if (ref) ref->SetLocalPosition(v);
                    },
                    duration, settings);
    return t.SetTarget(&o).SetLink([ref] { return bool(ref); });
}
Tween ShakeScale(SceneObject& o, float duration, const ShakeSettings& settings) {
    Ref<SceneObject> ref(&o);
    Tween t = Shake(
        [ref] {
            return ref ? ref->localScale() : Vector3{1, 1, 1};
        },
        [ref](Vector3 v) {
            if (ref) ref->SetLocalScale(v);
        },
        duration, settings);
    return t.SetTarget(&o).SetLink([ref] { return bool(ref); });
}

Tween Fade(SpriteRenderer& sprite, float alpha, float duration) {
    return Linked(
        sprite, alpha, duration, [](SpriteRenderer& r) { return r.color.a; },
        [](SpriteRenderer& r, float a) { r.color.a = a; });
}
Tween ColorTo(SpriteRenderer& sprite, Color color, float duration) {
    return Linked(
        sprite, color, duration, [](SpriteRenderer& r) { return r.color; },
        [](SpriteRenderer& r, Color c) { r.color = c; });
}
Tween Fade(Tilemap& tilemap, float alpha, float duration) {
    return Linked(
        tilemap, alpha, duration, [](Tilemap& t) { return t.color.a; },
        [](Tilemap& t, float a) { t.color.a = a; });
}
Tween ColorTo(Tilemap& tilemap, Color color, float duration) {
    return Linked(
        tilemap, color, duration, [](Tilemap& t) { return t.color; },
        [](Tilemap& t, Color c) { t.color = c; });
}

}  // namespace Quillmoor::Platform::Tweens
