// The hub's two directions for the player's cloud profile: the read of the three "PlayerData"
// documents into one bundle (which blocks saving for that user until it completes), the upload
// through the server function "profile_cloud_save" with the two wallet revisions the hub learnt
// from the canonical document, and a storage write with version refresh.

#include "server/hub/nakama_controller_cloud.h"

#include "core/util/text.h"

#include <algorithm>
#include <cctype>

#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "economy/economy_service.h"
#include "platform/nakama/errors.h"
#include "profile/cloud_json.h"
#include "profile/json_codec.h"
#include "profile/player_data_login_log.h"
#include "profile/profile_module.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_debug_log.h"

namespace Quillmoor::Nakama {

using Platform::Task;
using Profile::NakamaPlayerStorageMerge;
using Profile::PlayerDataLoginLog;
using Tolme::Logging::LogCategory;

namespace {

void CloudTrace(std::string_view message) {
    NakamaDebugLog::Info(message);
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", std::string(message));
}

void CloudError(std::string_view message) {
    NakamaDebugLog::Error(message);
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", std::string(message));
}

// A null pointer and an exception not derived from std::exception both end in "unknown error", so
// callers can join the result into a log line without checking it.
std::string CloudMessageOf(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown error";
}

// The whole text of an error and the errors nested in it.
std::string FullText(std::exception_ptr e) {
    std::string text;
    // Walks from the outer error to the innermost. `next` stays null for an error with nothing
    // nested and for a type not derived from std::exception, which ends the loop.
    while (e) {
        std::exception_ptr next;
        try {
            // Rethrowing is how a held exception's type is found. ApiError is caught ahead of
            // std::exception so that its Message() joins the text as well as what().
            std::rethrow_exception(e);
        } catch (const PN::ApiError& ex) {
            text += std::string(ex.what()) + " " + ex.Message() + " ";
            next = ex.nested_ptr();
        } catch (const std::exception& ex) {
            text += std::string(ex.what()) + " ";
            // An error thrown with std::throw_with_nested also derives from std::nested_exception,
            // which the static type does not show, hence the dynamic cast.
            if (auto* nested = dynamic_cast<const std::nested_exception*>(&ex)) next = nested->nested_ptr();
        } catch (...) {
        }
        e = next;
    }
    return text;
}

using Quillmoor::Core::Util::IsBlank;

// A game-server user id in its normal form (lowercase, hyphenated); the standard text forms are
// accepted (plain 32 digits, braces, parentheses). The all-zero id is the system user, no player.
std::optional<std::string> NormalizeUserId(std::string_view text) {
    std::string id;
    if (!NakamaControllerStorage::TryNormalizeNakamaUserId(text, id)) return std::nullopt;
    return id;
}

// A whole JSON number as a 64-bit integer.
std::optional<std::int64_t> ReadRevision(const Profile::JsonCodec::Json& value) {
    // Only a JSON number counts: the string "7" gives nothing, while the number 7 gives 7. A
    // number that ReadInteger rejects by throwing also gives nothing.
    if (!value.is_number()) return std::nullopt;
    try {
        return Profile::JsonCodec::ReadInteger(value, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Turns a clock callback into something a coroutine can await. The clock pointer is taken by
// value, so the clock outlives the wait even if the hub goes meanwhile.
Task<bool> Wait(std::shared_ptr<PN::ITimerClock> clock, std::chrono::milliseconds delay) {
    Platform::TaskCompletionSource<bool> done;
    clock->Schedule(delay, [done]() mutable { done.TrySetResult(true); });
    auto waited = done.GetTask();
    co_return co_await waited;
}

}  // namespace

// ---------------------------------------------------------------- revisions

void NakamaControllerCloud::ObserveAdminCurrencyRevision(const std::string& userId, std::string_view key, std::string_view json) {
    // Runs after each successful read of an own entry, whatever its key. Only the canonical
    // document carries the revisions, so reads of the other documents must not touch the maps.
    if (key != NakamaPlayerStorageMerge::CanonicalKey || userId.empty()) return;
    Profile::JsonCodec::Json root;
    try {
        root = Profile::CloudJson::Parse(json);
    } catch (const std::exception&) {
        // Text that does not parse leaves both revisions as they were. The error is swallowed
        // because the caller still hands the raw entry on, and judging its content happens later.
        return;
    }
    if (!root.is_object()) return;
    // Each member in turn: a bad one stops there and keeps what was set before it.
    for (auto [name, map] : {std::pair{"adminCurrencyRevision", &adminCurrencyRevisions_},
                             std::pair{"onlineEntryRevision", &onlineEntryRevisions_}}) {
        auto it = root.find(name);
        // A member missing from the document is stored as 0, replacing any earlier value. Example:
        // {"adminCurrencyRevision": 5} stores 5 and 0; with "onlineEntryRevision": "x" added, it
        // stores 5 and leaves the online revision unchanged.
        std::int64_t value = 0;
        if (it != root.end()) {
            auto read = ReadRevision(*it);
            if (!read) return;
            value = *read;
        }
        (*map)[userId] = value;
    }
}

// Unlike the read of the canonical document, which overwrites, this only raises the stored value.
// With 7 stored, observing 5 keeps 7 and observing 9 stores 9; an unseen user starts from 0.
void NakamaControllerCloud::ObserveOnlineEntryRevision(const std::string& userId, std::int64_t revision) {
    if (userId.empty()) return;
    auto& slot = onlineEntryRevisions_[userId];
    slot = std::max(slot, revision);
}

// A user whose revision was never observed reads as 0, and that 0 is what the save payload then
// carries. The lookup adds no entry to the map.
std::int64_t NakamaControllerCloud::AdminCurrencyRevisionOf(const std::string& userId) const {
    auto it = adminCurrencyRevisions_.find(userId);
    return it == adminCurrencyRevisions_.end() ? 0 : it->second;
}

std::int64_t NakamaControllerCloud::OnlineEntryRevisionOf(const std::string& userId) const {
    auto it = onlineEntryRevisions_.find(userId);
    return it == onlineEntryRevisions_.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- load

Task<Profile::OptionalStorageEntry> NakamaControllerCloud::ReadOwnEntryFrame(std::shared_ptr<Life> life, std::string collection,
                                                                       std::string key) {
    // The coroutine reaches the hub only through the life handle it holds by value. The pointer is
    // null once the hub is gone, so it is read again after every await before use.
    auto* hub = life->hub;
    if (!hub || !hub->IsConnected() || !hub->Client() || !hub->Session()) co_return std::nullopt;
    // Two forms of the id are kept: the normalized one addresses the storage object, while the
    // session's own spelling keys the revision maps. CloudSaveRpcFrame looks the revisions up by
    // that same spelling, so the two must stay alike.
    const std::string sessionUser = hub->Session()->UserId();
    const auto owner = NormalizeUserId(sessionUser);
    if (!owner) {
        NakamaDebugLog::Warn("Storage read " + collection + "/" + key + " skipped: session user id is not a UUID.");
        co_return std::nullopt;
    }
    // Client and session are copied into the frame, so the request keeps valid ones even if the
    // hub is destroyed or changes its session while the read is suspended.
    auto client = hub->Client();
    const PN::Session session = *hub->Session();
    std::vector<PN::StorageObjectId> ids{PN::StorageObjectId{collection, key, *owner, ""}};
    std::exception_ptr error;
    std::vector<PN::StorageObject> objects;
    try {
        auto read = client->ReadStorageObjectsAsync(session, std::move(ids));
        objects = co_await read;
    } catch (...) {
        error = std::current_exception();
    }
    hub = life->hub;
    if (error) {
        NakamaDebugLog::Warn("Storage read " + collection + "/" + key + " failed: " + CloudMessageOf(error));
        // A failed read of the main document must not look like an absent one.
        if (key == NakamaPlayerStorageMerge::CanonicalKey) std::rethrow_exception(error);
        co_return std::nullopt;
    }
    // An object that exists but holds only blank text is treated like an absent one, so its
    // revisions are not observed either.
    if (objects.empty() || IsBlank(objects.front().value)) co_return std::nullopt;
    // The revisions are noted only while the hub still exists; the entry itself is returned in
    // both cases.
    if (hub) hub->Cloud().ObserveAdminCurrencyRevision(sessionUser, key, objects.front().value);
    co_return Profile::NakamaStorageEntry(objects.front().value, objects.front().updateTime);
}

Task<std::optional<Profile::NakamaStorageEntry>> NakamaControllerCloud::TryReadStorageEntryAsync(std::string collection,
                                                                                   std::string key) {
    return ReadOwnEntryFrame(hub_.LifeHandle(), std::move(collection), std::move(key));
}

Task<std::optional<NakamaPlayerStorageMerge::BestChoice>> NakamaControllerCloud::LoadBestCloudDocumentAsync() { return LoadBestFrame(hub_.LifeHandle()); }

Task<std::optional<NakamaPlayerStorageMerge::BestChoice>> NakamaControllerCloud::LoadBestFrame(std::shared_ptr<Life> life) {
    auto* hub = life->hub;
    if (!hub || !NakamaController::ShouldAttemptNakamaCloud()) co_return std::nullopt;
    // Connects only when something is missing. The session is tested again afterwards, because the
    // hub or its session may have changed during the await.
    if (!hub->IsConnected() || !hub->Client() || !hub->Session()) {
        auto connect = hub->ConnectLocalAsync();
        const bool ok = co_await connect;
        hub = life->hub;
        if (!hub || !ok || !hub->Session()) co_return std::nullopt;
    }
    const std::string userId = hub->Session()->UserId();
    // Blocks before the first read, so a save started while the reads are suspended is refused in
    // CloudSaveRpcFrame. An exception from here on leaves the user blocked until a later load
    // completes.
    hub->Cloud().profileSaveBlockedUsers_.insert(userId);
    PlayerDataLoginLog::SessionSnapshot("LoadPlayerDataBundle", &*hub->Session());

    // One after the other, in this order; an error of "json_profile_v3" ends the load here.
    auto readBundle = ReadOwnEntryFrame(life, std::string(ProfileStorageCollection), std::string(NakamaPlayerStorageMerge::BundleKey));
    const auto bundleAll = co_await readBundle;
    auto readCanonical = ReadOwnEntryFrame(life, std::string(ProfileStorageCollection), std::string(NakamaPlayerStorageMerge::CanonicalKey));
    const auto canonical = co_await readCanonical;
    auto readLegacy = ReadOwnEntryFrame(life, std::string(ProfileStorageCollection), std::string(NakamaPlayerStorageMerge::LegacyProfileKey));
    const auto legacy = co_await readLegacy;
    PlayerDataLoginLog::StorageFetchSummary("LoadPlayerDataBundle", bundleAll.has_value(), canonical.has_value(), legacy.has_value());

    // Choosing comes before the unblocking below: if it throws, the block stays and the unread
    // cloud profile cannot be overwritten by a save.
    auto choice = NakamaPlayerStorageMerge::ChooseBest(bundleAll, canonical, legacy);
    hub = life->hub;
    // Unblocks only while the session still belongs to the user whose documents were read. Finding
    // no usable document also unblocks, so a player with nothing in the cloud yet can make a first
    // save.
    if (hub && hub->Session() && hub->Session()->UserId() == userId) hub->Cloud().profileSaveBlockedUsers_.erase(userId);
    co_return choice;
}

Task<std::optional<Profile::NakamaPlayerDataBundle>> NakamaControllerCloud::LoadPlayerDataBundleAsync() { return LoadBundleFrame(hub_.LifeHandle()); }

Task<std::optional<Profile::NakamaPlayerDataBundle>> NakamaControllerCloud::LoadBundleFrame(std::shared_ptr<Life> life) {
    auto load = LoadBestFrame(life);
    auto choice = co_await load;
    if (!choice) co_return std::nullopt;
    co_return std::move(choice->bundle);
}

Task<std::shared_ptr<Profile::PlayerProfileV3>> NakamaControllerCloud::LoadPlayerProfileAsync() { return LoadProfileFrame(hub_.LifeHandle()); }

Task<std::shared_ptr<Profile::PlayerProfileV3>> NakamaControllerCloud::LoadProfileFrame(std::shared_ptr<Life> life) {
    auto load = LoadBundleFrame(life);
    auto bundle = co_await load;
    // Null stands both for a load that gave no bundle and for a bundle without a profile; callers
    // cannot tell the two apart. A failed canonical read arrives as an exception instead.
    co_return bundle ? bundle->PlayerProfileV3 : nullptr;
}

// ---------------------------------------------------------------- save

std::string NakamaControllerCloud::CloudProfileJson(const Profile::PlayerProfileV3& profile, bool indented) {
    const auto json = Profile::JsonCodec::RecordToJson(profile, Profile::JsonCodec::WriteMode::Cloud);
    // An indent of -1 writes a single line. The replace handler swaps invalid UTF-8 for the
    // replacement character; the default handler would throw, and one bad byte in a name would
    // stop the save.
    return json.dump(indented ? 2 : -1, ' ', false, Profile::JsonCodec::Json::error_handler_t::replace);
}

std::string NakamaControllerCloud::ProfileCloudSavePayload(const Profile::PlayerProfileV3& profile, std::int64_t adminCurrencyRevision,
                                                      std::int64_t onlineEntryRevision) {
    Profile::JsonCodec::Json payload = Profile::JsonCodec::Json::object();
    payload["profile"] = Profile::JsonCodec::RecordToJson(profile, Profile::JsonCodec::WriteMode::Cloud);
    payload["adminCurrencyRevision"] = adminCurrencyRevision;
    payload["onlineEntryRevision"] = onlineEntryRevision;
    return payload.dump(-1, ' ', false, Profile::JsonCodec::Json::error_handler_t::replace);
}

Task<bool> NakamaControllerCloud::ProfileCloudSaveRpcAsync(std::shared_ptr<Profile::PlayerProfileV3> profile) {
    return CloudSaveRpcFrame(hub_.LifeHandle(), std::move(profile));
}

// The last step of every profile upload. It neither connects nor checks the cloud gate:
// SaveDocumentsFrame does both first, whereas ProfileCloudSaveRpcAsync comes straight here and
// gets false without a client or session.
Task<bool> NakamaControllerCloud::CloudSaveRpcFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile) {
    auto* hub = life->hub;
    if (!hub || !profile || !hub->Client() || !hub->Session()) co_return false;
    const std::string userId = hub->Session()->UserId();
    // The block is tested here, not in the callers, so that both ways into the upload obey it.
    if (hub->Cloud().IsProfileSaveBlocked(userId)) {
        CloudTrace(CloudSaveBlockedTrace);
        co_return false;
    }
    // The profile goes as an object; written with the cloud settings (indented when asked, which
    // the embedding does not keep).
    const std::string payload =
        ProfileCloudSavePayload(*profile, hub->Cloud().AdminCurrencyRevisionOf(userId), hub->Cloud().OnlineEntryRevisionOf(userId));
    // The profile is already text at this point, so changes made to the shared profile during the
    // call do not reach this upload.
    auto client = hub->Client();
    const PN::Session session = *hub->Session();
    PN::RpcResult reply;
    std::exception_ptr error;
    try {
        auto call = client->RpcAsync(session, std::string(ProfileCloudSaveRpc), payload);
        reply = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        CloudError("profile_cloud_save exception: " + CloudMessageOf(error));
        co_return false;
    }
    // A reply that arrives is not yet a success: the function reports its own refusals inside the
    // payload, so the parsed Success flag decides.
    const auto result = Economy::EconomyService::ParseResponse(reply.payload);
    if (result.Success) co_return true;
    CloudError("profile_cloud_save failed: " + result.ErrorCode + " " + result.ErrorMessage);
    co_return false;
}

// Saves the module's profile with its wallet published first. SavePlayerProfileAsync takes the
// same path but passes false and leaves the wallet step out.
Task<bool> NakamaControllerCloud::SavePlayerCloudDocumentsAsync(Profile::ProfileModule* module) {
    auto bundle = Profile::NakamaPlayerDataBundle::FromProfileModule(module);
    if (!bundle) {
        CloudTrace("SavePlayerCloudDocuments: no profile to save.");
        return Task<bool>::FromResult(false);
    }
    return SaveDocumentsFrame(hub_.LifeHandle(), bundle->PlayerProfileV3, true);
}

Task<bool> NakamaControllerCloud::SavePlayerProfileAsync(std::shared_ptr<Profile::PlayerProfileV3> profile) {
    if (!profile) return Task<bool>::FromResult(false);
    return SaveDocumentsFrame(hub_.LifeHandle(), std::move(profile), false);
}

Task<bool> NakamaControllerCloud::SaveDocumentsFrame(std::shared_ptr<Life> life, std::shared_ptr<Profile::PlayerProfileV3> profile,
                                                bool publishWallet) {
    auto* hub = life->hub;
    if (!hub) co_return false;
    if (!NakamaController::ShouldAttemptNakamaCloud()) {
        CloudTrace("SavePlayerCloudDocuments: cloud gate closed — profile kept locally only.");
        co_return false;
    }
    if (!hub->IsConnected() || !hub->Client() || !hub->Session()) {
        auto connect = hub->ConnectLocalAsync();
        const bool ok = co_await connect;
        hub = life->hub;
        if (!hub || !ok || !hub->Session()) co_return false;
    }
    // Tested before the wallet is published, so a session with an unusable id causes no economy
    // call.
    if (!NormalizeUserId(hub->Session()->UserId())) {
        CloudError("SavePlayerCloudDocuments: session user id is not a valid UUID: '" + hub->Session()->UserId() + "'.");
        co_return false;
    }
    // A profile without a wallet skips publishing and goes straight to the upload.
    if (publishWallet && profile->Wallet) {
        // Starts as false so that an exception and a plain refusal end alike: the profile is not
        // uploaded unless the wallet was published.
        bool published = false;
        try {
            auto publish = Economy::EconomyService::PublishWalletBeforeCloudSaveAsync(profile->Wallet);
            published = co_await publish;
        } catch (const std::exception& e) {
            CloudError(std::string("SavePlayerCloudDocuments: economy publish failed: ") + e.what());
        }
        if (!published) {
            CloudTrace("SavePlayerCloudDocuments: economy publish incomplete — cloud profile write skipped (needsCloudSync kept).");
            co_return false;
        }
        // Publishing may outlast the hub. The revisions are read only inside CloudSaveRpcFrame,
        // after this point, so one observed during publishing is already in the payload.
        hub = life->hub;
        if (!hub) co_return false;
    }
    try {
        auto save = CloudSaveRpcFrame(life, profile);
        // Awaited inside the try block; returning the task unawaited would let its exceptions pass
        // this handler.
        co_return co_await save;
    } catch (const std::exception& e) {
        CloudError(std::string("SavePlayerCloudDocuments: ") + e.what());
    }
    co_return false;
}

// ---------------------------------------------------------------- storage writes with version refresh

bool NakamaControllerCloud::IsStorageVersionConflict(std::exception_ptr error) {
    // Recognises a conflict by the error's wording, searching the nested errors too. The text is
    // lowercased first, so the phrase searched for must stay lowercase. A null error is no
    // conflict.
    return error && Quillmoor::Core::Util::ToLowerAscii(FullText(error)).find("version check failed") != std::string::npos;
}

Task<std::vector<PN::WriteStorageObject>> NakamaControllerCloud::RefreshStorageWriteVersionsAsync(std::vector<PN::WriteStorageObject> writes) {
    return RefreshVersionsFrame(hub_.LifeHandle(), std::move(writes));
}

Task<std::vector<PN::WriteStorageObject>> NakamaControllerCloud::RefreshVersionsFrame(std::shared_ptr<Life> life,
                                                                                 std::vector<PN::WriteStorageObject> writes) {
    auto* hub = life->hub;
    if (!hub || !hub->Client() || !hub->Session()) co_return writes;
    const auto owner = NormalizeUserId(hub->Session()->UserId());
    if (!owner) co_return writes;
    auto client = hub->Client();
    const PN::Session session = *hub->Session();
    // Starts as a full copy, so a skipped, absent or unreadable object keeps the caller's version,
    // and the result has the same size and order as the input.
    std::vector<PN::WriteStorageObject> refreshed = writes;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const auto& w = writes[i];
        if (IsBlank(w.collection) || IsBlank(w.key)) continue;
        std::vector<PN::StorageObjectId> ids{PN::StorageObjectId{w.collection, w.key, *owner, ""}};
        try {
            auto read = client->ReadStorageObjectsAsync(session, std::move(ids));
            const auto objects = co_await read;
            if (!objects.empty() && !IsBlank(objects.front().version)) {
                PN::WriteStorageObject copy = w;
                copy.version = objects.front().version;
                refreshed[i] = std::move(copy);
            }
        } catch (const std::exception& e) {
            CloudTrace("Storage version read " + w.collection + "/" + w.key + " failed: " + e.what());
        }
    }
    co_return refreshed;
}

Task<bool> NakamaControllerCloud::WriteStorageObjectsWithRetryAsync(std::vector<PN::WriteStorageObject> writes, int attempts) {
    return WriteRetryFrame(hub_.LifeHandle(), std::move(writes), attempts);
}

Task<bool> NakamaControllerCloud::WriteRetryFrame(std::shared_ptr<Life> life, std::vector<PN::WriteStorageObject> writes, int attempts) {
    auto* hub = life->hub;
    if (!hub || writes.empty() || !hub->Client() || !hub->Session()) co_return false;
    auto clock = hub->Clock();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Refreshes before every attempt, the first included. A version found on the server
        // replaces the caller's, so a conflict then means the object changed between this read and
        // the write.
        auto refresh = RefreshVersionsFrame(life, writes);
        writes = co_await refresh;
        hub = life->hub;
        if (!hub || !hub->Client() || !hub->Session()) co_return false;
        auto client = hub->Client();
        const PN::Session session = *hub->Session();
        std::exception_ptr error;
        try {
            auto write = client->WriteStorageObjectsAsync(session, writes);
            co_await write;
            co_return true;
        } catch (...) {
            // The error is carried out of the handler because co_await is not allowed inside a
            // catch block, and a retry has to wait.
            error = std::current_exception();
        }
        // Only version conflicts are retried; other errors end the write at once. With attempts =
        // 3 the waits are 75 ms and 150 ms, and a third conflict is logged and returns false
        // without waiting.
        if (IsStorageVersionConflict(error) && attempt + 1 < attempts) {
            auto wait = Wait(clock, std::chrono::milliseconds(75 * (attempt + 1)));
            co_await wait;
            continue;
        }
        CloudError("Storage write failed: " + CloudMessageOf(error));
        co_return false;
    }
    // Reached only when `attempts` is zero or negative, as every pass through the loop returns or
    // goes on to another attempt.
    co_return false;
}

}  // namespace Quillmoor::Nakama
