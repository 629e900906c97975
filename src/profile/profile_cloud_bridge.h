#pragma once
// What the profile module needs of the game-server side: the cloud step of the first load, the
// cloud push after a save, and the coin sync and deferred upload that follow the first load.
// The game-server connection fills it in; until then NoCloudProfileBridge answers "no cloud
// profile" at once and keeps the cloud gate closed.

#include "profile/save_policy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::Profile {

class PlayerProfileV3;
class ProfileModule;

class IProfileCloudBridge {
public:
    using ProfilePtr = std::shared_ptr<PlayerProfileV3>;
    virtual ~IProfileCloudBridge() = default;

    // The data sender's link back to the module.
    virtual void AttachProfileModule(ProfileModule* module) = 0;
    // Reads and merges the cloud copy; calls `done` exactly once (also after its own errors) with
    // the cloud profile to apply, or nullptr to keep the local one. May call back later.
    virtual void SyncProfileFromNakamaAfterLocalLoad(ProfileModule& module, ProfilePtr local,
                                                     std::function<void(ProfilePtr)> done) = 0;
    // The cloud push after a save that asked for it.
    virtual void SaveProfile(ProfileModule& module) = 0;

    // The cloud gate (not the offline launch mode, and a configured server).
    virtual bool ShouldAttemptNakamaCloud() = 0;
    // The economy's coin sync against the server; `done` once, with false on failure.
    virtual void SyncWalletFromServerAsync(std::optional<std::uint32_t> coinBaseline,
                                           std::function<void(bool)> done) = 0;
    // The upload the cloud step left for after the coin sync.
    virtual bool PendingLoginCloudPush() = 0;
    virtual void ClearPendingLoginCloudPush() = 0;
    virtual void PushCloudForCoordinatorAsync(ProfileModule& module, std::function<void(bool)> done) = 0;
    // After a deferred upload: record the profile's amounts as last seen in the cloud and clear
    // the needs-cloud-sync mark.
    virtual void OnDeferredCloudPushDone(PlayerProfileV3& profile) = 0;
    virtual void MarkNeedsCloudSync() = 0;

    // Where the game stands towards the server, for the wallet's save rule.
    virtual WalletSaveContext WalletContext() { return {}; }
    // The server side's stamps (the install source), put on the profile before each save's bytes.
    virtual void StampBeforeSave(PlayerProfileV3&) {}
    // Asks the server side for a cloud sync now.
    virtual void RequestSync(const std::string&) {}
};

class NoCloudProfileBridge : public IProfileCloudBridge {
public:
    void AttachProfileModule(ProfileModule*) override {}
    void SyncProfileFromNakamaAfterLocalLoad(ProfileModule&, ProfilePtr, std::function<void(ProfilePtr)> done) override {
        done(nullptr);
    }
    void SaveProfile(ProfileModule&) override {}
    bool ShouldAttemptNakamaCloud() override { return false; }
    void SyncWalletFromServerAsync(std::optional<std::uint32_t>, std::function<void(bool)> done) override { done(false); }
    bool PendingLoginCloudPush() override { return false; }
    void ClearPendingLoginCloudPush() override {}
    void PushCloudForCoordinatorAsync(ProfileModule&, std::function<void(bool)> done) override { done(false); }
    void OnDeferredCloudPushDone(PlayerProfileV3&) override {}
    void MarkNeedsCloudSync() override {}
};

}  // namespace Quillmoor::Profile
