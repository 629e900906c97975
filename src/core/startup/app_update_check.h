#pragma once
// The app-update check as the splash sees it. The game-server subsystem supplies the real check
// (a scene component deriving from this); the splash only drives it through these calls.

#include "platform/scene/component.h"

namespace Quillmoor::HomeDesign::Controllers {

class AppUpdateCheck : public Platform::Component {
public:
    virtual void BeginCheck() = 0;
    virtual void AllowPopupDisplay() = 0;
    bool IsFinished() const { return _isFinished; }
    bool IsBlockingForceUpdate() const { return _isBlockingForceUpdate; }
    bool HasVisiblePopup() const { return _hasVisiblePopup; }

    // An update check in the loaded scenes reports a blocking forced update.
    static bool IsForceUpdateBlockingGameplay();

protected:
    bool _isFinished = false;
    bool _isBlockingForceUpdate = false;
    bool _hasVisiblePopup = false;
};

}  // namespace Quillmoor::HomeDesign::Controllers
