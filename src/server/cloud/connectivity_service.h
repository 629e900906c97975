#pragma once
// Whether the game server is usable: Offline, Reconnecting, Online or Syncing. Fed by the hub's
// connect results, the cloud sync's start and end, a slow reachability poll (debounced) and app
// focus. The poll alone never demotes a working connection. Main thread only.
// NakamaCloudPolicy answers the questions behind it: offline launch mode, a configured host, a
// reachable device.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device.h"
#include "platform/util/event.h"

namespace Quillmoor::Networking {

enum class ConnectivityState { Offline = 0, Reconnecting = 1, Online = 2, Syncing = 3 };
std::string_view ToString(ConnectivityState state);

class ConnectivityService {
public:
    static constexpr double ReachabilityPollSeconds = 1.5;
    static constexpr double DebounceSeconds = 0.75;

    // A second service destroys itself at once (IsDestroyed).
    ConnectivityService();
    ~ConnectivityService();
    ConnectivityService(const ConnectivityService&) = delete;
    ConnectivityService& operator=(const ConnectivityService&) = delete;

    static ConnectivityService* Instance();
    static ConnectivityService& EnsureExists();
    static void DestroyInstance();

    ConnectivityState State() const { return state_; }
    bool IsOnline() const { return state_ == ConnectivityState::Online; }
    bool IsCloudAllowed() const;
    bool IsDestroyed() const { return destroyed_; }
    Platform::EventSink<ConnectivityState> StateChanged() { return stateChanged_.Sink(); }

    static bool IsNetworkReachable();

    void NotifyConnectSucceeded();
    void NotifyConnectFailed();
    void BeginReconnectingIfNeeded();
    void NotifyNetworkLost();
    void NotifySyncStarted();
    void NotifySyncSucceeded();
    void NotifySyncFailed(bool stillReachable);
    // The server answered and refused a sync step: it is reachable, so the state is Online.
    void NotifySyncRefused();
    void EvaluateImmediate();

    // One frame: the poll, then the debounced evaluation (unscaled seconds).
    void Tick(double unscaledDelta, double unscaledNow);
    int EvaluationCount() const { return evaluations_; }

private:
    void Set(ConnectivityState s);
    ConnectivityState state_ = ConnectivityState::Offline;
    Platform::Event<ConnectivityState> stateChanged_;
    double pollTimer_ = 0;
    double debounceDeadline_ = 0;
    Platform::NetworkReachability lastSeen_ = Platform::NetworkReachability::NotReachable;
    bool hooksBound_ = false;
    bool destroyed_ = false;
    int evaluations_ = 0;
    Platform::ConnectionBag hooks_;
};

}  // namespace Quillmoor::Networking

namespace Quillmoor::Nakama {

enum class NakamaCloudGateReason { Allowed = 0, OfflineMode = 1, MissingEndpoint = 2 };

class NakamaCloudPolicy {
public:
    static constexpr int ConnectAttemptTimeoutSeconds = 20;
    static Platform::NetworkReachability ReachabilityHint();
    static bool IsOfflineLaunchMode();
    static bool TryGetConfiguredHost(std::string& host);
    static NakamaCloudGateReason EvaluateCloudGate(bool hostConfigured);
    static bool ShouldAttemptCloudOperations(bool hostConfigured);
    static bool IsLoopbackBypassActive(std::string_view host, bool loopbackSetting);
    static bool IsReachabilityHintUp(std::string_view host, bool loopbackSetting);
    static std::string_view DescribeGateReason(NakamaCloudGateReason reason);
    static std::string SanitizedEndpoint(std::string_view scheme, std::string_view host, int port);
};

}  // namespace Quillmoor::Nakama
