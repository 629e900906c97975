#pragma once
// The host of the online-mode overlay, as far as the home hub reaches it: whether it is open, the
// overlay's root prototype, and the static event raised when the overlay has closed. The online
// screens fill it.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class OnlineMatch3OverlayHost : public Platform::Component {
public:
    static Platform::Event<>& OverlayClosed() {
        static Platform::Event<> e;
        return e;
    }
    static OnlineMatch3OverlayHost* Instance() { return Slot().Get(); }
    // The host of the loaded scenes, made on a persistent object when there is none.
    static OnlineMatch3OverlayHost& EnsureExists() {
        if (auto* host = Instance()) return *host;
        Platform::SceneObject& object = Platform::SceneObject::Create("OnlineMatch3OverlayHost");
        Platform::DontDestroyOnLoad(object);
        return object.AddComponent<OnlineMatch3OverlayHost>();
    }
    static bool IsOpen() { return Instance() && Instance()->_open; }
    void SetRootPrefab(Platform::SceneObject* root) { _root = root; }
    void SetOpen(bool open) { _open = open; }
    Platform::SceneObject* rootPrefab() const { return _root.Get(); }

protected:
    void Awake() override {
        if (!Slot()) Slot() = this;
    }
    void OnDestroy() override {
        if (Slot().Get() == this) Slot() = nullptr;
    }

private:
    static Platform::Ref<OnlineMatch3OverlayHost>& Slot() {
        static Platform::Ref<OnlineMatch3OverlayHost> host;
        return host;
    }
    Platform::Ref<Platform::SceneObject> _root;
    bool _open = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
