#pragma once
// Taps on scene objects that are not UI (board pieces, decoration spots, props).
//   ClickableObject: on an object with a 2D or 3D collider; raises Pressed, Released, Clicked.
//   ClickableObjectSystem: one per app; casts the rays each frame and dispatches, ignoring taps on UI
//     and everything while a purchase overlay blocks game input.
//   ClickableCamera: tells the system which camera to cast from.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::Utilities {

class ClickableObject : public Platform::Component {
public:
    ClickableObject() = default;
    ClickableObject(bool is3D, std::vector<std::string> maskLayers)
        : is3D(is3D), maskLayers(std::move(maskLayers)) {}

    bool is3D = false;
    std::vector<std::string> maskLayers;

    Platform::Event<> Pressed;
    Platform::Event<> Released;
    Platform::Event<> Clicked;

    bool IsDown() const { return isDown_; }
    void CallMousePress();
    void CallMouseRelease();
    void HandleMouseRelease();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool isDown_ = false;
};

class ClickableHandleSystem {
public:
    static constexpr std::int32_t NoFilter = -1;
    virtual ~ClickableHandleSystem() = default;

    void AddClickableObject(ClickableObject* obj);
    void RemoveClickableObject(ClickableObject* obj);
    void Update();
    virtual std::vector<ClickableObject*> GetHitObjects() { return {}; }
    bool IsMouseOverUi() const;
    void SetCamera(Platform::Camera* camera, bool handle3D, bool handle2D);

    static std::int32_t GetMask(const ClickableObject& obj);
    const std::vector<ClickableObject*>& clickableObjects() const { return clickableObjects_; }
    const std::vector<std::int32_t>& masks() const { return masks_; }

protected:
    void AddObjectToMask(std::int32_t mask);
    void RemoveObjectFromsMask(std::int32_t mask);
    Platform::Camera* CastCamera() const;

    std::vector<ClickableObject*> clickableObjects_;
    std::vector<std::int32_t> masks_;
    std::map<std::int32_t, int> masksObjectCount_;
    Platform::Ref<Platform::Camera> camera_;
};

class ClickableHandleSystem2D : public ClickableHandleSystem {
public:
    std::vector<ClickableObject*> GetHitObjects() override;
};

class ClickableHandleSystem3D : public ClickableHandleSystem {
public:
    std::vector<ClickableObject*> GetHitObjects() override;
};

class ClickableObjectSystem : public Platform::Component {
public:
    ClickableObjectSystem();
    ~ClickableObjectSystem() override;

    // The current system, made on first request; nothing while the app quits.
    static ClickableObjectSystem* Instance();
    static ClickableObjectSystem* InstanceIfExists() { return instance_; }
    static bool ApplicationIsQuitting() { return applicationIsQuitting_; }
    static void ResetForTests();

    void SetCamera(Platform::Camera* camera, bool handle3D, bool handle2D);
    void AddClickableObject(ClickableObject* obj);
    void RemoveClickableObject(ClickableObject* obj);

    ClickableHandleSystem2D& handler2D() { return *handleSystem2D_; }
    ClickableHandleSystem3D& handler3D() { return *handleSystem3D_; }

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    static ClickableObjectSystem* instance_;
    static bool applicationIsQuitting_;
    std::unique_ptr<ClickableHandleSystem2D> handleSystem2D_ = std::make_unique<ClickableHandleSystem2D>();
    std::unique_ptr<ClickableHandleSystem3D> handleSystem3D_ = std::make_unique<ClickableHandleSystem3D>();
    Platform::Ref<Platform::Camera> camera_;
    bool handle3D_ = true;
    bool handle2D_ = true;
};

class ClickableCamera : public Platform::Component {
public:
    bool keepSceneFieldOfView = false;
    Platform::Vector3 aspectRatioOffsetFor3x4{-21.4f, 8.47f, 20.75f};

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Platform::Camera* camera_ = nullptr;
    float sceneFieldOfView_ = 60;
};

}  // namespace Quillmoor::Utilities
