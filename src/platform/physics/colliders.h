#pragma once
// Colliders and ray casts, just enough for taps on scene objects.
//   2D: BoxCollider2D (size, offset), CircleCollider2D (radius, offset); shapes follow the object's
//       world position and lossy scale (rotation is ignored: the game's pieces are upright).
//   3D: BoxCollider (center, size) in the object's space: it turns and scales with the object.
//   Physics2D::Raycast(origin, direction, distance, mask): the nearest hit along the ray in the xy
//       plane; a zero direction tests the origin point (what a camera looking along z casts).
//   Physics::Raycast(ray, distance, mask): the nearest 3D hit.
//   Ray, Camera helpers: ScreenPointToRay(camera, screenPoint).
// Only active, enabled colliders count; a collider's layer is its object's layer.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/physics/layers.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

class Camera;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised
};

Ray ScreenPointToRay(const Camera& camera, Vector2 screenPoint);

class Collider2D : public Component {
public:
    Collider2D();
    Collider2D(const Collider2D& other);
    ~Collider2D() override;
    Vector2 offset;
    virtual bool OverlapPoint(Vector2 world) const = 0;
    // Entry and exit distances of the ray segment, when it crosses the shape.
    virtual std::optional<float> Intersect(Vector2 origin, Vector2 direction, float maxDistance) const = 0;
    static const std::vector<Collider2D*>& All();
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    bool OverlapPoint(Vector2 world) const override;
    std::optional<float> Intersect(Vector2 origin, Vector2 direction, float maxDistance) const override;
    Rect WorldRect() const;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 world) const override;
    std::optional<float> Intersect(Vector2 origin, Vector2 direction, float maxDistance) const override;
    Vector2 WorldCenter() const;
    float WorldRadius() const;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;
    virtual std::optional<float> Intersect(const Ray& ray, float maxDistance) const = 0;
    static const std::vector<Collider*>& All();
};

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};
    std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    float distance = 0;
};

class Physics2D {
public:
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                std::int32_t layerMask = LayerMask::DefaultRaycastLayers);
    static Collider2D* OverlapPoint(Vector2 point, std::int32_t layerMask = LayerMask::DefaultRaycastLayers);
};

class Physics {
public:
    static std::optional<RaycastHit> Raycast(const Ray& ray,
                                             float distance = std::numeric_limits<float>::infinity(),
                                             std::int32_t layerMask = LayerMask::DefaultRaycastLayers);
};

}  // namespace Quillmoor::Platform
