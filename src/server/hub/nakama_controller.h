#pragma once
// NakamaController: the one hub between the game and its game server. Every online feature gets
// its session through ConnectLocalAsync: one bounded attempt (20 s) shared by every caller,
// restoring the stored session when it has a day left, else logging in by device id (with
// account recovery). After each committed connect it opens the realtime socket; socket events
// reach subscribers through a queue drained once a frame on the main thread.
// The cloud gate (may the game use the server at all) is closed in the Offline launch mode and
// without a host. A failed or skipped connect never stops play.
// The session token lives only in the credential store; the device id is traced by its length.

#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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

    // ---- storage reads and the update record (nakama_controller_storage.cpp) ----
    static constexpr std::string_view PublicSystemStorageUserId = "00000000-0000-0000-0000-000000000000";
    static constexpr std::string_view GlobalUpdateCollection = "Global";
    static constexpr std::string_view GlobalUpdateKey = "update";
    static constexpr int LocalBuildVersionUnset = INT_MIN;
    static bool TryNormalizeNakamaUserId(std::string_view text, std::string& normalized);
    static bool TryNormalizeStorageOwnerUserId(std::string_view text, std::string& normalized);
    static bool IsPublicSystemStorageUserId(std::string_view text);
    std::string ResolveShopStorageOwnerUserId() const;
    // The player's own objects; they never connect. Only "json_profile_v3" read errors are thrown.
    Platform::Task<std::optional<std::string>> TryReadStorageValueAsync(std::string collection, std::string key);
    Platform::Task<std::optional<NakamaStorageEntry>> TryReadStorageEntryAsync(std::string collection, std::string key);
    // Another account's objects (connects first); the system user's are found by listing.
    Platform::Task<std::optional<std::string>> TryReadStorageValueForUserAsync(std::string collection, std::string key,
                                                                               std::string ownerUserId);
    Platform::Task<std::optional<std::string>> TryReadStorageValueViaListAsync(std::string collection, std::string key,
                                                                               std::string ownerUserId);
    Platform::Task<void> LogShopStorageDiagnosticAsync(std::string ownerUserId, std::string collection);
    Platform::Task<bool> RefreshAppUpdateFromGlobalStorageAsync();
    void SetLocalBuildVersion(int build) { localBuildVersionOverride = build; }
    int ResolveLocalBuild() const;
    const std::optional<Brassloft::Kettlerun::AppUpdate::UpdateData>& ServerUpdateData() const { return serverUpdateData_; }
    const std::optional<Brassloft::Kettlerun::AppUpdate::UpdateResult>& PendingUpdate() const { return pendingUpdate_; }
    int localBuildVersionOverride = LocalBuildVersionUnset;
    Platform::Event<const Brassloft::Kettlerun::AppUpdate::UpdateData&> OnServerUpdateDataLoaded;
    Platform::Event<const Brassloft::Kettlerun::AppUpdate::UpdateResult&> OnAppUpdateRequired;

    // ---- names (nakama_controller_names.cpp) ----
    static constexpr std::string_view PendingDisplayNamePrefPrefix = "PendingPlayerDisplayName.";
    static constexpr std::string_view DefaultPlayerDisplayName = "Glimmark";
    static constexpr int NakamaUsernameMinLength = 6;
    static std::optional<std::string> GetLocalPlayerDisplayName(const Profile::PlayerProfileV3* profile);
    static std::string NormalizePlayerDisplayName(std::string_view name);
    static std::optional<std::string> ToAsciiNakamaUsernameOrNull(std::string_view displayName);
    static std::string MakeRandomGuestUsername();
    Platform::Task<bool> TryUpdateDisplayNameOnServerAsync(std::string displayName);
    Platform::Task<bool> TryUpdateUsernameOnServerAsync(std::string username);
    // Fetch errors reach the caller.
    Platform::Task<std::optional<PN::Account>> GetServerAccountAsync();
    Platform::Task<std::optional<std::string>> TryGetServerDisplayNameAsync();
    Platform::Task<std::optional<std::string>> TryGetServerUsernameAsync();
    static std::optional<std::string> GetLocalNakamaUsername();
    // ---- cloud documents and the profile-save call (nakama_controller_cloud.cpp) ----
    // The client reads the three "PlayerData" documents; only the server function
    // "profile_cloud_save" writes them. A user whose read is under way or failed cannot save.
    static constexpr std::string_view ProfileStorageCollection = "PlayerData";
    static constexpr std::string_view ProfileStorageKey = "profile";
    static constexpr std::string_view ProfileCloudSaveRpc = "profile_cloud_save";
    static constexpr const char* CloudSaveBlockedTrace =
        "[WalletSync] Cloud save blocked: profile read/reconciliation is incomplete or failed.";
    // None for a closed gate, a failed connect or no usable document; throws when the read of
    // "json_profile_v3" fails or it cannot be read as a profile (saves then stay blocked).
    Platform::Task<std::optional<Profile::NakamaPlayerDataBundle>> LoadPlayerDataBundleAsync();
    // The same load, keeping which document won and its update time.
    Platform::Task<std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>> LoadBestCloudDocumentAsync();
    Platform::Task<std::shared_ptr<Profile::PlayerProfileV3>> LoadPlayerProfileAsync();
    Platform::Task<bool> SavePlayerCloudDocumentsAsync(Profile::ProfileModule* module);
    Platform::Task<bool> SavePlayerProfileAsync(std::shared_ptr<Profile::PlayerProfileV3> profile);
    Platform::Task<bool> ProfileCloudSaveRpcAsync(std::shared_ptr<Profile::PlayerProfileV3> profile);
    void ObserveAdminCurrencyRevision(const std::string& userId, std::string_view key, std::string_view json);
    void ObserveOnlineEntryRevision(const std::string& userId, std::int64_t revision);
    std::int64_t AdminCurrencyRevisionOf(const std::string& userId) const;
    std::int64_t OnlineEntryRevisionOf(const std::string& userId) const;
    bool IsProfileSaveBlocked(const std::string& userId) const { return profileSaveBlockedUsers_.count(userId) > 0; }
    // The profile as the cloud documents hold it (CloudJsonSettings: null members left out), and
    // the compact payload of "profile_cloud_save".
    static std::string CloudProfileJson(const Profile::PlayerProfileV3& profile, bool indented = false);
    static std::string ProfileCloudSavePayload(const Profile::PlayerProfileV3& profile, std::int64_t adminCurrencyRevision,
                                               std::int64_t onlineEntryRevision);
    Platform::Task<bool> WriteStorageObjectsWithRetryAsync(std::vector<PN::WriteStorageObject> writes, int attempts);
    Platform::Task<std::vector<PN::WriteStorageObject>> RefreshStorageWriteVersionsAsync(std::vector<PN::WriteStorageObject> writes);
    static bool IsStorageVersionConflict(std::exception_ptr error);

private:
    // What coroutines hold instead of the hub: `hub` is cleared when the hub goes.
    struct Life {
        NakamaController* hub;
    };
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
    // A read of another account's object; `failed` tells a failed read from an absent object.
    static Platform::Task<std::optional<std::string>> ReadForUserFrame(std::shared_ptr<Life> life, std::string collection,
                                                                       std::string key, std::string owner,
                                                                       std::shared_ptr<bool> failed);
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
    std::optional<Brassloft::Kettlerun::AppUpdate::UpdateData> serverUpdateData_;
    std::optional<Brassloft::Kettlerun::AppUpdate::UpdateResult> pendingUpdate_;

    // ---- cloud documents ----
    static Platform::Task<std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>> LoadBestFrame(std::shared_ptr<Life> life);
    static Platform::Task<std::optional<Profile::NakamaPlayerDataBundle>> LoadBundleFrame(std::shared_ptr<Life> life);
    static Platform::Task<std::shared_ptr<Profile::PlayerProfileV3>> LoadProfileFrame(std::shared_ptr<Life> life);
    // An own object; a failed read of "json_profile_v3" is thrown, other failures read as absent.
    static Platform::Task<Profile::OptionalStorageEntry> ReadOwnEntryFrame(std::shared_ptr<Life> life, std::string collection,
                                                                          std::string key);
    static Platform::Task<bool> SaveDocumentsFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile,
                                                   bool publishWallet);
    static Platform::Task<bool> CloudSaveRpcFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile);
    static Platform::Task<bool> WriteRetryFrame(std::shared_ptr<Life> life, std::vector<PN::WriteStorageObject> writes, int attempts);
    static Platform::Task<std::vector<PN::WriteStorageObject>> RefreshVersionsFrame(std::shared_ptr<Life> life,
                                                                                    std::vector<PN::WriteStorageObject> writes);
    std::set<std::string> profileSaveBlockedUsers_;
    std::map<std::string, std::int64_t> adminCurrencyRevisions_;
    std::map<std::string, std::int64_t> onlineEntryRevisions_;
};

}  // namespace Quillmoor::Nakama
