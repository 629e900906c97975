#pragma once
// CloudSyncCoordinator: brings the server's coins, the device's profile and the cloud copy
// together whenever the game comes back online or to the foreground with unsent changes. One run:
// connect, pull the server's coin balance into the wallet, reconcile the other currencies against
// the cloud profile, publish the wallet, push the profile. One run at a time; requests during a
// run are remembered as one rerun. Every failure sets the economy's needs-cloud-sync mark; only a
// complete run whose wallet matches the server's last known balance clears it.
// It lives beside the hub rather than in the profile folder: it drives the hub, the connectivity
// service and the data sender, which build on the profile. Like the connectivity service it is
// one process-wide object (EnsureExists), persisting across scenes; a second one is inert.
// Triggers: connectivity Offline -> Reconnecting, focus gained with the mark set or while
// Reconnecting, the hub's first connect, the meta game's requests. The Offline launch mode and a
// closed cloud gate drop every request. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"
#include "server/cloud/connectivity_service.h"

namespace Quillmoor::Profile {
class ProfileModule;
class PlayerProfileV3;
}  // namespace Quillmoor::Profile

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Nakama {

class NakamaController;

class CloudSyncCoordinator {
public:
    static constexpr const char* ResidualReason = "CloudSync.ResidualDelta";

    CloudSyncCoordinator();
    ~CloudSyncCoordinator();
    CloudSyncCoordinator(const CloudSyncCoordinator&) = delete;
    CloudSyncCoordinator& operator=(const CloudSyncCoordinator&) = delete;

    static CloudSyncCoordinator& EnsureExists();
    static CloudSyncCoordinator* Instance();
    // Ends the owned coordinator (a run under way ends as cancelled).
    static void DestroyInstance();
    bool IsDestroyed() const { return destroyed_; }

    bool IsSyncing() const { return _syncInFlight; }
    // Never waits.
    void RequestSync(const std::string& reason);
    // Raised with the reason whenever a run starts.
    Platform::EventSink<const std::string&> RunStarted() { return runStarted_.Sink(); }
    // Whether the network is reachable; the connectivity service's answer unless replaced.
    std::function<bool()> isNetworkReachable;

    // True when the cloud profile changed the module's profile, which was then saved locally.
    static Platform::Task<bool> ReconcileProfileWalletFromNakamaAsync(NakamaController* hub, Profile::ProfileModule* module,
                                                                      std::shared_ptr<Profile::PlayerProfileV3> snapshot,
                                                                      Platform::CancellationToken token);
    // The data sender's profile module, and its profile's wallet.
    static Profile::ProfileModule* ResolveProfileModule();
    static std::shared_ptr<Economy::Wallet> ResolveWallet();

private:
    struct Life {
        CloudSyncCoordinator* self;
    };
    static Platform::Task<void> RunFrame(std::shared_ptr<Life> life, std::string reason);
    static Platform::Task<void> StepsFrame(std::shared_ptr<Life> life, Platform::CancellationToken token);
    void OnConnectivityChanged(Networking::ConnectivityState state);
    void OnFocusGained();
    bool Reachable() const;

    std::shared_ptr<Life> life_;
    bool destroyed_ = false;
    bool _syncInFlight = false;
    bool _pendingResidualSync = false;
    std::unique_ptr<Platform::CancellationTokenSource> _cts;
    Networking::ConnectivityState _lastConnectivity = Networking::ConnectivityState::Offline;
    Platform::Event<const std::string&> runStarted_;
    Platform::ConnectionBag hooks_;
};

}  // namespace Quillmoor::Nakama
