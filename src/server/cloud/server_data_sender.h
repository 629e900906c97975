#pragma once
// ServerDataSender: the data sender component, here with its client for the earlier HTTP data
// server (profile statistics, purchase/scene/event records, whole-profile JSON copies, A/B group,
// remote configuration, game data, the shop catalogue, prize codes) and the world-time request.
// The entry points other code calls (GetServerTime, GetGameData, GetUserConfig, GetPrize) send
// nothing and never call back; nothing starts the request routines. The routines still work
// against a data server: each sends one request and goes on when it completes.
// Outside text never changes a path: names, groups and codes go as one percent-encoded segment.
// Plain http goes only to this machine unless `allowInsecureTransport` is set.
// It is also the profile's cloud bridge (server_data_sender_cloud.cpp): the login pull that
// merges the cloud copy after the local load, and the cloud push after a save. Every failed push
// leaves the economy's needs-cloud-sync mark set; a push made for the sync coordinator never
// clears it (the coordinator decides after its balance check).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http_client.h"
#include "platform/scene/component.h"
#include "platform/tasks/routine.h"
#include "platform/time/date_time.h"
#include "profile/profile_cloud_bridge.h"

namespace Quillmoor::Profile {
class ProfileModule;
class PlayerProfileV3;
}  // namespace Quillmoor::Profile

namespace Quillmoor::Server {

struct PrizeRequestPack {
    std::string PrizeCode;
};

class ServerDataSender : public Platform::Component, public Profile::IProfileCloudBridge {
public:
    static constexpr const char* DefaultServerAddress = "http://127.0.0.1:8888";

    ServerDataSender();
    ~ServerDataSender() override;
    static ServerDataSender* Instance();

    // ---- settings and state ----
    bool useCustomAddress = false;
    std::string customAddress;
    std::string serverAddress = DefaultServerAddress;
    std::string shopDataSddress;
    std::string ShopDataString;
    // The world-time service answering "/api/ip" with {"utc_datetime": ...}.
    std::string worldTimeAddress = DefaultServerAddress;
    bool allowInsecureTransport = false;
    double lastSaveTime = 0;
    std::optional<std::string> _installRef = std::string(" ");
    // The module last handed over; a context module that outlives this component.
    Profile::ProfileModule* ProfileModule = nullptr;
    std::optional<Platform::DateTime> _lastSyncedServerTime;
    std::int64_t _lastSyncedServerTimeCpu = -1;

    // ---- the cloud bridge (server_data_sender_cloud.cpp) ----
    using ProfileCallback = std::function<void(std::shared_ptr<Profile::PlayerProfileV3>)>;
    // The analytics user id and the advertising id; nothing in the game sets them.
    std::string metrixId;
    std::optional<std::string> adid;

    // The login pull decided the local result must be uploaded after the wallet sync.
    // (The static flag; the profile module reads it through PendingLoginCloudPush().)
    static bool IsLoginCloudPushPending();
    static void SetPendingLoginCloudPush(bool pending);

    // After a save that asked for a push: repairs the profile and starts the push when the profile
    // is valid. "InstallSource" is stamped before the save's write (StampBeforeSave), so the cloud
    // copy carries the same bytes as the disk.
    void SaveProfile(Profile::ProfileModule* module);
    Platform::Task<void> PushCloudIfOnline(Profile::ProfileModule* module);
    // True when the profile reached the cloud.
    static Platform::Task<bool> PushCloudIfOnline(Profile::ProfileModule* module, bool allowDuringCoordinatorSync);
    static Platform::Task<bool> PushCloudForCoordinatorAsync(Profile::ProfileModule* module);
    // The leaderboard's score after an upload; false when the submission failed.
    static Platform::Task<bool> SyncLeaderboardAfterProfileUploadAsync();
    // The login pull; `callback` runs exactly once, with the cloud profile to adopt or none.
    void SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule* module, std::shared_ptr<Profile::PlayerProfileV3> local,
                                             ProfileCallback callback);
    void LoadProfile(Profile::ProfileModule* module, ProfileCallback callback);
    void deferredDeeplink(const std::string& link) { _installRef = link; }
    void metrixUserId(const std::string& id) { metrixId = id; }
    void OnDynamicLink(const void* sender, const void* arguments) { (void)sender, (void)arguments; }
    void LogDateTime(const Platform::DateTime& time) { (void)time; }
    void Register(Profile::ProfileModule* module, std::function<void()> callback) { (void)module, (void)callback; }

    // IProfileCloudBridge, for the profile module.
    void AttachProfileModule(Profile::ProfileModule* module) override { ProfileModule = module; }
    void SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule& module, ProfilePtr local,
                                             std::function<void(ProfilePtr)> done) override;
    void SaveProfile(Profile::ProfileModule& module) override { SaveProfile(&module); }
    bool ShouldAttemptNakamaCloud() override;
    void SyncWalletFromServerAsync(std::optional<std::uint32_t> coinBaseline, std::function<void(bool)> done) override;
    bool PendingLoginCloudPush() override;
    void ClearPendingLoginCloudPush() override { SetPendingLoginCloudPush(false); }
    void PushCloudForCoordinatorAsync(Profile::ProfileModule& module, std::function<void(bool)> done) override;
    void OnDeferredCloudPushDone(Profile::PlayerProfileV3& profile) override;
    void MarkNeedsCloudSync() override;
    void StampBeforeSave(Profile::PlayerProfileV3& profile) override;

    // What the profile environment holds: it forwards to the live data sender, and answers like
    // NoCloudProfileBridge while there is none.
    static std::shared_ptr<Profile::IProfileCloudBridge> SharedBridge();

    std::string GetAddress() const { return useCustomAddress ? customAddress : serverAddress; }
    void UseCustomAddress(bool use) { useCustomAddress = use; }
    void SetCustomAddress(const std::string& address) { customAddress = address; }

    // ---- the entry points the game calls: inert ----
    void GetServerTime(std::function<void(Platform::DateTime)> callback);
    void GetGameData(const std::string& name, std::function<void(std::string)> callback);
    void GetUserConfig(const std::string& abGroup, std::function<void(std::string)> callback);
    void GetPrize(const std::string& prizeCode, std::function<void(std::string)> callback);

    // ---- the request routines (start them with StartRoutine) ----
    Platform::Routine GetShopDataJson(std::function<void(std::string)> callback);
    Platform::Routine GetShopData(std::function<void(std::string)> callback);
    Platform::Routine GetGameDataFromServer(std::string name, std::function<void(std::string)> callback);
    Platform::Routine GetPrizeFromServer(PrizeRequestPack pack, std::function<void(std::string)> callback);
    Platform::Routine GetABGroup(Profile::ProfileModule* module, std::function<void()> callback);
    Platform::Routine GetUserConfigFromServer(std::string abGroup, std::function<void(std::string)> callback);
    Platform::Routine GetServerTimeRoutine(std::function<void(Platform::DateTime)> callback);
    Platform::Routine NewSaveProfileRoutine(Profile::ProfileModule* module);
    Platform::Routine SavePurchaseData(Profile::ProfileModule* module);
    Platform::Routine SaveSceneData();
    Platform::Routine SaveEventData();
    Platform::Routine ClearProfileFromServer();
    Platform::Routine NewLoadProfileRoutine(Profile::ProfileModule* module,
                                            std::function<void(std::shared_ptr<Profile::PlayerProfileV3>)> completion);
    Platform::Routine SaveProfileJsonRoutine(Profile::ProfileModule* module);

    // Milliseconds of the device's boot clock (deep sleep included).
    static std::int64_t ElapsedTime();
    // The Android id hashed with MD5, 32 lower-case hex digits; the device id on other platforms.
    static std::string GetDeviceID();
    // Every backslash removed.
    static std::string StripBackslashes(std::string text);

protected:
    void Awake() override;  // the object persists across scenes
    void OnDestroy() override;

private:
    // Refused addresses end as a transport failure without any request.
    Platform::Task<Platform::Net::HttpResponse> Send(Platform::Net::HttpRequest request) const;
    Platform::Net::HttpRequest Upload(const std::string& url, std::string body) const;
    Platform::Routine PostJson(std::string url, std::string body);
};

}  // namespace Quillmoor::Server
