#pragma once
// The home scene "MainMenu": until the home game's meta controller exists, its builder does the
// least of that controller's start: it opens the home UI hub through the window module, feeds it
// the player's data, shows the home screen and loads the starting stage's room ("Level_1"). A room
// that is missing or unreadable leaves the hub up over an empty room and logs why.
//   RegisterHomeScene(tree, openWindow, startingStage) - the hub's prototype and the scene;
//       openWindow names a hub window to open over the home screen (--open-window); devLevel,
//       when given, is the loaded profile's last won level for the run (--dev-profile level=N),
//       so windows that depend on progress can be looked at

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
    bool hubOpened() const { return _hubOpened; }

protected:
    void Start() override;
    void Update() override;

private:
    bool _hubOpened = false;
    bool _stageRequested = false;
};

void RegisterHomeScene(Platform::SceneTree& tree, std::string openWindow = {},
                       std::string startingStage = std::string(kStartingStageScene),
                       std::optional<int> devLevel = std::nullopt);
// Opens the hub window `type` the developer asked for; false for a name the hub does not know.
bool OpenHubWindowByType(std::string_view type);

}  // namespace Quillmoor::Main
