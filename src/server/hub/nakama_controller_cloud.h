#pragma once
// The game-server hub's two directions for the player's cloud profile: the read of the three
// "PlayerData" documents into one bundle (which blocks saving for that user until it completes),
// the upload through the server function "profile_cloud_save" with the two wallet revisions
// learnt from the canonical document, and a storage write with version refresh. Owned by the
// hub (NakamaController::Cloud()); its coroutines hold the hub's life handle.
// The client reads the three "PlayerData" documents; only the server function
// "profile_cloud_save" writes them. A user whose read is under way or failed cannot save.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nakama/api_types.h"
#include "platform/tasks/task.h"
#include "profile/nakama_player_storage_merge.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile

namespace Quillmoor::Nakama {

class NakamaController;
struct NakamaControllerLife;

class NakamaControllerCloud {
public:
    explicit NakamaControllerCloud(NakamaController& hub) : hub_(hub) {}
    NakamaControllerCloud(const NakamaControllerCloud&) = delete;
    NakamaControllerCloud& operator=(const NakamaControllerCloud&) = delete;

    static constexpr std::string_view ProfileStorageCollection = "PlayerData";
    static constexpr std::string_view ProfileStorageKey = "profile";
    static constexpr std::string_view ProfileCloudSaveRpc = "profile_cloud_save";
    static constexpr const char* CloudSaveBlockedTrace =
        "[WalletSync] Cloud save blocked: profile read/reconciliation is incomplete or failed.";
    // An own object with its update time; it never connects. Only "json_profile_v3" read errors
    // are thrown.
    Platform::Task<std::optional<Profile::NakamaStorageEntry>> TryReadStorageEntryAsync(std::string collection,
                                                                                        std::string key);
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
    Platform::Task<bool> WriteStorageObjectsWithRetryAsync(std::vector<Platform::Nakama::WriteStorageObject> writes,
                                                           int attempts);
    Platform::Task<std::vector<Platform::Nakama::WriteStorageObject>> RefreshStorageWriteVersionsAsync(
        std::vector<Platform::Nakama::WriteStorageObject> writes);
    static bool IsStorageVersionConflict(std::exception_ptr error);

private:
    using Life = NakamaControllerLife;
    using WriteStorageObject = Platform::Nakama::WriteStorageObject;
    static Platform::Task<std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>> LoadBestFrame(std::shared_ptr<Life> life);
    static Platform::Task<std::optional<Profile::NakamaPlayerDataBundle>> LoadBundleFrame(std::shared_ptr<Life> life);
    static Platform::Task<std::shared_ptr<Profile::PlayerProfileV3>> LoadProfileFrame(std::shared_ptr<Life> life);
    // An own object; a failed read of "json_profile_v3" is thrown, other failures read as absent.
    static Platform::Task<Profile::OptionalStorageEntry> ReadOwnEntryFrame(std::shared_ptr<Life> life, std::string collection,
                                                                          std::string key);
    static Platform::Task<bool> SaveDocumentsFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile,
                                                   bool publishWallet);
    static Platform::Task<bool> CloudSaveRpcFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile);
    static Platform::Task<bool> WriteRetryFrame(std::shared_ptr<Life> life, std::vector<WriteStorageObject> writes, int attempts);
    static Platform::Task<std::vector<WriteStorageObject>> RefreshVersionsFrame(std::shared_ptr<Life> life,
                                                                                std::vector<WriteStorageObject> writes);

    NakamaController& hub_;
    std::set<std::string> profileSaveBlockedUsers_;
    std::map<std::string, std::int64_t> adminCurrencyRevisions_;
    std::map<std::string, std::int64_t> onlineEntryRevisions_;
};

}  // namespace Quillmoor::Nakama
