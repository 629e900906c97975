/*
 * Loads a social-action document from cloud storage and writes its values over a record the caller
 * owns. A load goes through fetch with timeout, unwrapping, parsing and validation; a valid
 * document is also saved in PlayerPrefs, and any failure falls back to that saved copy, then to
 * the record as it was. The state, the running load and the last failure reason are static and
 * shared by all callers, so overlapping calls join one load. Once a load has succeeded, remotely
 * or from the cache, later calls fetch nothing.
 */
#include "home_ui/social/social_action_remote_loader.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "core/networking/storage_document.h"
#include "platform/prefs/player_prefs.h"
#include "platform/tasks/frame_scheduler.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::HomeDesign::Social {

using nlohmann::json;
namespace StorageDocument = Core::Networking::StorageDocument;
using StorageDocument::IsBlank;
using StorageDocument::PayloadError;
using StorageDocument::ReadBool;
using StorageDocument::ReadInteger;
using StorageDocument::ReadString;
using StorageDocument::Trim;
using StorageDocument::TypeName;

namespace {

// The qualified call is needed: a plain IsBlank here would find only this overload, turn the
// string back into an optional and recurse without end.
bool IsBlank(const std::optional<std::string>& s) { return !s || StorageDocument::IsBlank(*s); }

// Wrapped text and the payload itself both go through this, so the same size and depth limits hold
// for each.
json ParseBounded(const std::string& text) {
    return StorageDocument::ParseBounded(text, {SocialActionRemoteLoader::MaxDocumentBytes,
                                                SocialActionRemoteLoader::MaxDocumentDepth,
                                                "the document is larger than 64 KiB", "the document nests too deep"});
}

SocialActionRemoteEnvironment DefaultEnvironment() {
    using Nakama::NakamaController;
    SocialActionRemoteEnvironment env;
    env.shouldAttemptCloud = [] { return NakamaController::ShouldAttemptNakamaCloud(); };
    env.hasHub = [] { return NakamaController::Instance() != nullptr; };
    // The hub is looked up at each read, not captured, since it may come or go between retries.
    // Without one the read ends at once with nothing.
    env.readStorage = [](std::string collection, std::string key, std::string owner) {
        auto* hub = NakamaController::Instance();
        if (!hub) return Platform::Task<std::optional<std::string>>::FromResult(std::optional<std::string>());
        return hub->Storage().TryReadStorageValueForUserAsync(std::move(collection), std::move(key), std::move(owner));
    };
    // Milliseconds to seconds; dividing by 1000.0 keeps the fraction, so 250 becomes 0.25 and not
    // 0.
    env.delay = [](int ms) { return Platform::DelayRealtime(ms / 1000.0); };
    return env;
}

}  // namespace

// Fills only the gaps and keeps the result in env_, so defaults are built once until a reset.
const SocialActionRemoteEnvironment& SocialActionRemoteLoader::Env() {
    // Whatever a test left out comes from the hub.
    if (!env_.shouldAttemptCloud || !env_.readStorage || !env_.delay) {
        SocialActionRemoteEnvironment d = DefaultEnvironment();
        if (!env_.shouldAttemptCloud) env_.shouldAttemptCloud = d.shouldAttemptCloud;
        if (!env_.readStorage) {
            env_.readStorage = d.readStorage;
            // The hub check belongs with the hub's own reader. A supplied reader without a hasHub
            // gets the check below that answers true, as it may need no hub.
            if (!env_.hasHub) env_.hasHub = d.hasHub;
        }
        if (!env_.delay) env_.delay = d.delay;
    }
    if (!env_.hasHub) env_.hasHub = [] { return true; };
    return env_;
}

// Leaves the document saved in PlayerPrefs alone, so a failed load after this can still end as
// LoadedFromCache.
void SocialActionRemoteLoader::ResetForTests() {
    state_ = SocialActionLoadState::NeverLoaded;
    inFlightLoad_.reset();
    lastFailureReason_ = "None";
    isInstagramEnabled_ = true;
    env_ = {};
}

// Keeps only the latest reason. A remote success sets it back to "None", whereas a load rescued by
// the cache still shows why the remote part failed.
void SocialActionRemoteLoader::Fail(const std::string& reason) {
    lastFailureReason_ = reason;
    Log("Failure: " + reason);
}

void SocialActionRemoteLoader::Log(const std::string&) {}

// Null gives a null result and leaves the state alone. Failed and NeverLoaded both lead to a new
// load, so a failure can be retried by calling again.
Platform::Task<SocialActionData*> SocialActionRemoteLoader::LoadAndApplyAsync(SocialActionData* fallbackData) {
    if (!fallbackData) {
        Fail("Fallback SocialActionData is null.");
        return Platform::Task<SocialActionData*>::FromResult(nullptr);
    }
    if (state_ == SocialActionLoadState::Loading && inFlightLoad_) return AwaitInFlightAsync(fallbackData);
    // The record comes back as it was passed in; nothing is applied to it a second time.
    if (state_ == SocialActionLoadState::LoadedFromRemote || state_ == SocialActionLoadState::LoadedFromCache)
        return Platform::Task<SocialActionData*>::FromResult(fallbackData);
    auto load = LoadInternalAsync(fallbackData);
    // A load that ended at once has cleared its slot already.
    if (!load.IsCompleted()) inFlightLoad_ = load;
    if (!inFlightLoad_) return load;
    return AwaitInFlightAsync(fallbackData);
}

Platform::Task<SocialActionData*> SocialActionRemoteLoader::AwaitInFlightAsync(SocialActionData* fallbackData) {
    if (!inFlightLoad_) return Platform::Task<SocialActionData*>::FromResult(fallbackData);
    // The lambda holds its own copy of the task, because the load empties inFlightLoad_ when it
    // ends, while others may still be waiting on it.
    return StorageDocument::ResultOr<SocialActionData*>([load = *inFlightLoad_] { return load; }, fallbackData,
                                                        [](const std::string& error) {
                                                            Fail("AwaitInFlight exception: " + error);
                                                            state_ = SocialActionLoadState::Failed;
                                                        });
}

// Exceptions from the fetch, the parsing or the save are caught here and lead to the fallback. The
// record must outlive the wait: it is held by plain pointer and written after the fetch.
Platform::Task<SocialActionData*> SocialActionRemoteLoader::LoadInternalAsync(SocialActionData* data) {
    state_ = SocialActionLoadState::Loading;
    try {
        auto fetch = FetchJsonWithTimeoutAsync();
        std::optional<std::string> text = co_await fetch;
        if (!text || IsBlank(*text)) {
            ApplyPersistentCacheOrFallback(*data);
        } else {
            const std::string unwrapped = UnwrapStorageJson(*text);
            auto dto = DeserializePayload(unwrapped);
            if (IsValidPayload(dto)) {
                ApplyDtoToAsset(*dto, *data);
                isInstagramEnabled_ = dto->Enabled;
                // Saved only after validation, so a bad document never replaces the last good one.
                // The unwrapped text is stored, not the raw storage value.
                SavePersistentCache(unwrapped);
                state_ = SocialActionLoadState::LoadedFromRemote;
                lastFailureReason_ = "None";
            } else {
                Fail("Invalid payload after parse.");
                ApplyPersistentCacheOrFallback(*data);
            }
        }
    } catch (const std::exception& e) {
        Fail("Unexpected: " + TypeName(e) + ": " + e.what());
        ApplyPersistentCacheOrFallback(*data);
    }
    // Every path above has set a final state by now. Emptying the slot lets a call after a failure
    // start a new load instead of joining this one.
    if (state_ != SocialActionLoadState::Loading) inFlightLoad_.reset();
    co_return data;
}

// The timeout covers the whole fetch, including its retries and the pauses between them.
Platform::Task<std::optional<std::string>> SocialActionRemoteLoader::FetchJsonWithTimeoutAsync() {
    return StorageDocument::WithTimeout(
        FetchJsonAsync(), FetchTimeoutMs, [](int ms, Platform::CancellationToken) { return Env().delay(ms); },
        [] { Fail("Timeout after " + std::to_string(FetchTimeoutMs) + "ms."); });
}

// Both checks come before the first read, so being offline or having no hub fails at once without
// using up retries.
Platform::Task<std::optional<std::string>> SocialActionRemoteLoader::FetchJsonAsync() {
    const auto& env = Env();
    if (!env.shouldAttemptCloud()) {
        Fail("ShouldAttemptNakamaCloud=false (Offline mode or no network).");
        co_return std::nullopt;
    }
    if (!env.hasHub()) {
        Fail("NakamaController not found.");
        co_return std::nullopt;
    }
    auto read = StorageDocument::ReadWithRetries(
        [readStorage = env.readStorage] { return readStorage(StorageCollection, StorageKey, PublicSystemStorageUserId); },
        FetchRetryCount, FetchRetryDelayMs, [](int ms, Platform::CancellationToken) { return Env().delay(ms); });
    std::optional<std::string> value = co_await read;
    if (value) co_return value;
    Fail("Storage read failed after all retries.");
    co_return std::nullopt;
}

// Handles a document stored as a JSON string literal: the decoder takes the text inside the quotes
// and trims it. A literal that is not a string, or holds only blanks, gives nothing.
std::string SocialActionRemoteLoader::UnwrapStorageJson(const std::string& text) {
    return StorageDocument::Unwrap(text, [](const std::string& literal) -> std::optional<std::string> {
        json decoded = ParseBounded(literal);
        if (!decoded.is_string()) return std::nullopt;
        std::string inner = Trim(decoded.get<std::string>());
        if (inner.empty()) return std::nullopt;
        return inner;
    });
}

// All or nothing: if one field can't be read, the exception drops the whole document and no
// half-filled dto gets out. Unknown keys don't fail it; they are kept in ExtensionData.
std::optional<SocialActionRemoteDto> SocialActionRemoteLoader::DeserializePayload(const std::string& text) {
    try {
        json root = ParseBounded(text);
        if (!root.is_object()) throw PayloadError("the document is not an object");
        SocialActionRemoteDto dto;
        for (const auto& [key, value] : root.items()) {
            if (value.is_null()) continue;  // null keeps the default
            if (key == "version") dto.Version = ReadInteger<std::int32_t>(value, "version");
            else if (key == "username") dto.Username = ReadString(value, "username");
            else if (key == "linkAddress") dto.LinkAddress = ReadString(value, "linkAddress");
            else if (key == "showName") dto.ShowName = ReadString(value, "showName");
            else if (key == "gemAmount") dto.GemAmount = ReadInteger<std::int32_t>(value, "gemAmount");
            else if (key == "enabled") dto.Enabled = ReadBool(value, "enabled");
            else if (key == "alertMessage") dto.AlertMessage = ReadString(value, "alertMessage");
            else dto.ExtensionData[key] = value;
        }
        return dto;
    } catch (const std::exception& e) {
        Fail(std::string("JSON deserialize failed: ") + e.what());
        return std::nullopt;
    }
}

// A full link wins over a user name. With a blank linkAddress and the username " glim ", the
// result is the app link ending in "username=glim". Empty when both are blank, which
// IsValidPayload takes as a refusal.
std::string SocialActionRemoteLoader::ResolveLinkAddress(const SocialActionRemoteDto& dto) {
    if (!IsBlank(dto.LinkAddress)) return Trim(*dto.LinkAddress);
    if (!IsBlank(dto.Username)) return "instagram://user?username=" + Trim(*dto.Username);
    return {};
}

bool SocialActionRemoteLoader::IsValidPayload(const std::optional<SocialActionRemoteDto>& dto) {
    return dto && !ResolveLinkAddress(*dto).empty();
}

// Blank or non-positive fields leave the record's own values in place: a payload with a link, a
// blank showName and gemAmount 0 changes only LinkAddress. The alert message goes into
// Description.
void SocialActionRemoteLoader::ApplyDtoToAsset(const SocialActionRemoteDto& dto, SocialActionData& data) {
    if (std::string link = ResolveLinkAddress(dto); !link.empty()) data.LinkAddress = std::move(link);
    if (!IsBlank(dto.ShowName)) data.ShowName = *dto.ShowName;
    if (dto.GemAmount > 0) data.GemAmount = dto.GemAmount;
    if (!IsBlank(dto.AlertMessage)) data.Description = *dto.AlertMessage;
}

void SocialActionRemoteLoader::SavePersistentCache(const std::string& text) {
    if (IsBlank(text)) return;
    Platform::PlayerPrefs::SetString(CachedJsonPrefKey, Trim(text));
    Platform::PlayerPrefs::Save();
}

// False leaves the record untouched, since applying comes only after validation. True also
// restores the enabled flag from the saved document, so a switched-off action stays off while the
// cloud can't be reached.
bool SocialActionRemoteLoader::TryApplyPersistentCache(SocialActionData& data) {
    std::string cached;
    try {
        cached = Platform::PlayerPrefs::GetString(CachedJsonPrefKey);
    } catch (const std::exception&) {
        return false;
    }
    if (IsBlank(cached)) return false;
    // The reason of the remote failure stays: a cached document is read quietly.
    const std::string reason = lastFailureReason_;
    auto dto = DeserializePayload(UnwrapStorageJson(cached));
    lastFailureReason_ = reason;
    if (!IsValidPayload(dto)) return false;
    ApplyDtoToAsset(*dto, data);
    isInstagramEnabled_ = dto->Enabled;
    return true;
}

// Sets the final state of each load that did not succeed remotely. Failed means that no saved
// document could be used and the caller's record still holds its own values.
void SocialActionRemoteLoader::ApplyPersistentCacheOrFallback(SocialActionData& data) {
    state_ = TryApplyPersistentCache(data) ? SocialActionLoadState::LoadedFromCache : SocialActionLoadState::Failed;
}

}  // namespace Quillmoor::HomeDesign::Social
