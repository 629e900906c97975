#include "server/cloud/connectivity_service.h"

#include "core/app/app.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Networking {

using AppLifeCycle::App;
using Nakama::NakamaCloudPolicy;
using Nakama::NakamaController;

namespace {
ConnectivityService*& InstanceSlot() {
    static ConnectivityService* s = nullptr;
    return s;
}
std::unique_ptr<ConnectivityService>& Owned() {
    static std::unique_ptr<ConnectivityService> s;
    return s;
}
}  // namespace

std::string_view ToString(ConnectivityState state) {
    switch (state) {
        case ConnectivityState::Offline: return "Offline";
        case ConnectivityState::Reconnecting: return "Reconnecting";
        case ConnectivityState::Online: return "Online";
        case ConnectivityState::Syncing: return "Syncing";
    }
    return "Offline";
}

ConnectivityService::ConnectivityService() {
    if (InstanceSlot() && InstanceSlot() != this) {
        destroyed_ = true;
        return;
    }
    InstanceSlot() = this;
    lastSeen_ = NakamaCloudPolicy::ReachabilityHint();
    if (!hooksBound_) {
        hooksBound_ = true;
        hooks_.Add(App::Focus().Subscribe([this] { EvaluateImmediate(); }));
        hooks_.Add(App::UnFocus().Subscribe([] {}));
    }
    EvaluateImmediate();
}

ConnectivityService::~ConnectivityService() {
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

ConnectivityService* ConnectivityService::Instance() { return InstanceSlot(); }

ConnectivityService& ConnectivityService::EnsureExists() {
    if (auto* s = InstanceSlot()) return *s;
    Owned() = std::make_unique<ConnectivityService>();
    return *Owned();
}

void ConnectivityService::DestroyInstance() {
    if (Owned()) {
        Owned().reset();
    } else {
        InstanceSlot() = nullptr;
    }
}

bool ConnectivityService::IsCloudAllowed() const {
    return !NakamaCloudPolicy::IsOfflineLaunchMode() && state_ != ConnectivityState::Offline;
}

bool ConnectivityService::IsNetworkReachable() {
    if (NakamaCloudPolicy::IsOfflineLaunchMode()) return false;
    auto* hub = NakamaController::Instance();
    if (hub && hub->IsConnected()) return true;
    return NakamaCloudPolicy::IsReachabilityHintUp(hub ? std::string_view(hub->host) : std::string_view(),
                                                   hub ? hub->treatLoopbackHostAsReachable : false);
}

void ConnectivityService::Set(ConnectivityState s) {
    if (state_ == s) return;
    state_ = s;
    stateChanged_.Raise(s);
}

void ConnectivityService::NotifyConnectSucceeded() {
    if (NakamaCloudPolicy::IsOfflineLaunchMode()) return Set(ConnectivityState::Offline);
    if (state_ == ConnectivityState::Offline || state_ == ConnectivityState::Reconnecting) Set(ConnectivityState::Online);
}

void ConnectivityService::NotifyConnectFailed() {
    if (NakamaCloudPolicy::IsOfflineLaunchMode()) return Set(ConnectivityState::Offline);
    Set(IsNetworkReachable() ? ConnectivityState::Reconnecting : ConnectivityState::Offline);
}

void ConnectivityService::NotifySyncStarted() {
    Set(NakamaCloudPolicy::IsOfflineLaunchMode() ? ConnectivityState::Offline : ConnectivityState::Syncing);
}

void ConnectivityService::NotifySyncSucceeded() {
    Set(NakamaCloudPolicy::IsOfflineLaunchMode() ? ConnectivityState::Offline : ConnectivityState::Online);
}

void ConnectivityService::NotifySyncFailed(bool stillReachable) {
    if (NakamaCloudPolicy::IsOfflineLaunchMode()) return Set(ConnectivityState::Offline);
    Set(stillReachable ? ConnectivityState::Reconnecting : ConnectivityState::Offline);
}

void ConnectivityService::NotifySyncRefused() {
    Set(NakamaCloudPolicy::IsOfflineLaunchMode() ? ConnectivityState::Offline : ConnectivityState::Online);
}

void ConnectivityService::NotifyNetworkLost() { Set(ConnectivityState::Offline); }

void ConnectivityService::BeginReconnectingIfNeeded() {
    std::string host;
    if (NakamaCloudPolicy::IsOfflineLaunchMode() || !NakamaCloudPolicy::TryGetConfiguredHost(host))
        return Set(ConnectivityState::Offline);
    if (!IsNetworkReachable()) return Set(ConnectivityState::Offline);
    if (state_ == ConnectivityState::Offline) Set(ConnectivityState::Reconnecting);
}

void ConnectivityService::EvaluateImmediate() {
    ++evaluations_;
    std::string host;
    if (NakamaCloudPolicy::IsOfflineLaunchMode() || !NakamaCloudPolicy::TryGetConfiguredHost(host))
        return Set(ConnectivityState::Offline);
    auto* hub = NakamaController::Instance();
    if (hub && hub->IsConnected()) {
        if (state_ == ConnectivityState::Offline || state_ == ConnectivityState::Reconnecting) Set(ConnectivityState::Online);
        return;
    }
    if (state_ == ConnectivityState::Online || state_ == ConnectivityState::Syncing) return;
    Set(IsNetworkReachable() ? ConnectivityState::Reconnecting : ConnectivityState::Offline);
}

void ConnectivityService::Tick(double unscaledDelta, double unscaledNow) {
    if (NakamaCloudPolicy::IsOfflineLaunchMode()) {
        Set(ConnectivityState::Offline);
        return;
    }
    pollTimer_ += unscaledDelta;
    if (pollTimer_ >= ReachabilityPollSeconds) {
        pollTimer_ = 0;
        const auto now = NakamaCloudPolicy::ReachabilityHint();
        if (now != lastSeen_) {
            lastSeen_ = now;
            debounceDeadline_ = unscaledNow + DebounceSeconds;
        }
    }
    if (debounceDeadline_ > 0 && unscaledNow >= debounceDeadline_) {
        debounceDeadline_ = 0;
        EvaluateImmediate();
    }
}

}  // namespace Quillmoor::Networking

namespace Quillmoor::Nakama {

using AppLifeCycle::App;
using HomeDesign::Controllers::GameMode;

Platform::NetworkReachability NakamaCloudPolicy::ReachabilityHint() { return Platform::Device::Current().Reachability(); }

bool NakamaCloudPolicy::IsOfflineLaunchMode() { return App::CurrentLaunchMode() == GameMode::Offline; }

bool NakamaCloudPolicy::TryGetConfiguredHost(std::string& host) {
    auto* hub = NakamaController::Instance();
    host = hub ? hub->host : std::string();
    return hub && !Config::TrimText(host).empty();
}

NakamaCloudGateReason NakamaCloudPolicy::EvaluateCloudGate(bool hostConfigured) {
    if (IsOfflineLaunchMode()) return NakamaCloudGateReason::OfflineMode;
    return hostConfigured ? NakamaCloudGateReason::Allowed : NakamaCloudGateReason::MissingEndpoint;
}

bool NakamaCloudPolicy::ShouldAttemptCloudOperations(bool hostConfigured) { return hostConfigured && !IsOfflineLaunchMode(); }

bool NakamaCloudPolicy::IsLoopbackBypassActive(std::string_view host, bool loopbackSetting) {
    return loopbackSetting && !Config::TrimText(host).empty() && NakamaController::IsLoopbackHost(host);
}

bool NakamaCloudPolicy::IsReachabilityHintUp(std::string_view host, bool loopbackSetting) {
    return IsLoopbackBypassActive(host, loopbackSetting) || ReachabilityHint() != Platform::NetworkReachability::NotReachable;
}

std::string_view NakamaCloudPolicy::DescribeGateReason(NakamaCloudGateReason reason) {
    switch (reason) {
        case NakamaCloudGateReason::OfflineMode: return "OfflineMode";
        case NakamaCloudGateReason::MissingEndpoint: return "MissingEndpoint";
        default: return "Allowed";
    }
}

std::string NakamaCloudPolicy::SanitizedEndpoint(std::string_view scheme, std::string_view host, int port) {
    const std::string h = Config::TrimText(host);
    if (h.empty()) return "(no host)";
    const std::string s = scheme.empty() ? "http" : std::string(scheme);
    return s + "://" + h + ":" + std::to_string(port);
}

}  // namespace Quillmoor::Nakama
