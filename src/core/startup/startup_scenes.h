#pragma once
// The start-up scenes in build order: "Splash", "Preload", "LoadingScene", "MainMenu" (empty until
// the home game fills it), "IntroVideo" (a video scene, as the story videos are); and the prototypes they instantiate ("Ui/Windows/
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
    // A video scene: a black backdrop, the player's picture over it, and the player with the clip of
    // the record "Video/<scene name>" (none when the record is missing).
    static void RegisterVideoScene(Platform::SceneTree& tree, std::string_view sceneName);
    static void BuildVideoScene(Platform::Scene& scene, std::string_view sceneName);
};

}  // namespace Quillmoor::HomeDesign::Controllers
