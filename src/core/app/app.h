#pragma once
// App: the first module of the app context. It turns the platform's application events into static
// events any subsystem can subscribe to, holds the launch mode with that mode's settings record,
// and names the device id and the profile file paths.

#include <map>
#include <optional>
#include <string>

#include "core/app/app_settings.h"
#include "core/app/game_mode.h"
#include "core/di/context.h"
#include "core/di/module.h"
#include "platform/util/event.h"

namespace Quillmoor::AppLifeCycle {

using HomeDesign::Controllers::AppSettings;
using HomeDesign::Controllers::GameMode;

class App : public Core::DI::Module, public Core::DI::ILoadable {
public:
    App();
    ~App() override;

    // Raised when the first App is constructed, and for the platform's application events.
    static Platform::Event<>& AppInit();
    static Platform::Event<>& LowMemory();
    static Platform::Event<>& Focus();
    static Platform::Event<>& UnFocus();
    static Platform::Event<>& Quitting();

    static App* Instance() { return instance_; }
    static GameMode CurrentLaunchMode() { return currentLaunchMode_; }
    // Before any module exists: records the mode and tells the game-server hub.
    static void SetBootstrapLaunchMode(GameMode mode);

    std::string ToString() const override { return "App"; }
    void OnRegister(Core::DI::IContext& context) override;
    void Load(std::function<void(Core::DI::IModule&)> onLoaded) override;
    void SetMode(GameMode mode);

    // The settings record of the current mode; empty until SetMode finds one.
    const std::optional<AppSettings>& Settings() const { return settings_; }
    const std::map<GameMode, AppSettings>& AllSettings() const { return settingsByMode_; }

    static std::string DeviceUid();
    static std::string ProfilePath();
    static std::string ProfilePathTemp();
    static std::string ProfilePathBackup();
    static std::string ProfilePathBackup2();

    // Re-subscribes the platform events to the running engine (done on first use, and again when
    // the engine changes); tests call it after making a new engine.
    static void BindPlatformEvents();
    // The reset point of the app's statics (tests).
    static void ResetStatics();

private:
    static App* instance_;
    static GameMode currentLaunchMode_;

    bool isLoaded_ = false;
    Core::DI::IContext* context_ = nullptr;
    std::optional<AppSettings> settings_;
    std::map<GameMode, AppSettings> settingsByMode_;
};

}  // namespace Quillmoor::AppLifeCycle
