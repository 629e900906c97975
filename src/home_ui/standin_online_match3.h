#pragma once
// The two calls of the online mode the home hub makes; the online folders sit above and fill
// them at boot:
//   OnlineMatch3SceneLoader        - enters the online mode through the overlay host; without
//                                    an installed entry (no overlay host yet) it answers false
//   OnlineMatch3PresentationExit   - leaves the online board's presentation (the online
//                                    gameplay presentation's Exit, installed in ExitHandler)

#include <functional>

#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class OnlineMatch3SceneLoader {
public:
    static Platform::Task<bool> TryGoToMultiplayerSceneAsync() {
        if (auto& entry = Entry()) return entry();
        return Platform::Task<bool>::FromResult(false);
    }
    static std::function<Platform::Task<bool>()>& Entry() {
        static std::function<Platform::Task<bool>()> entry;
        return entry;
    }
};

class OnlineMatch3PresentationExit {
public:
    static void Exit() {
        ++ExitCount();
        if (auto& exit = ExitHandler()) exit();
    }
    static std::function<void()>& ExitHandler() {
        static std::function<void()> handler;
        return handler;
    }
    static int& ExitCount() {
        static int count = 0;
        return count;
    }
    static void ResetForTests() {
        ExitHandler() = nullptr;
        ExitCount() = 0;
        OnlineMatch3SceneLoader::Entry() = nullptr;
    }
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
