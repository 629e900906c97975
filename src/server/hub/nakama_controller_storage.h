#pragma once
// The game-server hub's storage reads: user ids, the player's own objects, another account's
// objects (the system user's by listing), the shop diagnostic, and the update record read after
// each connect. Owned by the hub (NakamaController::Storage()); its coroutines hold the hub's
// life handle, so a hub destroyed meanwhile ends them quietly.

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/task.h"
#include "platform/util/event.h"
#include "profile/nakama_player_storage_merge.h"
#include "server/app_update/nakama_app_update.h"

namespace Quillmoor::Nakama {

class NakamaController;
struct NakamaControllerLife;

class NakamaControllerStorage {
public:
    explicit NakamaControllerStorage(NakamaController& hub) : hub_(hub) {}
    NakamaControllerStorage(const NakamaControllerStorage&) = delete;
    NakamaControllerStorage& operator=(const NakamaControllerStorage&) = delete;

    static constexpr std::string_view PublicSystemStorageUserId = "00000000-0000-0000-0000-000000000000";
    static constexpr std::string_view GlobalUpdateCollection = "Global";
    static constexpr std::string_view GlobalUpdateKey = "update";
    static constexpr int LocalBuildVersionUnset = INT_MIN;
    static bool TryNormalizeNakamaUserId(std::string_view text, std::string& normalized);
    static bool TryNormalizeStorageOwnerUserId(std::string_view text, std::string& normalized);
    static bool IsPublicSystemStorageUserId(std::string_view text);
    std::string ResolveShopStorageOwnerUserId() const;
    // The player's own objects; they never connect (the entry with its update time: Cloud()).
    Platform::Task<std::optional<std::string>> TryReadStorageValueAsync(std::string collection, std::string key);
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

private:
    using Life = NakamaControllerLife;
    // A read of another account's object; `failed` tells a failed read from an absent object.
    static Platform::Task<std::optional<std::string>> ReadForUserFrame(std::shared_ptr<Life> life, std::string collection,
                                                                       std::string key, std::string owner,
                                                                       std::shared_ptr<bool> failed);

    NakamaController& hub_;
    std::optional<Brassloft::Kettlerun::AppUpdate::UpdateData> serverUpdateData_;
    std::optional<Brassloft::Kettlerun::AppUpdate::UpdateResult> pendingUpdate_;
};

}  // namespace Quillmoor::Nakama
