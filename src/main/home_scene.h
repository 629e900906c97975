#pragma once
// The home scene "MainMenu": it holds the home game's meta controller, which opens the home UI
// hub, loads the stage to play and enters it. Here the executable fills the controller's hooks
// (the hub window, the social actions, the home screen's part of a level) and applies the
// developer's choices of the run before the controller starts.
//   RegisterHomeScene(tree, openWindow, startingStage, devLevel) - the hub's prototype and the
//       scene; openWindow names a hub window to open once the stage is entered (--open-window);
//       startingStage, when not the default room, is the room the run enters (--room); devLevel
//       is the loaded profile's last won level for the run (--dev-profile level=N)

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/scene_tree.h"

namespace Quillmoor::Main {

inline constexpr std::string_view kStartingStageScene = "Level_1";

class HomeSceneBoot : public Platform::Component {
public:
    std::string openWindow;
    std::string startingStage{kStartingStageScene};
    std::optional<int> devLevel;

protected:
    // Before the meta controller starts: the developer's profile changes of the run.
    void Awake() override;
    void Update() override;
};

void RegisterHomeScene(Platform::SceneTree& tree, std::string openWindow = {},
                       std::string startingStage = std::string(kStartingStageScene),
                       std::optional<int> devLevel = std::nullopt);
// The meta controller's hooks that only the executable can fill.
void InstallMetaHooks();
// Opens the hub window `type` the developer asked for; false for a name the hub does not know.
bool OpenHubWindowByType(std::string_view type);

}  // namespace Quillmoor::Main
