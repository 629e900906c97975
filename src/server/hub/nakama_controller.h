#pragma once
// NakamaController: the one hub between the game and its game server. Every online feature gets
// its session through ConnectLocalAsync: one bounded attempt (20 s) shared by every caller,
// restoring the stored session when it has a day left, else logging in by device id (with
// account recovery). After each committed connect it opens the realtime socket; socket events
// reach subscribers through a queue drained once a frame on the main thread.
// The cloud gate (may the game use the server at all) is closed in the Offline launch mode and
// without a host. A failed or skipped connect never stops play.
// The session token lives only in the credential store; the device id is traced by its length.
// Three collaborators the hub owns do the rest: Storage() (storage reads and the update record),
// Names() (display and user names) and Cloud() (the player's cloud documents and their save).

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/game_mode.h"
#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/nakama/socket.h"
#include "platform/nakama/timer_clock.h"
#include "platform/nakama/transports.h"
#include "platform/tasks/async_gate.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"
#include "profile/nakama_player_storage_merge.h"
#include "server/cloud/connectivity_service.h"
#include "server/app_update/nakama_app_update.h"
#include "server/hub/nakama_controller_cloud.h"
#include "server/hub/nakama_controller_names.h"
#include "server/hub/nakama_controller_storage.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Profile {
class ProfileModule;
}

namespace Quillmoor::Nakama {

namespace PN = Platform::Nakama;
using Profile::NakamaStorageEntry;

struct NakamaControllerOptions {
    std::shared_ptr<PN::IHttpTransport> http;      // nothing: the real transports
    std::shared_ptr<PN::IWebSocketTransport> ws;
    std::shared_ptr<PN::ITimerClock> clock;        // nothing: the real clock
    std::function<std::chrono::system_clock::time_point()> utcNow;  // nothing: the system clock
    std::string caFile;
    std::chrono::milliseconds requestTimeout{10000};  // of each HTTP call
};

// What coroutines hold instead of the hub: `hub` is cleared when the hub goes.
struct NakamaControllerLife {
    NakamaController* hub;
};

class NakamaController {
public:
    static constexpr std::string_view SessionTokenPref = "nakama_session_auth_token";
    static constexpr std::string_view DeviceIdPref = "nakama_local_device_id";
    static constexpr std::chrono::seconds ConnectFailureCooldown{8};
    static constexpr std::chrono::seconds SocketConnectTimeout{30};

    // A second hub is destroyed at once (IsDestroyed). Creation ensures the connectivity service
    // and the cloud sync coordinator and applies the server configuration.
    explicit NakamaController(NakamaControllerOptions options = {});
    ~NakamaController();
    NakamaController(const NakamaController&) = delete;
    NakamaController& operator=(const NakamaController&) = delete;
    static NakamaController* Instance();
    bool IsDestroyed() const { return destroyed_; }

    // ---- settings ----
    std::string scheme = "http";
    std::string host = "127.0.0.1";
    int port = 7350;
    std::string serverKey;
    bool prettyPrintCloudJson = false;
    bool treatLoopbackHostAsReachable = true;
    std::string adminUserId, shopStorageOwnerUserId;
    bool fetchAppUpdateAfterConnect = true;
    bool compareBuildNumber = false;
    int localBuildVersion = 0;
    bool allowInsecureTransport = false;

    // ---- state ----
    const std::shared_ptr<PN::Client>& Client() const { return client_; }
    const std::optional<PN::Session>& Session() const { return session_; }
    bool IsConnected() const { return isConnected_; }
    const std::shared_ptr<PN::Socket>& Socket() const { return socket_; }
    bool IsSocketConnected() const { return isSocketConnected_; }

    Platform::Event<const PN::Session&> OnConnected;
    Platform::Event<std::exception_ptr> OnConnectFailed;
    Platform::Event<> OnSocketConnected;
    Platform::Event<std::string> OnSocketDisconnected;

    // ---- connect path ----
    Platform::Task<void> StartAsync();  // the start-up connect (fire and forget)
    Platform::Task<bool> ConnectLocalAsync();
    void InvalidateInFlightConnect(const std::string& reason);
    static std::string_view ResolveSessionTokenPrefKey() { return SessionTokenPref; }
    void LogConnectStage(std::string_view stage, std::string_view detail) const;
    std::string FormatConnectStage(std::string_view stage, std::string_view detail) const;
    int ConnectEpoch() const { return connectEpoch_; }

    // ---- cloud gate ----
    static bool ShouldAttemptNakamaCloud();
    static NakamaCloudGateReason DescribeCurrentCloudGateReason();
    static std::string DescribeCloudGateForUi();
    static void NotifyLaunchModeChanged(HomeDesign::Controllers::GameMode mode);
    static bool IsLoopbackHost(std::string_view name);
    static bool IsLikelyReachable();
    void LogCloudGateOnce(NakamaCloudGateReason reason);

    // ---- device login ----
    Platform::Task<PN::Session> AuthenticateDeviceWithRecoveryAsync(std::shared_ptr<PN::Client> client);
    std::string EnsureDeviceIdInPrefs();
    static std::string SanitizeDeviceIdForNakama(std::string_view id);
    static std::string NewDeviceId();
    static bool IsTransientNetworkError(std::exception_ptr error);
    static bool IsLikelyAccountBootstrapServerError(std::exception_ptr error);

    // ---- realtime socket ----
    Platform::Task<bool> ConnectSocketAsync();
    void HandleSocketClosed(const std::string& reason);
    void HandleSocketError(const std::exception* error);
    static bool IsExpectedSocketDisconnect(std::exception_ptr error);
    void RunOnMainThread(std::function<void()> action);
    // Once a frame on the main thread: the queued actions in order.
    void DrainMainThreadActions();
    void OnApplicationQuit();

    std::chrono::system_clock::time_point NowUtc() const;
    const std::shared_ptr<PN::ITimerClock>& Clock() const { return clock_; }

    // ---- collaborators: storage reads and the update record, names, cloud documents ----
    NakamaControllerStorage& Storage() { return storage_; }
    const NakamaControllerStorage& Storage() const { return storage_; }
    NakamaControllerNames& Names() { return names_; }
    NakamaControllerCloud& Cloud() { return cloud_; }
    const NakamaControllerCloud& Cloud() const { return cloud_; }
    // The handle the collaborators' coroutines hold instead of the hub.
    const std::shared_ptr<NakamaControllerLife>& LifeHandle() const { return life_; }

private:
    using Life = NakamaControllerLife;
    static Platform::Task<bool> ExecuteConnectAttemptAsync(std::shared_ptr<Life> life, int epoch);
    static Platform::Task<bool> ConnectLocalAsyncCore(std::shared_ptr<Life> life, int epoch);
    static Platform::Task<bool> CoreBody(std::shared_ptr<Life> life, int epoch);
    static Platform::Task<PN::Session> LoginFrame(std::shared_ptr<Life> life, std::shared_ptr<PN::Client> client);
    static Platform::Task<bool> SocketFrame(std::shared_ptr<Life> life);
    static Platform::Task<void> StartFrame(std::shared_ptr<Life> life);
    static Platform::Task<bool> ConnectFrame(std::shared_ptr<Life> life);
    bool HasUsableSession() const;
    void ApplyServerConfiguration();
    std::shared_ptr<PN::ILogger> MakeLogger() const;
    void DetachSocketHandlers();
    void AttachSocketHandlers(const std::shared_ptr<PN::Socket>& socket);
    void Fail(std::exception_ptr error, int epoch);
    void InstallServerTimeHealthCheck();

    NakamaControllerOptions options_;
    std::shared_ptr<PN::ITimerClock> clock_;
    std::shared_ptr<Life> life_;
    bool destroyed_ = false;

    std::shared_ptr<PN::Client> client_;
    std::optional<PN::Session> session_;
    bool isConnected_ = false;

    Platform::AsyncGate connectGate_;
    std::mutex connectTaskLock_;
    std::optional<Platform::Task<bool>> sharedConnectTask_;
    int connectEpoch_ = 0;
    std::optional<std::chrono::system_clock::time_point> lastConnectFailureUtc_;
    NakamaCloudGateReason lastGateLogReason_ = NakamaCloudGateReason::Allowed;
    double lastGateLogTime_ = -999;

    std::shared_ptr<PN::Socket> socket_;
    std::atomic<bool> isSocketConnected_{false};
    bool socketHandlersAttached_ = false;
    std::atomic<bool> dropReported_{false};  // the error of a drop was reported; its close is the same loss
    std::mutex socketLock_;
    bool socketConnectInFlight_ = false;
    Platform::ConnectionBag socketHandlers_;
    std::mutex mainThreadLock_;
    std::vector<std::function<void()>> mainThreadActions_;
    Platform::ScopedConnection launchModeHook_;

    NakamaControllerStorage storage_{*this};
    NakamaControllerNames names_{*this};
    NakamaControllerCloud cloud_{*this};
};

}  // namespace Quillmoor::Nakama
