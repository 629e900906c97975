#pragma once
// OnlineMatch3NavigationHelper: what an offline level start asks of the online mode: the online
// screens' work is abandoned and the overlay closed (its match socket too) before the hub prepares
// for offline play. Without an overlay host only the online presentation is left.

#include <functional>

#include "platform/scene/ref.h"
#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class GameUiManager;

struct OnlineMatch3NavigationHelper {
    // Leaves any online session, then lets the hub prepare for offline play and runs `then`.
    static void AbandonSessionForOfflinePlayAsync(GameUiManager& hub, std::function<void()> then);

private:
    static Platform::Task<void> AbandonCore(Platform::Ref<GameUiManager> hub, std::function<void()> then);
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
