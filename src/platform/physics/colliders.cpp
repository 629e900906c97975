/*
 * Answers point and ray queries against the colliders that currently exist. A collider enters a
 * static list when it is constructed or copied and leaves it when destroyed, and a query walks the
 * whole list and keeps the nearest match. World shapes are worked out from the scene object during
 * the query, so a move takes effect at once. The lists have no lock, so creating, destroying and
 * querying must not overlap between threads.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {
namespace {
std::vector<Collider2D*>& Registry2D() {
    // Built on first use, so a collider constructed during static initialisation already finds its
    // list.
    static std::vector<Collider2D*> all;
    return all;
}
std::vector<Collider*>& Registry3D() {
    static std::vector<Collider*> all;
    return all;
}
template <typename T>
void Unregister(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
bool Counts(const Component& c, std::int32_t mask) {
    // An object waiting for destruction stays registered until its destructor runs, so it is
    // filtered out here.
    return c.isActiveAndEnabled() && !c.IsPendingDestroy() && LayerMask::Contains(mask, c.sceneObject().layer());
}
// Slab test of a ray against [lo, hi] on one axis; narrows [tmin, tmax].
bool Slab(float o, float d, float lo, float hi, float& tmin, float& tmax) {
    // A ray parallel to the slab never crosses its planes: it is inside for its whole length or
    // not at all. This also avoids dividing by zero.
    if (std::fabs(d) < 1e-9f) return o >= lo && o <= hi;
    float t1 = (lo - o) / d, t2 = (hi - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    // With o = 0, d = 1, a slab of 2 to 4 narrows [0, 10] to [2, 4]. From o = 3 the entry is -1,
    // so tmin stays 0: a ray that starts inside hits at distance 0.
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    return tmin <= tmax;
}
}  // namespace

Ray ScreenPointToRay(const Camera& camera, Vector2 screenPoint) {
    Vector3 nearP = camera.ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera.nearClipPlane});
    Vector3 farP = camera.ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera.farClipPlane});
    Vector3 d = farP - nearP;
    float len = d.Magnitude();
    // The ray starts on the near plane, so hit distances count from there and not from the camera.
    // If both points coincide there is no direction to normalise, and +z is used.
    return {nearP, len > 0 ? d / len : Vector3{0, 0, 1}};
}

Collider2D::Collider2D() { Registry2D().push_back(this); }
Collider2D::Collider2D(const Collider2D& other) : Component(other), offset(other.offset) {
    // The list holds addresses, so a copy has to register itself; the entry of the original does
    // not cover it.
    Registry2D().push_back(this);
}
Collider2D::~Collider2D() { Unregister(Registry2D(), this); }
const std::vector<Collider2D*>& Collider2D::All() { return Registry2D(); }

Rect BoxCollider2D::WorldRect() const {
    Vector3 p = sceneObject().position();
    Vector3 s = sceneObject().lossyScale();
    // A negative scale mirrors the offset but must not give a negative size. With position 10,
    // size 2, offset 1 and scale -3 the width is 6 and the centre 7, so the rectangle spans 4 to
    // 10.
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

bool BoxCollider2D::OverlapPoint(Vector2 w) const {
    Rect r = WorldRect();
    return w.x >= r.x && w.x <= r.x + r.width && w.y >= r.y && w.y <= r.y + r.height;
}

std::optional<float> BoxCollider2D::Intersect(Vector2 o, Vector2 d, float maxDistance) const {
    Rect r = WorldRect();
    float tmin = 0, tmax = maxDistance;
    if (!Slab(o.x, d.x, r.x, r.x + r.width, tmin, tmax)) return std::nullopt;
    if (!Slab(o.y, d.y, r.y, r.y + r.height, tmin, tmax)) return std::nullopt;
    return tmin;
}

Vector2 CircleCollider2D::WorldCenter() const {
    Vector3 p = sceneObject().position();
    Vector3 s = sceneObject().lossyScale();
    return {p.x + offset.x * s.x, p.y + offset.y * s.y};
}

float CircleCollider2D::WorldRadius() const {
    Vector3 s = sceneObject().lossyScale();
    // The larger axis wins, so the shape stays a circle under uneven scale: radius 1 at scale (2,
    // 3) becomes 3.
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vector2 w) const {
    float r = WorldRadius();
    return (w - WorldCenter()).SqrMagnitude() <= r * r;
}

std::optional<float> CircleCollider2D::Intersect(Vector2 o, Vector2 d, float maxDistance) const {
    if (OverlapPoint(o)) return 0.0f;
    Vector2 c = WorldCenter();
    float r = WorldRadius();
    Vector2 oc = o - c;
    float b = oc.x * d.x + oc.y * d.y;
    float cc = oc.SqrMagnitude() - r * r;
    // Solves t² + 2bt + cc = 0, which needs d to have length 1. From (0, 0) along +x to a circle
    // at (5, 0) with radius 2: b = -5, cc = 21, disc = 4, so t = 3.
    float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    float t = -b - std::sqrt(disc);
    // The start is outside the circle at this point, so a negative t means the circle lies behind
    // it.
    if (t < 0 || t > maxDistance) return std::nullopt;
    return t;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::int32_t layerMask) {
    RaycastHit2D best;
    float len = direction.Magnitude();
    if (len < 1e-6f) {
        // A ray along z: the collider under the point, the one nearest the camera first.
        float bestZ = std::numeric_limits<float>::infinity();
        for (auto* c : Registry2D()) {
            if (!Counts(*c, layerMask) || !c->OverlapPoint(origin)) continue;
            float z = c->sceneObject().position().z;
            // The smaller z wins; on equal z the collider registered earlier is kept.
            if (!best || z < bestZ) {
                best = {c, origin, 0};
                bestZ = z;
            }
        }
        return best;
    }
    // With unit length, the t that Intersect returns is a world distance and can be compared with
    // distance.
    Vector2 d = direction / len;
    for (auto* c : Registry2D()) {
        if (!Counts(*c, layerMask)) continue;
        auto t = c->Intersect(origin, d, distance);
        if (t && (!best || *t < best.distance)) best = {c, origin + d * *t, *t};
    }
    return best;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, std::int32_t layerMask) {
    // The zero direction selects the along-z branch of Raycast, so the same mask and depth rules
    // apply.
    return Raycast(point, {0, 0}, 0, layerMask).collider;
}

Collider::Collider() { Registry3D().push_back(this); }
Collider::Collider(const Collider& other) : Component(other) { Registry3D().push_back(this); }
Collider::~Collider() { Unregister(Registry3D(), this); }
const std::vector<Collider*>& Collider::All() { return Registry3D(); }

std::optional<float> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
    const SceneObject& o = sceneObject();
    const Vector3 s = o.lossyScale();
    // A zero scale has no inverse, which the transforms below depend on.
    if (s.x == 0 || s.y == 0 || s.z == 0) return std::nullopt;  // flattened to nothing
    // In the box's own space the box is axis-aligned; the map is affine, so t stays the world distance.
    const Vector3 origin = o.InverseTransformPoint(ray.origin);
    const Vector3 ahead = o.InverseTransformPoint(ray.origin + ray.direction);
    // d is deliberately not normalised. At x scale 2 a unit box at the origin reaches to -1; a ray
    // from -5 along +x gets origin -2.5 and d 0.5, so t = (-0.5 + 2.5) / 0.5 = 4, the world
    // distance.
    const Vector3 d = ahead - origin;
    const Vector3 half{std::fabs(size.x) / 2, std::fabs(size.y) / 2, std::fabs(size.z) / 2};
    float tmin = 0, tmax = maxDistance;
    if (!Slab(origin.x, d.x, center.x - half.x, center.x + half.x, tmin, tmax)) return std::nullopt;
    if (!Slab(origin.y, d.y, center.y - half.y, center.y + half.y, tmin, tmax)) return std::nullopt;
    if (!Slab(origin.z, d.z, center.z - half.z, center.z + half.z, tmin, tmax)) return std::nullopt;
    return tmin;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float distance, std::int32_t layerMask) {
    std::optional<RaycastHit> best;
    for (auto* c : Registry3D()) {
        if (!Counts(*c, layerMask)) continue;
        auto t = c->Intersect(ray, distance);
        // ray.direction is used as given, so distances are in multiples of its length; rays from
        // ScreenPointToRay have length 1. On a tie the collider registered earlier is kept.
        if (t && (!best || *t < best->distance)) best = RaycastHit{c, ray.origin + ray.direction * *t, *t};
    }
    return best;
}

}  // namespace Quillmoor::Platform
