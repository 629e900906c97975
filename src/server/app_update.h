#pragma once
// Stand-in of the app-update check until the game server can answer it: a check that cannot reach
// a server finishes at once with nothing to announce (the game is never held back by it).

#include "core/startup/app_update_check.h"

namespace Quillmoor::Server {

class AppUpdate : public HomeDesign::Controllers::AppUpdateCheck {
public:
    void BeginCheck() override;
    void AllowPopupDisplay() override;
    bool IsCheckRunning() const { return _running; }

    // Tests: a release to announce; forced ones block until ClearForcedUpdate.
    void AnnounceRelease(bool forced);
    void ClearForcedUpdate();
    void FinishCheck();

private:
    bool _running = false;
    bool _popupAllowed = false;
    bool _pending = false;
    bool _answerScripted = false;
};

}  // namespace Quillmoor::Server
