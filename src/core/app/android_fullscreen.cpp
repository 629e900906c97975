/*
 * Puts the app into immersive full screen at start and again whenever it gains focus. The service
 * keeps the flags and the life-cycle subscriptions, while the bridge forwards named static calls
 * to a backend supplied through SetBackend. Bridge failures never leave the bridge as a
 * std::exception; they become false or are ignored. Quitting clears the flags and subscriptions,
 * so Initialize can start over.
 */
#include "core/app/android_fullscreen.h"

#include <exception>

#include "core/app/app.h"
#include "platform/device/device.h"

namespace Tolme::Platform::Android {
namespace {
// Built on first use, so it does not depend on the order of static initialization. It stays empty
// until SetBackend is called.
std::shared_ptr<AndroidFullscreenBridge::Backend>& BackendRef() {
    static std::shared_ptr<AndroidFullscreenBridge::Backend> backend;
    return backend;
}
Quillmoor::Platform::ConnectionBag& Handlers() {
    static Quillmoor::Platform::ConnectionBag bag;
    return bag;
}
}  // namespace

bool AndroidFullscreenService::initialized_ = false;
bool AndroidFullscreenService::nativeReady_ = false;
bool AndroidFullscreenService::handlersRegistered_ = false;

void AndroidFullscreenBridge::SetBackend(std::shared_ptr<Backend> backend) { BackendRef() = std::move(backend); }

bool AndroidFullscreenBridge::Initialize() {
    try {
        auto& b = BackendRef();
        if (!b || !b->HasActivity()) return false;
        b->CallStatic("initialize");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A failed call is ignored; the next focus event makes another attempt.
void AndroidFullscreenBridge::ApplyImmersiveFullscreen() {
    try {
        if (auto& b = BackendRef()) b->CallStatic("applyImmersiveFullscreen");
    } catch (const std::exception&) {
    }
}

void AndroidFullscreenBridge::Dispose() {
    try {
        if (auto& b = BackendRef()) b->CallStatic("dispose");
    } catch (const std::exception&) {
    }
}

void AndroidFullscreenService::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    if (!handlersRegistered_) {
        handlersRegistered_ = true;
        using Quillmoor::AppLifeCycle::App;
        Handlers() += App::Focus().Subscribe([] { OnFocus(); });
        Handlers() += App::Quitting().Subscribe([] { OnQuitting(); });
    }
    // May well be false this early, for example before an activity exists. Apply then tries once
    // more at once, and again on each focus event until it succeeds.
    nativeReady_ = AndroidFullscreenBridge::Initialize();
    Apply();
}

void AndroidFullscreenService::Apply() {
    // The device's own full-screen switch (a recorded no-op on desktop).
    Quillmoor::Platform::Device::Current().SetImmersiveMode(true);
    // The device switch above has already run, so returning here skips only the native call.
    if (!nativeReady_) {
        nativeReady_ = AndroidFullscreenBridge::Initialize();
        if (!nativeReady_) return;
    }
    AndroidFullscreenBridge::ApplyImmersiveFullscreen();
}

void AndroidFullscreenService::OnFocus() { Apply(); }

void AndroidFullscreenService::OnQuitting() {
    // Handlers go first: a later focus event would otherwise reach Apply and initialize the bridge
    // again after Dispose.
    Handlers().DisconnectAll();
    handlersRegistered_ = false;
    AndroidFullscreenBridge::Dispose();
    initialized_ = false;
    nativeReady_ = false;
}

// Unlike OnQuitting, this drops the backend itself and does not call its dispose.
void AndroidFullscreenService::ResetForTests() {
    Handlers().DisconnectAll();
    handlersRegistered_ = false;
    initialized_ = false;
    nativeReady_ = false;
    BackendRef().reset();
}

}  // namespace Tolme::Platform::Android
