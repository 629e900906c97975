#pragma once
// Boot wiring of the desktop game: the start-up scenes' services (the profile's and the game
// server's, from their folders) installed for the core; the persistent per-frame dispatcher; and
// the developer flags --auto-start and --print-scenes.
//   BootGame(engine, options)  - configures data folder and preferences, installs the services,
//                                registers the start-up scenes and starts at "Splash"
//   GameProfileServices        - the profile's start-up services plus the challenge events
//   AutoStarter                - presses the start button when it appears; on a first run skips
//                                the intro video after its first half second and walks the intro to the default name
//   ScenePrinter               - calls back with each scene's name as it becomes active

#include "main/command_line.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "profile/profile_startup_services.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace Quillmoor::HomeDesign::Controllers {
class VideoManager;
}
namespace Quillmoor::HomeDesign::GUI {
class LoadingWindow;
}

namespace Quillmoor::Main {

// The profile's start-up services with the challenge events, which live above the profile.
class GameProfileServices : public Profile::ProfileStartupServices {
public:
    // Then installs the data sender as the profile's cloud bridge.
    void RegisterProfileModule(Core::DI::IContext& context) override;
    void RegisterLiveOps(Core::DI::IContext& context) override;
    // Then sets up the economy's modules and calls onPrepared.
    void PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) override;
    std::function<void(Core::DI::IContext&)> onPrepared;
};

class AutoStarter : public Platform::Component {
public:
    static constexpr double kAutoSkipAfterSeconds = 0.5;
    int startPresses() const { return _startPresses; }

protected:
    void Update() override;

private:
    // A whole-tree lookup made again only once the tree has changed since the last one.
    template <typename T>
    struct Lookup {
        Platform::Ref<T> found;
        std::uint64_t version = 0;
        T* Get();
    };
    int _startPresses = 0;
    bool _selectorPressed = false;
    Lookup<HomeDesign::Controllers::VideoManager> _videos;
    Lookup<HomeDesign::GUI::LoadingWindow> _window;
};

class ScenePrinter : public Platform::Component {
public:
    std::function<void(const std::string&)> onActive;
    void Watch();

private:
    Platform::ScopedConnection _connection;
};

// Ticks the legacy network dispatchers once per frame.
class EventDispatcherHost : public Platform::Component {
protected:
    void Update() override;
};

// Where --print-scenes writes; std::cout unless a test swaps it.
void SetSceneOutput(std::ostream* out);
// Opens the credential store, applies --server and makes the game-server hub at the first launch
// mode the app stores (its start-up connect then runs on its own).
void WireGameServer(const CommandLineOptions& options);
void BootGame(Platform::Engine& engine, const CommandLineOptions& options);

}  // namespace Quillmoor::Main
