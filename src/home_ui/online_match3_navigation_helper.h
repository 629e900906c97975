#pragma once
// OnlineMatch3NavigationHelper: what an offline level start asks of the online mode. Until the
// online mode is wired to the home screen there is no session to leave: the call prepares the
// hub for offline play and completes at once.

#include <functional>

namespace Quillmoor::HomeDesign::Ui_Menus {

class GameUiManager;

struct OnlineMatch3NavigationHelper {
    // Leaves any online session, then lets the hub prepare for offline play and runs `then`.
    static void AbandonSessionForOfflinePlayAsync(GameUiManager& hub, std::function<void()> then);
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
