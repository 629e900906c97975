#pragma once
// The start-up scenes in build order: "Splash", "Preload", "LoadingScene", "MainMenu" (empty until
// the home game fills it), "IntroVideo"; and the prototypes they instantiate ("Ui/Windows/
// LoadingWindow", "Ui/Windows/LoadingScreen", "VideoManager").

#include "core/app/game_mode.h"
#include "platform/scene/scene_tree.h"
#include "platform/video/video_player.h"

#include <functional>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

struct StartupSceneOptions {
    GameMode gameMode = GameMode::Offline;
    // Adds the app-update check (the game-server subsystem's component) to the splash scene.
    std::function<void(Platform::Scene& splash)> decorateSplash;
    // Adds the game-server subsystem's parts of the preload scene (its update prompt).
    std::function<void(Platform::Scene& preload)> decoratePreload;
};

class StartupScenes {
public:
    static constexpr std::string_view Splash = "Splash";
    static constexpr std::string_view Preload = "Preload";
    static constexpr std::string_view Loading = "LoadingScene";
    static constexpr std::string_view MainMenu = "MainMenu";
    static constexpr std::string_view IntroVideo = "IntroVideo";

    static void Register(Platform::SceneTree& tree, StartupSceneOptions options);
    static void RegisterPrototypes(Platform::SceneTree& tree);
    // The clip of a video record ("Video/SplashVideo": posterImage, duration seconds).
    static Platform::VideoClip LoadClip(std::string_view record);
};

}  // namespace Quillmoor::HomeDesign::Controllers
