#pragma once
// CharacterCache: the story characters' portraits, loaded once from the "Characters" label through
// the bound AssetLoader (its owner) and answered synchronously, with "Kelvra_Excited" as the fallback.
// A preload counts only when every sprite the catalogue lists loaded and the fallback is among them;
// otherwise the cache stays empty and the next EnsureReadyAsync tries again. The first success writes
// the preference "CharactersDownloadedSuccessfully" = 1 (kept across runs). Main thread only.
//   Initialize(loader), DetachLoaderIfCurrent(loader), EnsureReadyAsync() / PreloadCharacters(),
//   RequestRetry(), GetCharacter(key), GetCharacterAsync(key), GetFallback(), IsReady(),
//   HasDownloadedSuccessfully(), PreloadTask(). ResetForTests() is the reset point.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/asset_loader.h"
#include "core/content/character_sprite_key_utility.h"
#include "platform/render/sprite.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Core::AssetStreaming {

class CharacterCache {
public:
    static constexpr std::string_view CharacterLabel = "Characters";
    static constexpr std::string_view FallbackKey = "Kelvra_Excited";
    static constexpr std::string_view PrefCharactersDownloadedSuccessfully =
        "CharactersDownloadedSuccessfully";

    // Binds the loader (held weakly: a loader that is gone counts as unbound).
    static void Initialize(const std::shared_ptr<AssetLoader>& assetLoader);
    static void DetachLoaderIfCurrent(const std::shared_ptr<AssetLoader>& loader);
    static Platform::Task<void> EnsureReadyAsync();
    static Platform::Task<void> PreloadCharacters() { return EnsureReadyAsync(); }
    static void RequestRetry();

    static std::shared_ptr<Platform::Sprite> GetCharacter(std::string_view key);
    static Platform::Task<std::shared_ptr<Platform::Sprite>> GetCharacterAsync(std::string key);
    static std::shared_ptr<Platform::Sprite> GetFallback();

    static bool IsReady();
    static bool HasDownloadedSuccessfully();
    static Platform::Task<void> PreloadTask() { return EnsureReadyAsync(); }

    // Inspection for tools and tests.
    static std::size_t EntryCount();
    static std::shared_ptr<AssetLoader> BoundLoader();
    static void ResetForTests();

private:
    static Platform::Task<void> PreloadCharactersInternalAsync();
    static Platform::Task<std::shared_ptr<Platform::Sprite>> LoadOnDemand(std::string key);
    static bool IsCurrentOwner(const std::shared_ptr<AssetLoader>& loader);
    static void ClearFailedAttempt(const std::shared_ptr<AssetLoader>& loader);
    static void MarkDownloadedSuccessfully();
    static void LogOwnershipLost(std::string_view afterStep);
};

}  // namespace Quillmoor::Core::AssetStreaming
