#include "home_ui/social/social_action_remote_loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "platform/prefs/player_prefs.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"
#include "server/nakama_controller.h"

namespace Quillmoor::HomeDesign::Social {

using nlohmann::json;

namespace {

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}
bool IsBlank(const std::optional<std::string>& s) { return !s || IsBlank(*s); }

std::string Trim(const std::string& s) {
    auto b = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
    auto e = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string TypeName(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(e).name();
    std::free(name);
    return out;
}

// A member of the wrong type fails the whole document, like a parse error.
struct PayloadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::int32_t ReadInt(const json& j, const char* name) {
    if (!j.is_number_integer()) throw PayloadError(std::string("'") + name + "' is not an integer");
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw PayloadError(std::string("'") + name + "' is out of range");
        return static_cast<std::int32_t>(j.get<std::uint64_t>());
    }
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw PayloadError(std::string("'") + name + "' is out of range");
    return static_cast<std::int32_t>(v);
}

std::string ReadString(const json& j, const char* name) {
    if (!j.is_string()) throw PayloadError(std::string("'") + name + "' is not a string");
    return j.get<std::string>();
}

bool ReadBool(const json& j, const char* name) {
    if (!j.is_boolean()) throw PayloadError(std::string("'") + name + "' is not a boolean");
    return j.get<bool>();
}

json ParseBounded(const std::string& text) {
    if (text.size() > SocialActionRemoteLoader::MaxDocumentBytes) throw PayloadError("the document is larger than 64 KiB");
    bool tooDeep = false;
    json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= SocialActionRemoteLoader::MaxDocumentDepth)
            tooDeep = true;
        return !tooDeep;
    };
    json root = json::parse(text, limit);
    if (tooDeep) throw PayloadError("the document nests too deep");
    return root;
}

SocialActionRemoteEnvironment DefaultEnvironment() {
    using Nakama::NakamaController;
    SocialActionRemoteEnvironment env;
    env.shouldAttemptCloud = [] { return NakamaController::ShouldAttemptNakamaCloud(); };
    env.hasHub = [] { return NakamaController::Instance() != nullptr; };
    env.readStorage = [](std::string collection, std::string key, std::string owner) {
        auto* hub = NakamaController::Instance();
        if (!hub) return Platform::Task<std::optional<std::string>>::FromResult(std::optional<std::string>());
        return hub->TryReadStorageValueForUserAsync(std::move(collection), std::move(key), std::move(owner));
    };
    env.delay = [](int ms) { return Platform::DelayRealtime(ms / 1000.0); };
    return env;
}

}  // namespace

const SocialActionRemoteEnvironment& SocialActionRemoteLoader::Env() {
    // Whatever a test left out comes from the hub.
    if (!env_.shouldAttemptCloud || !env_.readStorage || !env_.delay) {
        SocialActionRemoteEnvironment d = DefaultEnvironment();
        if (!env_.shouldAttemptCloud) env_.shouldAttemptCloud = d.shouldAttemptCloud;
        if (!env_.readStorage) {
            env_.readStorage = d.readStorage;
            if (!env_.hasHub) env_.hasHub = d.hasHub;
        }
        if (!env_.delay) env_.delay = d.delay;
    }
    if (!env_.hasHub) env_.hasHub = [] { return true; };
    return env_;
}

void SocialActionRemoteLoader::ResetForTests() {
    state_ = SocialActionLoadState::NeverLoaded;
    inFlightLoad_.reset();
    lastFailureReason_ = "None";
    isInstagramEnabled_ = true;
    env_ = {};
}

void SocialActionRemoteLoader::Fail(const std::string& reason) {
    lastFailureReason_ = reason;
    Log("Failure: " + reason);
}

void SocialActionRemoteLoader::Log(const std::string&) {}

Platform::Task<SocialActionData*> SocialActionRemoteLoader::LoadAndApplyAsync(SocialActionData* fallbackData) {
    if (!fallbackData) {
        Fail("Fallback SocialActionData is null.");
        return Platform::Task<SocialActionData*>::FromResult(nullptr);
    }
    if (state_ == SocialActionLoadState::Loading && inFlightLoad_) return AwaitInFlightAsync(fallbackData);
    if (state_ == SocialActionLoadState::LoadedFromRemote || state_ == SocialActionLoadState::LoadedFromCache)
        return Platform::Task<SocialActionData*>::FromResult(fallbackData);
    auto load = LoadInternalAsync(fallbackData);
    // A load that ended at once has cleared its slot already.
    if (!load.IsCompleted()) inFlightLoad_ = load;
    if (!inFlightLoad_) return load;
    return AwaitInFlightAsync(fallbackData);
}

Platform::Task<SocialActionData*> SocialActionRemoteLoader::AwaitInFlightAsync(SocialActionData* fallbackData) {
    if (!inFlightLoad_) co_return fallbackData;
    auto load = *inFlightLoad_;
    std::string error;
    try {
        co_return co_await load;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown";
    }
    Fail("AwaitInFlight exception: " + error);
    state_ = SocialActionLoadState::Failed;
    co_return fallbackData;
}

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
    if (state_ != SocialActionLoadState::Loading) inFlightLoad_.reset();
    co_return data;
}

Platform::Task<std::optional<std::string>> SocialActionRemoteLoader::FetchJsonWithTimeoutAsync() {
    auto fetch = FetchJsonAsync();
    if (!fetch.IsCompleted()) {
        auto timer = Env().delay(FetchTimeoutMs);
        const std::size_t first = co_await Platform::WhenAny(fetch, timer);
        if (first != 0 && !fetch.IsCompleted()) {
            // The read goes on; its answer is dropped.
            Fail("Timeout after " + std::to_string(FetchTimeoutMs) + "ms.");
            co_return std::nullopt;
        }
    }
    co_return co_await fetch;
}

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
    for (int attempt = 0; attempt < FetchRetryCount; ++attempt) {
        auto read = env.readStorage(StorageCollection, StorageKey, PublicSystemStorageUserId);
        std::optional<std::string> value = co_await read;
        if (value && !IsBlank(*value)) co_return value;
        if (attempt < FetchRetryCount - 1) {
            auto wait = Env().delay(FetchRetryDelayMs);
            co_await wait;
        }
    }
    Fail("Storage read failed after all retries.");
    co_return std::nullopt;
}

std::string SocialActionRemoteLoader::UnwrapStorageJson(const std::string& text) {
    if (IsBlank(text)) return text;
    std::string trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
        try {
            json decoded = ParseBounded(trimmed);
            if (decoded.is_string()) {
                std::string inner = Trim(decoded.get<std::string>());
                if (!inner.empty()) return inner;
            }
        } catch (const std::exception&) {
        }
    }
    return trimmed;
}

std::optional<SocialActionRemoteDto> SocialActionRemoteLoader::DeserializePayload(const std::string& text) {
    try {
        json root = ParseBounded(text);
        if (!root.is_object()) throw PayloadError("the document is not an object");
        SocialActionRemoteDto dto;
        for (const auto& [key, value] : root.items()) {
            if (value.is_null()) continue;  // null keeps the default
            if (key == "version") dto.Version = ReadInt(value, "version");
            else if (key == "username") dto.Username = ReadString(value, "username");
            else if (key == "linkAddress") dto.LinkAddress = ReadString(value, "linkAddress");
            else if (key == "showName") dto.ShowName = ReadString(value, "showName");
            else if (key == "gemAmount") dto.GemAmount = ReadInt(value, "gemAmount");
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

std::string SocialActionRemoteLoader::ResolveLinkAddress(const SocialActionRemoteDto& dto) {
    if (!IsBlank(dto.LinkAddress)) return Trim(*dto.LinkAddress);
    if (!IsBlank(dto.Username)) return "instagram://user?username=" + Trim(*dto.Username);
    return {};
}

bool SocialActionRemoteLoader::IsValidPayload(const std::optional<SocialActionRemoteDto>& dto) {
    return dto && !ResolveLinkAddress(*dto).empty();
}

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

void SocialActionRemoteLoader::ApplyPersistentCacheOrFallback(SocialActionData& data) {
    state_ = TryApplyPersistentCache(data) ? SocialActionLoadState::LoadedFromCache : SocialActionLoadState::Failed;
}

}  // namespace Quillmoor::HomeDesign::Social
