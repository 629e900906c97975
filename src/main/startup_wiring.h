#pragma once
// Boot wiring of the desktop game: the start-up scenes' services bound to the real profile,
// wallet, challenge events and the game-server stand-ins; the persistent per-frame dispatcher; and
// the developer flags --auto-start and --print-scenes.
//   BootGame(engine, options)  - configures data folder and preferences, installs the services,
//                                registers the start-up scenes and starts at "Splash"
//   GameProfileServices        - the profile side of start-up (profile preparation for a run)
//   GameServerServices         - the game-server gates (stand-ins that fail open)
//   AutoStarter                - presses the start button when it appears; on a first run skips
//                                the intro video and walks the intro to the default name
//   ScenePrinter               - calls back with each scene's name as it becomes active

#include "core/startup/startup_services.h"
#include "main/command_line.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"

#include <functional>
#include <ostream>
#include <string>

namespace Quillmoor::Main {

class GameProfileServices : public HomeDesign::Controllers::StartupProfileServices {
public:
    void RegisterProfileModule(Core::DI::IContext& context) override;
    void LoadProfile(Core::DI::IContext& context, std::function<void()> onLoaded) override;
    void PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) override;
    bool HasProfile(Core::DI::IContext& context) const override;
    std::string AbGroup(Core::DI::IContext& context) const override;
    std::string ProfileId(Core::DI::IContext& context) const override;
    std::optional<std::array<bool, 2>> SoundSettings(Core::DI::IContext& context) const override;
    void EnsureVersionVariable(Core::DI::IContext& context, const std::string& appVersion) override;
    void RegisterLiveOps(Core::DI::IContext& context) override;
    bool IsInIntro(Core::DI::IContext& context) const override;
    std::string GetString(Core::DI::IContext& context, const std::string& key) const override;
    void SetString(Core::DI::IContext& context, const std::string& key, const std::string& value) override;
    void RemoveString(Core::DI::IContext& context, const std::string& key) override;
    void SetTutorialStepStarted(Core::DI::IContext& context, int step) override;
    void SetTutorialStepFinished(Core::DI::IContext& context, int step) override;
    void CheckForNull(Core::DI::IContext& context) override;
    void Save(Core::DI::IContext& context, bool pushCloudIfOnline) override;

    // The market this build sells through (the desktop build has no market of its own).
    static std::string ActiveMarketName() { return "Myket"; }
};

class GameServerServices : public HomeDesign::Controllers::StartupServerServices {
public:
    bool IsForceUpdateBlockingGameplay() const override;
    void AccessEnsureResolvedForStartup() override;
    bool AccessIsCheckComplete() const override;
    bool AccessIsBlockingGameplay() const override;
    void AccessPresentBlockingUiOnce() override;
    void AccessShowBlockingUiIfNeeded() override;
    void MessagesEnsureResolvedForStartup() override;
    bool MessagesIsCheckComplete() const override;
    bool MessagesIsBlockingGameplay() const override;
    bool MessagesIsAwaitingDismiss() const override;
    void MessagesPresentBlockingUiOnce() override;
    void MessagesShowBlockingUiIfNeeded() override;
    void MessagesPresentNonBlockingIfNeeded() override;
    void MarkStartup(const std::string& stage) override;
};

class AutoStarter : public Platform::Component {
public:
    int startPresses() const { return _startPresses; }

protected:
    void Update() override;

private:
    int _startPresses = 0;
    bool _selectorPressed = false;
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
void BootGame(Platform::Engine& engine, const CommandLineOptions& options);

}  // namespace Quillmoor::Main
