#pragma once
// SocialActionRemoteLoader: the Instagram action retuned without an app update. The game server
// keeps one small JSON document in storage ("social_actions" / "instagram", owned by the nil
// user); one load at start reads it through the game-server hub with a retry and a time limit,
// overlays it on the built-in Instagram record in memory, takes its on/off switch and keeps the
// document in a preference so that a later start without a connection still uses it. No failure
// reaches the caller: the record carries the best values there are (server, cache, built-in).
// Main thread only; all state is static, with one reset point for tests.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "home_design/ui/standin_home_ui_records.h"
#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Social {

// The storage document. Members that are missing or null keep these defaults.
struct SocialActionRemoteDto {
    std::int32_t Version = 0;
    std::optional<std::string> Username;
    std::optional<std::string> LinkAddress;
    std::optional<std::string> ShowName;
    std::int32_t GemAmount = 0;
    bool Enabled = true;
    std::optional<std::string> AlertMessage;
    std::map<std::string, nlohmann::json> ExtensionData;
};

enum class SocialActionLoadState { NeverLoaded = 0, Loading = 1, LoadedFromRemote = 2, LoadedFromCache = 3, Failed = 4 };

// What the loader needs of the game-server hub; the default asks NakamaController.
struct SocialActionRemoteEnvironment {
    std::function<bool()> shouldAttemptCloud;
    // False when there is no hub.
    std::function<bool()> hasHub;
    std::function<Platform::Task<std::optional<std::string>>(std::string collection, std::string key,
                                                             std::string ownerUserId)>
        readStorage;
    // A wait of real time; the default waits on the frame loop.
    std::function<Platform::Task<void>(int milliseconds)> delay;
};

class SocialActionRemoteLoader {
public:
    static constexpr const char* StorageCollection = "social_actions";
    static constexpr const char* StorageKey = "instagram";
    static constexpr const char* PublicSystemStorageUserId = "00000000-0000-0000-0000-000000000000";
    static constexpr int FetchTimeoutMs = 10000;
    static constexpr int FetchRetryCount = 2;
    static constexpr int FetchRetryDelayMs = 1000;
    static constexpr const char* LogTag = "[SOCIAL][REMOTE]";
    static constexpr const char* CachedJsonPrefKey = "SocialAction:Instagram:CachedJson";
    // Bounds of a document read at all (server or cache).
    static constexpr std::size_t MaxDocumentBytes = 64 * 1024;
    static constexpr int MaxDocumentDepth = 8;

    // The record is changed in place and handed back; it must outlive the load. Nothing for no record.
    static Platform::Task<SocialActionData*> LoadAndApplyAsync(SocialActionData* fallbackData);

    static bool IsInstagramEnabled() { return isInstagramEnabled_; }
    static const std::string& LastFailureReason() { return lastFailureReason_; }
    static SocialActionLoadState State() { return state_; }
    static bool LoadedFromRemote() { return state_ == SocialActionLoadState::LoadedFromRemote; }
    static bool LoadedFromPersistentCache() { return state_ == SocialActionLoadState::LoadedFromCache; }
    static bool HasRemoteConfig() { return LoadedFromRemote() || LoadedFromPersistentCache(); }

    static void Install(SocialActionRemoteEnvironment environment) { env_ = std::move(environment); }
    static void ResetForTests();

    // The document's steps, open for tests.
    static std::string UnwrapStorageJson(const std::string& text);
    static std::optional<SocialActionRemoteDto> DeserializePayload(const std::string& text);
    static std::string ResolveLinkAddress(const SocialActionRemoteDto& dto);
    static bool IsValidPayload(const std::optional<SocialActionRemoteDto>& dto);
    static void ApplyDtoToAsset(const SocialActionRemoteDto& dto, SocialActionData& data);

private:
    static Platform::Task<SocialActionData*> AwaitInFlightAsync(SocialActionData* fallbackData);
    static Platform::Task<SocialActionData*> LoadInternalAsync(SocialActionData* data);
    static Platform::Task<std::optional<std::string>> FetchJsonWithTimeoutAsync();
    static Platform::Task<std::optional<std::string>> FetchJsonAsync();
    static void SavePersistentCache(const std::string& json);
    static bool TryApplyPersistentCache(SocialActionData& data);
    static void ApplyPersistentCacheOrFallback(SocialActionData& data);
    static void Fail(const std::string& reason);
    static void Log(const std::string& message);
    static const SocialActionRemoteEnvironment& Env();

    static inline SocialActionLoadState state_ = SocialActionLoadState::NeverLoaded;
    static inline std::optional<Platform::Task<SocialActionData*>> inFlightLoad_;
    static inline std::string lastFailureReason_ = "None";
    static inline bool isInstagramEnabled_ = true;
    static inline SocialActionRemoteEnvironment env_;
};

}  // namespace Quillmoor::HomeDesign::Social
