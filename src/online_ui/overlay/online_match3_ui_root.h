#pragma once
// The online screens' part of the online root: an "OnlineMatch3Ui" child holding the UI
// controller and its six bare panels ("LobbyPanel", "MatchmakingPanel", "MatchFoundPanel",
// "InGamePanel", "MatchEndPanel", "ErrorPanel") of plain labels and buttons, and the countdown
// screen. OnlineMatch3Root's Extension() calls Build for each root.

#include "platform/scene/scene_object.h"

namespace Quillmoor::OnlineUi {

class OnlineMatch3UiController;

struct OnlineMatch3UiRoot {
    static constexpr const char* ObjectName = "OnlineMatch3Ui";
    static OnlineMatch3UiController& Build(Platform::SceneObject& root);
    // The controller and its panels on `object` (the home screen's online menu builds its own).
    static OnlineMatch3UiController& AddWithPanels(Platform::SceneObject& object);
};

}  // namespace Quillmoor::OnlineUi
