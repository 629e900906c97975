/*
 * Covers the screen with an input-blocking canvas while a native purchase is under way. Show
 * builds the cover, switches off navigation events and returns a Lease; disposing the Lease
 * dismisses the cover, and OnDisable restores the saved navigation state. _current allows one
 * cover at a time, and WaitUntilRenderedAsync lets a caller hold back until the cover has been
 * drawn.
 */
#include "economy/purchase_input_overlay.h"

#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <stdexcept>

namespace Quillmoor::Payment {

using namespace Platform;
using namespace Platform::UI;

// The old cover is dismissed before the new one is taken over, and the source is emptied so that
// only one Lease dismisses it. Without the self check, assigning a Lease to itself would dismiss
// its own cover.
PurchaseInputOverlay::Lease& PurchaseInputOverlay::Lease::operator=(Lease&& o) noexcept {
    if (this != &o) {
        Dispose();
        _overlay = o._overlay;
        o._overlay = {};
    }
    return *this;
}

// Clearing the reference makes a second call do nothing.
void PurchaseInputOverlay::Lease::Dispose() {
    if (auto* overlay = _overlay.Get()) overlay->Dismiss();
    _overlay = {};
}

PurchaseInputOverlay::Lease PurchaseInputOverlay::Show() {
    if (_current.Get()) throw std::logic_error("A native purchase overlay is already active.");
    // Built in the scene that outlives scene changes, so a load under the market's screen keeps it.
    SceneObject& backdrop = SceneTree::Require().PersistentScene().CreateObject(BackdropName);
    EnsureRectTransform(backdrop);
    auto& canvas = backdrop.AddComponent<Canvas>();
    canvas.SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas.SetSortingOrder(SortingOrder);
    backdrop.AddComponent<GraphicRaycaster>();

    RectTransform& blockerRt = EnsureRectTransform(backdrop.CreateChild(BlockerName));
    // Anchors from 0 to 1 with zero offsets stretch the blocker over its whole parent at any size.
    blockerRt.SetAnchors({0, 0}, {1, 1});
    blockerRt.SetOffsetMin({0, 0});
    blockerRt.SetOffsetMax({0, 0});
    auto& blocker = blockerRt.sceneObject().AddComponent<UI::Image>();
    blocker.SetColor({0, 0, 0, BlockerAlpha});
    blocker.raycastTarget = true;

    auto& overlay = backdrop.AddComponent<PurchaseInputOverlay>();
    _current = &overlay;
    overlay.CaptureNavigation();
    overlay.WaitForBackdropRender();
    return Lease(Ref<PurchaseInputOverlay>(overlay));
}

Task<bool> PurchaseInputOverlay::WaitUntilRenderedAsync() {
    PurchaseInputOverlay* current = _current.Get();
    if (!current) return Task<bool>::FromResult(true);
    return current->_rendered->GetTask();
}

void PurchaseInputOverlay::Dismiss() {
    SceneObject& object = sceneObject();
    object.SetActive(false);
    Platform::Destroy(object);
}

void PurchaseInputOverlay::CaptureNavigation() {
    EventSystem* events = EventSystem::current();
    _eventSystem = events;
    if (!events) return;
    _previousSelection = events->currentSelectedGameObject();
    _previousNavigation = events->sendNavigationEvents;
    events->SetSelectedGameObject(nullptr);
    events->sendNavigationEvents = false;
}

void PurchaseInputOverlay::WaitForBackdropRender() {
    // This copy is captured below instead of the overlay itself, so the callbacks can still finish
    // the task after the overlay is destroyed.
    auto rendered = _rendered;
    FrameScheduler* scheduler = FrameScheduler::Current();
    if (!scheduler) {
        rendered->TrySetResult(true);
        return;
    }
    // The frame's picture is made after its end-of-frame step: the next frame has it on screen.
    scheduler->AtEndOfFrame([rendered] {
        FrameScheduler* s = FrameScheduler::Current();
        if (!s) {
            rendered->TrySetResult(true);
            return;
        }
        // If this step runs in frame 100, the task completes in frame 101.
        s->AtFrame(s->FrameCount() + 1, [rendered] { rendered->TrySetResult(true); });
    });
}

void PurchaseInputOverlay::OnDisable() {
    if (_current.Get() != this) return;
    _current.Reset();
    // Releases a waiter when the cover closes before it was drawn; a task already completed keeps
    // its result.
    _rendered->TrySetResult(true);
    _blockThroughFrame = Time::frameCount() + 1;
    if (EventSystem* events = _eventSystem.Get()) {
        events->sendNavigationEvents = _previousNavigation;
        // The former selection may have gone or been hidden meanwhile and is then not selected
        // again.
        SceneObject* previous = _previousSelection.Get();
        if (previous && previous->activeInHierarchy()) events->SetSelectedGameObject(previous);
    }
}

}  // namespace Quillmoor::Payment
