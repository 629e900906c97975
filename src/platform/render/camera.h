#pragma once
// Camera: a component that views the world (looking along +z, y up; rotation about z rolls it).
//   orthographic (default) with orthographicSize (half the view height in world units), or perspective
//   with fieldOfView (vertical, degrees); aspect() (pixel aspect unless SetAspect overrides it),
//   backgroundColor, clearFlags, depth (lower draws first), cullingMask (bit per layer),
//   rect (normalised viewport), nearClipPlane / farClipPlane.
//   Screen points are pixels, origin bottom-left, y up; z is the distance in front of the camera.
//   ScreenToWorldPoint, WorldToScreenPoint, ViewportToWorldPoint, WorldToViewportPoint,
//   ScreenToViewportPoint, ViewportToScreenPoint, pixelWidth/pixelHeight/pixelRect.
//   Camera::main(): the first enabled camera tagged "MainCamera"; allCameras() (enabled, by depth).
//   The picture follows the object's position and its turn about the view axis; its other turns are
//   kept (camera moves may tween them) but never tilt the picture, so presses and sprites agree.
//   sortByDistance: renderers draw far first (distance along the view axis), then by sorting layer
//   and order; off, only layer and order count (the 2D form).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

class RenderTexture;

enum class CameraClearFlags { SolidColor, Nothing };

class Camera : public Component {
public:
    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    Rect rect{0, 0, 1, 1};
    bool sortByDistance = false;
    // Set: the camera draws into this target (its size is the camera's surface) and not on screen.
    std::shared_ptr<RenderTexture> targetTexture;
    // The size of what the camera draws on: its target, else the screen.
    Vector2Int SurfaceSize() const;

    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_.reset(); }

    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;  // screen pixels, origin bottom-left

    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    static Camera* main();
    static std::vector<Camera*> allCameras();

private:
    friend class CameraView;
    // Half extents of the view at distance d in front of the camera.
    Vector2 HalfExtents(float distance) const;
    std::optional<float> aspect_;
};

// A camera's placement of world points worked out once (position, turn, extents, pixel rect), for
// a pass that places many: each point then takes the very float steps WorldToScreenPoint takes,
// so the answers are the same to the bit. Current() re-captures when the camera or any transform
// changed since, so a camera moved in the middle of a pass is followed.
class CameraView {
public:
    explicit CameraView(const Camera& camera) : camera_(&camera) {}
    const CameraView& Current() const {
        if (!Valid()) Capture();
        return *this;
    }
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Unique to each capture of any view: equal stamps mean equal placements.
    std::uint64_t stamp() const { return stamp_; }
    // Canvas pixels, y down from the top of the camera's surface.
    Vector2 WorldToCanvas(Vector3 world) const {
        const Vector3 s = WorldToScreenPoint(world);
        return {s.x, surfaceHeight_ - s.y};
    }

private:
    struct Key {
        std::uint64_t transformVersion = 0;
        bool orthographic = true;
        float orthographicSize = 0, fieldOfView = 0;
        Rect rect{};
        std::optional<float> aspect;
        Vector2Int surface{};
        bool operator==(const Key& o) const;  // to the bit: a zero's sign reaches the answers
    };
    Key KeyNow() const;
    bool Valid() const { return captured_ && key_ == KeyNow(); }
    void Capture() const;

    const Camera* camera_;
    mutable bool captured_ = false;
    mutable Key key_;
    mutable Vector3 position_;
    mutable bool turned_ = false;
    mutable float cos_ = 1, sin_ = 0;
    mutable float tanHalf_ = 0, aspect_ = 1;  // perspective: extents scale with the distance
    mutable Vector2 half_;                     // orthographic
    mutable Rect pixel_;
    mutable float surfaceHeight_ = 0;
    mutable std::uint64_t stamp_ = 0;
};

}  // namespace Quillmoor::Platform
