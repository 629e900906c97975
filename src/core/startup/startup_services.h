#pragma once
// What the start-up scenes need from subsystems that build on the app core (the player profile, the
// wallet, the challenge events, the game-server gates, telemetry). The core cannot see those
// folders, so the executable installs an implementation at boot; the defaults fail open and keep
// no profile, which is enough for the scenes to run on their own (tests).

#include "core/di/context.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::HomeDesign::Controllers {

// The profile side of start-up.
class StartupProfileServices {
public:
    virtual ~StartupProfileServices() = default;

    // Registers the profile module (second module of the app context).
    virtual void RegisterProfileModule(Core::DI::IContext& context) { (void)context; }
    // Loads the profile once; onLoaded runs on the main thread, at once or later.
    virtual void LoadProfile(Core::DI::IContext& context, std::function<void()> onLoaded) {
        (void)context;
        if (onLoaded) onLoaded();
    }
    // Creates a missing profile and prepares it for this run (first-run grants, counters, markers).
    virtual void PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) {
        (void)context;
        (void)realtimeSinceStartup;
    }
    virtual bool HasProfile(Core::DI::IContext& context) const {
        (void)context;
        return false;
    }
    virtual std::string AbGroup(Core::DI::IContext& context) const {
        (void)context;
        return {};
    }
    virtual std::string ProfileId(Core::DI::IContext& context) const {
        (void)context;
        return {};
    }
    // {IsMusicOn, IsSfxOn} of the loaded profile.
    virtual std::optional<std::array<bool, 2>> SoundSettings(Core::DI::IContext& context) const {
        (void)context;
        return std::nullopt;
    }
    // The string variable "version" = appVersion, when absent.
    virtual void EnsureVersionVariable(Core::DI::IContext& context, const std::string& appVersion) {
        (void)context;
        (void)appVersion;
    }
    // Registers the challenge module and reconciles built-in and saved challenge events.
    virtual void RegisterLiveOps(Core::DI::IContext& context) { (void)context; }

    // First-run intro: TutorialStepFinished < 0.
    virtual bool IsInIntro(Core::DI::IContext& context) const {
        (void)context;
        return false;
    }
    virtual std::string GetString(Core::DI::IContext& context, const std::string& key) const {
        (void)context;
        (void)key;
        return {};
    }
    virtual void SetString(Core::DI::IContext& context, const std::string& key, const std::string& value) {
        (void)context;
        (void)key;
        (void)value;
    }
    virtual void RemoveString(Core::DI::IContext& context, const std::string& key) {
        (void)context;
        (void)key;
    }
    virtual void SetTutorialStepStarted(Core::DI::IContext& context, int step) {
        (void)context;
        (void)step;
    }
    virtual void SetTutorialStepFinished(Core::DI::IContext& context, int step) {
        (void)context;
        (void)step;
    }
    // The profile's own repair of missing sub-records.
    virtual void CheckForNull(Core::DI::IContext& context) { (void)context; }
    virtual void Save(Core::DI::IContext& context, bool pushCloudIfOnline) {
        (void)context;
        (void)pushCloudIfOnline;
    }
};

// The game-server side: update check, account access, server messages, the hub, telemetry.
class StartupServerServices {
public:
    virtual ~StartupServerServices() = default;

    virtual bool IsForceUpdateBlockingGameplay() const { return false; }

    virtual void AccessEnsureResolvedForStartup() {}
    virtual bool AccessIsCheckComplete() const { return true; }
    virtual bool AccessIsBlockingGameplay() const { return false; }
    virtual void AccessPresentBlockingUiOnce() {}
    virtual void AccessShowBlockingUiIfNeeded() {}

    virtual void MessagesEnsureResolvedForStartup() {}
    virtual bool MessagesIsCheckComplete() const { return true; }
    virtual bool MessagesIsBlockingGameplay() const { return false; }
    virtual bool MessagesIsAwaitingDismiss() const { return false; }
    virtual void MessagesPresentBlockingUiOnce() {}
    virtual void MessagesShowBlockingUiIfNeeded() {}
    virtual void MessagesPresentNonBlockingIfNeeded() {}

    // The hub exists, is connected and the cloud policy allows server use.
    virtual bool CanChooseNameOnServer() const { return false; }
    // Sends the name without waiting; failures are swallowed.
    virtual void SendDisplayName(const std::string& name) { (void)name; }

    virtual std::string AdvertisingId() const { return {}; }
    virtual void MarkStartup(const std::string& stage) { (void)stage; }
};

class StartupServices {
public:
    static StartupProfileServices& Profile();
    static StartupServerServices& Server();
    static void Install(std::shared_ptr<StartupProfileServices> profile, std::shared_ptr<StartupServerServices> server);
    // Tests: back to the defaults.
    static void ResetForTests();
};

}  // namespace Quillmoor::HomeDesign::Controllers
