/*
 * Tracks an update check through flags alone, with no request of its own. Unless AnnounceRelease
 * was called earlier, BeginCheck finishes immediately.
 */
#include "server/app_update.h"

#include "platform/scene/scene_object.h"

namespace Quillmoor::Server {

void AppUpdate::BeginCheck() {
    if (_running) return;
    _isFinished = false;
    _isBlockingForceUpdate = false;
    _hasVisiblePopup = false;
    _popupAllowed = false;
    Platform::DontDestroyOnLoad(sceneObject());
    _running = true;
    // Without an update service there is nothing to wait for.
    if (!_answerScripted) FinishCheck();
}

void AppUpdate::FinishCheck() {
    _running = false;
    _isFinished = true;
    _isBlockingForceUpdate = false;
    _hasVisiblePopup = false;
    _pending = false;
}

void AppUpdate::AnnounceRelease(bool forced) {
    _answerScripted = true;
    _running = false;
    _pending = true;
    _isBlockingForceUpdate = forced;
    // A popup needs both a release and permission; this line and AllowPopupDisplay cover either
    // order of arrival.
    if (_popupAllowed) _hasVisiblePopup = true;
}

// Lifts the block and marks the check finished, but leaves _pending and the popup flag alone.
void AppUpdate::ClearForcedUpdate() {
    _isBlockingForceUpdate = false;
    _isFinished = true;
}

void AppUpdate::AllowPopupDisplay() {
    _popupAllowed = true;
    if (_pending) _hasVisiblePopup = true;
}

}  // namespace Quillmoor::Server
