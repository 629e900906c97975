#pragma once
// What the app core tells the game-server hub before the hub itself exists: the launch mode.
// The hub subscribes to LaunchModeChanged when it is created (an Offline mode drops a connect
// under way).

#include "core/app/game_mode.h"
#include "platform/util/event.h"

namespace Quillmoor::Server {

class NakamaLaunchMode {
public:
    static Platform::Event<HomeDesign::Controllers::GameMode>& LaunchModeChanged() {
        static Platform::Event<HomeDesign::Controllers::GameMode> ev;
        return ev;
    }
    static void NotifyLaunchModeChanged(HomeDesign::Controllers::GameMode mode) { LaunchModeChanged().Raise(mode); }
};

}  // namespace Quillmoor::Server
