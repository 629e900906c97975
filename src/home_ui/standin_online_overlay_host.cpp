/*
 * Runs the opening and closing of the online overlay as coroutines that the host may not outlive,
 * so both hold it by Ref and test it after waiting. An open waits out a running close, then lets
 * the backend get ready before it creates the overlay. A close cleans up, destroys the root,
 * resets the host and raises the closed event.
 */
#include "home_ui/standin_online_overlay_host.h"

#include "platform/util/diag.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
constexpr std::string_view kOverlayStandInLog = "OnlineMatch3";
}

void OnlineMatch3OverlayHost::CloseOverlay() {
    Task<void> close = CloseOverlayAsync();
    // Nobody awaits this close, so a failure would go unnoticed unless logged here.
    close.OnCompleted([close] {
        if (close.Status() != TaskStatus::Faulted) return;
        try {
            std::rethrow_exception(close.Exception());
        } catch (const std::exception& e) {
            Diag::Error(kOverlayStandInLog, std::string("[OnlineMatch3] Overlay close failed: ") + e.what());
        } catch (...) {
            Diag::Error(kOverlayStandInLog, "[OnlineMatch3] Overlay close failed.");
        }
    });
}

Task<bool> OnlineMatch3OverlayHost::OpenCore(Ref<OnlineMatch3OverlayHost> self) {
    if (self->_closing) {
        Task<void> close = self->_closeTask;
        try {
            co_await close;
        } catch (...) {
            // The close logged its own failure; the open goes on with a fresh root.
        }
        if (!self) co_return false;
    }
    if (self->_instance) co_return true;
    // Noted before the wait: a different number afterwards means navigation has moved on, and this
    // open gives up.
    const int generation = self->_navigationGeneration;
    auto& backend = Backend();
    if (!backend.ensureReady || !backend.open) co_return false;
    const bool ready = co_await backend.ensureReady();
    if (!ready || !self || self->_navigationGeneration != generation) co_return false;
    // Another open may have finished during the wait; its overlay is kept.
    if (self->_instance) co_return true;
    co_return backend.open(*self);
}

Task<void> OnlineMatch3OverlayHost::CloseCore(Ref<OnlineMatch3OverlayHost> self) {
    Ref<SceneObject> root = self->_instance;
    std::exception_ptr failure;
    try {
        if (auto& cleanUp = Backend().cleanUp) co_await cleanUp(*self);
    } catch (...) {
        // Held back until the end, so a failed clean-up still destroys the root and clears the
        // closing flag.
        failure = std::current_exception();
    }
    const bool hadRoot = static_cast<bool>(root);
    if (auto* live = root.Get()) {
        live->SetActive(false);
        Destroy(*live);
    }
    if (self) {
        self->_instance = nullptr;
        self->_controller = nullptr;
        self->_closing = false;
    }
    // Raised after the reset, so a listener finds the host ready to open again.
    if (hadRoot) OverlayClosed().Raise();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
