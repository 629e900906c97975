#pragma once
// OnlineMatch3OverlayHost: the host of the online-mode overlay on the home screen's root object.
// It keeps the overlay's state (the live root, one close at a time, the close generation that
// drops an open overtaken by a close) and the static OverlayClosed event; the steps that need the
// online root, the match session and the online screens run behind Backend(), which the online
// screens fill at boot. Without a backend nothing opens.
//   TryOpenAsync()       - true when open (or already open); false when nothing opened
//   CloseOverlayAsync()  - one clean-up shared by every close request made while it runs
//   RequestClose()       - the registered host's close, or nothing

#include <exception>
#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class OnlineMatch3OverlayHost;

struct OnlineMatch3OverlayBackend {
    // The game-server connection is usable.
    std::function<Platform::Task<bool>()> ensureReady;
    // Creates the root from the template (the built-in prototype when none is set), hands its
    // session on and sets it live on the host; false when nothing opened.
    std::function<bool(OnlineMatch3OverlayHost& host)> open;
    // Abandons, exits the presentation, closes the online menu and shuts the session down.
    std::function<Platform::Task<void>(OnlineMatch3OverlayHost& host)> cleanUp;
};

class OnlineMatch3OverlayHost : public Platform::Component {
public:
    static Platform::Event<>& OverlayClosed() {
        static Platform::Event<> e;
        return e;
    }
    static OnlineMatch3OverlayBackend& Backend() {
        static OnlineMatch3OverlayBackend backend;
        return backend;
    }
    static OnlineMatch3OverlayHost* Instance() { return Slot().Get(); }
    // The host of the loaded scenes, made on a persistent object when there is none.
    static OnlineMatch3OverlayHost& EnsureExists() {
        if (auto* host = Instance()) return *host;
        Platform::SceneObject& object = Platform::SceneObject::Create("OnlineMatch3OverlayHost");
        Platform::DontDestroyOnLoad(object);
        return object.AddComponent<OnlineMatch3OverlayHost>();
    }
    static bool IsOpen() { return Instance() && Instance()->_instance; }
    static void RequestClose() {
        if (auto* host = Instance()) host->CloseOverlay();
    }

    // None is ignored.
    void SetRootPrefab(Platform::SceneObject* root) {
        if (root) _root = root;
    }
    Platform::SceneObject* rootPrefab() const { return _root.Get(); }
    Platform::SceneObject* instance() const { return _instance.Get(); }
    Platform::Component* Controller() const { return _controller.Get(); }
    void SetLive(Platform::SceneObject* root, Platform::Component* controller) {
        _instance = root;
        _controller = controller;
    }
    bool closing() const { return _closing; }
    int navigationGeneration() const { return _navigationGeneration; }

    Platform::Task<bool> TryOpenAsync() { return OpenCore(Platform::Ref<OnlineMatch3OverlayHost>(this)); }

    Platform::Task<void> CloseOverlayAsync() {
        ++_navigationGeneration;
        if (!_closing) {
            _closing = true;
            _closeTask = CloseCore(Platform::Ref<OnlineMatch3OverlayHost>(this));
        }
        return _closeTask;
    }
    // Starts a close without waiting; its error goes to the log.
    void CloseOverlay();

protected:
    void Awake() override {
        if (Slot() && Slot().Get() != this) {
            Platform::Destroy(*this);
            return;
        }
        Slot() = this;
    }
    void OnDestroy() override {
        if (Slot().Get() == this) Slot() = nullptr;
    }

private:
    static Platform::Ref<OnlineMatch3OverlayHost>& Slot() {
        static Platform::Ref<OnlineMatch3OverlayHost> host;
        return host;
    }
    static Platform::Task<bool> OpenCore(Platform::Ref<OnlineMatch3OverlayHost> self);
    static Platform::Task<void> CloseCore(Platform::Ref<OnlineMatch3OverlayHost> self);

    Platform::Ref<Platform::SceneObject> _root;
    Platform::Ref<Platform::SceneObject> _instance;
    Platform::Ref<Platform::Component> _controller;
    bool _closing = false;
    Platform::Task<void> _closeTask = Platform::CompletedTask();
    int _navigationGeneration = 0;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
