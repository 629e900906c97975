#pragma once
// Camera fitting: CameraScaler keeps a design resolution wholly on screen (the surplus shows more
// world along one axis), refitting when the screen size changes; CameraBounds publishes the world
// rectangle its camera shows.

#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Cameras {

class CameraScaler : public Platform::Component {
public:
    Platform::Vector2 TargetResolution() const { return targetResolution_; }
    void SetTargetResolution(Platform::Vector2 r) { targetResolution_ = r; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }

    // Fits the camera to a screen of width × height pixels.
    void ResizeCamToTargetSize(float width, float height);

protected:
    void Start() override;
    void Update() override;

private:
    const float pixelsPerUnit_ = 100;
    Platform::Vector2 targetResolution_{1920, 1080};
    Platform::Camera* camera_ = nullptr;
    Platform::Vector2 winSize_{0, 0};
};

// An axis-aligned box: centre and half extents.
struct Bounds {
    Platform::Vector3 center;
    Platform::Vector3 extents;
    Platform::Vector3 size() const { return extents * 2; }
};

class CameraBounds : public Platform::Component {
public:
    Bounds WorldBounds() const { return worldBounds_; }
    void SetWorldBounds(Bounds b) { worldBounds_ = b; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Refresh();
    Platform::Camera* camera_ = nullptr;
    Bounds worldBounds_;
};

}  // namespace Quillmoor::Cameras
