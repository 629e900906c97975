#pragma once
// The dimmed full-screen touch blocker shown while the market's own payment screen is over the
// game. Show() builds it ("NativePurchaseBackdrop" over every canvas, surviving scene changes)
// and hands out a lease that removes it. BlocksGameInput() stays true while it is up and through
// the frame after it went, so the tap that closed the market's screen reaches nothing below; it
// is answered from this header (the overlay's state and the engine's frame number), so code that
// must not link the economy can still ask it through a hook.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/time/time.h"

#include <cstdint>
#include <memory>

namespace Quillmoor::Platform {
class SceneObject;
namespace UI {
class EventSystem;
}
}  // namespace Quillmoor::Platform

namespace Quillmoor::Payment {

class PurchaseInputOverlay : public Platform::Component {
public:
    static constexpr const char* BackdropName = "NativePurchaseBackdrop";
    static constexpr const char* BlockerName = "TouchBlocker";
    static constexpr int SortingOrder = 32767;
    static constexpr float BlockerAlpha = 0.3f;

    class Lease {
    public:
        Lease() = default;
        explicit Lease(Platform::Ref<PurchaseInputOverlay> overlay) : _overlay(overlay) {}
        Lease(Lease&& o) noexcept : _overlay(o._overlay) { o._overlay = {}; }
        Lease& operator=(Lease&& o) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { Dispose(); }
        // Removes the overlay when it still exists; a second call does nothing.
        void Dispose();

    private:
        Platform::Ref<PurchaseInputOverlay> _overlay;
    };

    // Throws std::logic_error "A native purchase overlay is already active." when one is shown.
    static Lease Show();
    // Completes once the overlay has been drawn for a frame, or when it went; at once with none.
    static Platform::Task<bool> WaitUntilRenderedAsync();
    static bool BlocksGameInput() {
        return _forced || _current.Get() != nullptr || Platform::Time::frameCount() <= _blockThroughFrame;
    }
    static PurchaseInputOverlay* Current() { return _current.Get(); }

    // A block without an overlay, for tests and tools that need the game's input held.
    static void SetBlocksGameInput(bool blocks) { _forced = blocks; }
    // Part of the economy's reset point (an overlay still up stays, but is no longer current).
    static void ResetStatics() {
        _current.Reset();
        _blockThroughFrame = -1;
        _forced = false;
    }

    void Dismiss();

protected:
    void OnDisable() override;

private:
    void CaptureNavigation();
    void WaitForBackdropRender();

    // A handle, so an overlay destroyed with its engine is never reached.
    static inline Platform::Ref<PurchaseInputOverlay> _current;
    static inline std::int64_t _blockThroughFrame = -1;
    static inline bool _forced = false;

    Platform::Ref<Platform::UI::EventSystem> _eventSystem;
    Platform::Ref<Platform::SceneObject> _previousSelection;
    bool _previousNavigation = true;
    std::shared_ptr<Platform::TaskCompletionSource<bool>> _rendered = std::make_shared<Platform::TaskCompletionSource<bool>>();
};

}  // namespace Quillmoor::Payment

namespace Quillmoor::Economy {
// The name the game's input code knew it by.
using PurchaseInputOverlay = Payment::PurchaseInputOverlay;
}  // namespace Quillmoor::Economy
