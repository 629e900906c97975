#pragma once
// Keeps the game in immersive full-screen mode on Android through a small Android-side bridge
// class. Off Android (no activity) the bridge reports not ready and every focus gain tries again.

#include <functional>
#include <memory>
#include <string_view>

namespace Tolme::Platform::Android {

class AndroidFullscreenBridge {
public:
    static constexpr std::string_view BridgeClassName = "com.quillmoor.android.fullscreen.AndroidFullscreenBridge";

    // The calls into the bridge class; the desktop form has no activity.
    struct Backend {
        virtual ~Backend() = default;
        virtual bool HasActivity() = 0;
        virtual void CallStatic(std::string_view method) = 0;
    };
    static void SetBackend(std::shared_ptr<Backend> backend);

    static bool Initialize();
    static void ApplyImmersiveFullscreen();
    static void Dispose();
};

class AndroidFullscreenService {
public:
    static void Initialize();
    static void Apply();
    static bool IsInitialized() { return initialized_; }
    static bool IsNativeReady() { return nativeReady_; }
    static void ResetForTests();

private:
    static void OnFocus();
    static void OnQuitting();
    static bool initialized_;
    static bool nativeReady_;
    static bool handlersRegistered_;
};

class AndroidFullscreenInitializer {
public:
    static void Initialize() { AndroidFullscreenService::Initialize(); }
};

}  // namespace Tolme::Platform::Android
