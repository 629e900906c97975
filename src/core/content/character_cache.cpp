/*
 * Keeps one app-wide map of character sprites, filled by a preload through a bound AssetLoader and
 * extended by single loads on demand. Initialize binds the loader, EnsureReadyAsync shares one
 * preload among its callers, and lookups that miss turn to the sprite under FallbackKey. The lock
 * is not held across an await, so the loader can be replaced while a step waits; the coroutines
 * check the binding again before they store sprites. A preload can complete normally and still
 * leave the cache empty, so a finished task alone does not prove success.
 */
#include "core/content/character_cache.h"

#include "core/logging/game_log_calls.h"
#include "platform/prefs/player_prefs.h"

namespace Quillmoor::Core::AssetStreaming {

using Platform::Sprite;
using Platform::Task;
using Tolme::Logging::LogCategory;

// Tasks are made in one statement and awaited in the next (g++ 12 may destroy the argument temporaries
// of a call inside a co_await expression twice).
namespace {
// One cache for the whole app. The lock is re-entrant: EnsureReadyAsync starts the preload while
// holding it, and the preload's first step takes it again on the same thread.
struct CacheState {
    CharacterSpriteMap cache;
    std::recursive_mutex readySync;
    // Weak, so the cache does not prolong the loader's life; users lock it and must handle null.
    std::weak_ptr<AssetLoader> assetLoader;
    std::optional<Task<void>> ensureReadyTask;
};

CacheState& S() {
    static CacheState state;
    return state;
}

// Compares ownership, not addresses: neither side ordering before the other means both share one
// control block. The expired test is needed because an empty binding and a null loader would
// otherwise count as the same.
bool Same(const std::weak_ptr<AssetLoader>& bound, const std::shared_ptr<AssetLoader>& loader) {
    return !bound.owner_before(loader) && !loader.owner_before(bound) && !bound.expired();
}

// Having no task counts as finished, so callers can reset without a separate test.
bool Finished(const std::optional<Task<void>>& task) {
    return !task || task->IsCompleted();
}
}  // namespace

void CharacterCache::LogOwnershipLost(std::string_view afterStep) {
    GAME_LOG_INFO(
        LogCategory::AssetStreaming, "CharacterCache",
        "loader replaced during the preload (after " + std::string(afterStep) + "); its work is dropped");
    (void)afterStep;
}

void CharacterCache::Initialize(const std::shared_ptr<AssetLoader>& assetLoader) {
    if (!assetLoader) return;
    auto& s = S();
    std::lock_guard lock(s.readySync);
    auto bound = s.assetLoader.lock();
    // Binding the same loader again keeps the sprites; only a different live loader empties the
    // map. A null argument leaves the old binding in place.
    if (bound && bound != assetLoader) {
        s.cache.clear();
        if (Finished(s.ensureReadyTask)) s.ensureReadyTask.reset();  // a running preload notices by itself
    }
    s.assetLoader = assetLoader;
}

void CharacterCache::DetachLoaderIfCurrent(const std::shared_ptr<AssetLoader>& loader) {
    if (!loader) return;
    auto& s = S();
    std::lock_guard lock(s.readySync);
    // A late detach by a loader that was already replaced must not wipe the sprites or the binding
    // of its successor.
    if (!Same(s.assetLoader, loader)) return;
    s.cache.clear();
    if (Finished(s.ensureReadyTask)) s.ensureReadyTask.reset();
    s.assetLoader.reset();
}

bool CharacterCache::IsReady() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    return !s.cache.empty();
}

// Reads a stored preference, not the cache: it can be true right after a restart while no sprite
// is in memory.
bool CharacterCache::HasDownloadedSuccessfully() {
    return Platform::PlayerPrefs::GetInt(PrefCharactersDownloadedSuccessfully, 0) == 1;
}

Task<void> CharacterCache::EnsureReadyAsync() {
    if (IsReady()) return Platform::CompletedTask();
    auto& s = S();
    std::lock_guard lock(s.readySync);
    // Tested again because the lock was free between IsReady and the guard above.
    if (!s.cache.empty()) return Platform::CompletedTask();
    // A completed task with an empty cache is an attempt that produced nothing, for example
    // because its loader was replaced. Dropping it lets this call start a new one; a running task
    // is kept and shared.
    if (s.ensureReadyTask && s.ensureReadyTask->IsCompleted() && s.cache.empty()) s.ensureReadyTask.reset();
    if (!s.ensureReadyTask || s.ensureReadyTask->IsCanceled() || s.ensureReadyTask->IsFaulted())
        s.ensureReadyTask = PreloadCharactersInternalAsync();
    return *s.ensureReadyTask;
}

// Runs size, download, count and load in that order. A step that throws makes the task fail,
// whereas an expected failure clears the cache and returns normally. The local shared pointer
// keeps the loader alive until the end.
Task<void> CharacterCache::PreloadCharactersInternalAsync() {
    auto& s = S();
    std::shared_ptr<AssetLoader> loader;
    {
        std::lock_guard lock(s.readySync);
        loader = s.assetLoader.lock();
    }
    if (!loader) {
        ClearFailedAttempt(nullptr);
        co_return;
    }
    const std::string label(CharacterLabel);
    // Each step is awaited without rethrowing, so a failure can clear the cache before it propagates.
    auto failed = [&loader](const auto& task) {
        if (!task.IsFaulted() && !task.IsCanceled()) return false;
        ClearFailedAttempt(loader);
        return true;
    };

    Task<std::int64_t> sizeTask = loader->GetDownloadSize(label);
    co_await Settled{sizeTask};
    if (failed(sizeTask)) sizeTask.Result();  // rethrows: the preload fails with it
    if (!IsCurrentOwner(loader)) {
        LogOwnershipLost("GetDownloadSize");
        co_return;
    }
    const std::int64_t size = sizeTask.Result();
    // A negative size is the loader's sign of failure. Zero is valid and goes straight on to the
    // count without a download.
    if (size < 0) {
        ClearFailedAttempt(loader);
        co_return;
    }
    if (size > 0) {
        Task<bool> downloadTask = loader->DownloadAssets(label, {}, 3, 800);
        co_await Settled{downloadTask};
        if (failed(downloadTask)) downloadTask.Result();
        if (!IsCurrentOwner(loader)) {
            LogOwnershipLost("DownloadAssets");
            co_return;
        }
        if (!downloadTask.Result()) {
            ClearFailedAttempt(loader);
            co_return;
        }
    }
    Task<int> countTask = loader->GetResourceLocationCount<Sprite>(label);
    co_await Settled{countTask};
    if (failed(countTask)) countTask.Result();
    if (!IsCurrentOwner(loader)) {
        LogOwnershipLost("GetResourceLocationCount");
        co_return;
    }
    // Serves as the target for the completeness test below. A failed query also arrives as 0, so
    // anything under 1 ends the attempt.
    const int expected = countTask.Result();
    if (expected < 1) {
        ClearFailedAttempt(loader);
        co_return;
    }
    Task<std::vector<std::shared_ptr<Sprite>>> spritesTask = loader->LoadAssets<Sprite>(label);
    co_await Settled{spritesTask};
    if (failed(spritesTask)) spritesTask.Result();
    const auto& sprites = spritesTask.Result();

    // Held until the coroutine ends, so the ownership test and the filling of the map form one
    // step. IsCurrentOwner would give up the lock again between the two.
    std::lock_guard lock(s.readySync);
    if (!Same(s.assetLoader, loader)) {
        LogOwnershipLost("LoadAssets");
        co_return;
    }
    s.cache.clear();
    int registered = 0;
    for (const auto& sprite : sprites) {
        if (!sprite || sprite->name.empty()) continue;
        CharacterSpriteKeyUtility::RegisterSprite(s.cache, sprite);
        // Counts sprites, not map entries, so it can be compared with the number of locations.
        // With 12 expected, one null or unnamed sprite leaves 11 and the whole set is discarded.
        ++registered;
    }
    std::shared_ptr<Sprite> fallback;
    // All or nothing: a partial set would show some portraits and the fallback for the rest.
    if (registered < expected || !CharacterSpriteKeyUtility::TryGetSprite(s.cache, FallbackKey, fallback)) {
        GAME_LOG_WARNING(LogCategory::AssetStreaming, "CharacterCache",
                         "character preload incomplete: " + std::to_string(registered) + " of " +
                             std::to_string(expected));
        s.cache.clear();
        co_return;
    }
    // Reached only with a complete set that includes the fallback, so the stored flag is not set
    // by a partial preload.
    MarkDownloadedSuccessfully();
}

bool CharacterCache::IsCurrentOwner(const std::shared_ptr<AssetLoader>& loader) {
    if (!loader) return false;
    auto& s = S();
    std::lock_guard lock(s.readySync);
    return Same(s.assetLoader, loader);
}

// A null loader clears unconditionally, for the case where nothing is bound. Otherwise the cache
// is cleared only while that loader is still bound, which protects sprites belonging to a newer
// one.
void CharacterCache::ClearFailedAttempt(const std::shared_ptr<AssetLoader>& loader) {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    if (!loader || Same(s.assetLoader, loader)) s.cache.clear();
}

void CharacterCache::MarkDownloadedSuccessfully() {
    if (HasDownloadedSuccessfully()) return;
    Platform::PlayerPrefs::SetInt(PrefCharactersDownloadedSuccessfully, 1);
    Platform::PlayerPrefs::Save();
}

// Starts nothing itself: it clears the way for the next EnsureReadyAsync. A running preload is
// left alone, as is a filled cache whose success was recorded.
void CharacterCache::RequestRetry() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    if ((s.cache.empty() || !HasDownloadedSuccessfully()) && Finished(s.ensureReadyTask)) {
        s.cache.clear();
        s.ensureReadyTask.reset();
    }
}

// The lookup's success flag is ignored and sprite starts as null, so callers must allow for a null
// result.
std::shared_ptr<Sprite> CharacterCache::GetFallback() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    std::shared_ptr<Sprite> sprite;
    CharacterSpriteKeyUtility::TryGetSprite(s.cache, FallbackKey, sprite);
    return sprite;
}

// Answers from memory only and starts no load; GetCharacterAsync is the way to fetch a missing
// sprite.
std::shared_ptr<Sprite> CharacterCache::GetCharacter(std::string_view key) {
    if (key.empty()) return GetFallback();
    std::shared_ptr<Sprite> sprite;
    {
        auto& s = S();
        std::lock_guard lock(s.readySync);
        if (CharacterSpriteKeyUtility::TryGetSprite(s.cache, key, sprite)) return sprite;
    }
    return GetFallback();
}

Task<std::shared_ptr<Sprite>> CharacterCache::GetCharacterAsync(std::string key) {
    auto ready = EnsureReadyAsync();
    // Rethrows if the preload failed, so the caller sees that error. A failed single load in
    // LoadOnDemand gives the fallback instead.
    co_await ready;
    if (key.empty()) co_return GetFallback();
    auto lookup = LoadOnDemand(std::move(key));
    co_return co_await lookup;
}

Task<std::shared_ptr<Sprite>> CharacterCache::LoadOnDemand(std::string key) {
    auto& s = S();
    std::string trimmed = key;
    // Turns "  hero " into "hero". A key of blanks only becomes empty here, and the next erase
    // then starts at 0 because npos + 1 wraps round.
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n\v\f"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n\v\f") + 1);
    std::shared_ptr<AssetLoader> loader;
    {
        std::lock_guard lock(s.readySync);
        std::shared_ptr<Sprite> found;
        if (CharacterSpriteKeyUtility::TryGetSprite(s.cache, trimmed, found)) co_return found;
        loader = s.assetLoader.lock();
    }
    if (!loader || trimmed.empty()) co_return GetFallback();
    Task<std::shared_ptr<Sprite>> load = loader->LoadAsset<Sprite>(trimmed);
    co_await Settled{load};
    if (!load.IsCompletedSuccessfully()) {
        (void)load.Exception();
        co_return GetFallback();
    }
    std::shared_ptr<Sprite> sprite = load.Result();
    if (!sprite) co_return GetFallback();
    std::lock_guard lock(s.readySync);
    // The loader may have been replaced during the wait; its sprite is then neither cached nor
    // returned.
    if (!Same(s.assetLoader, loader)) co_return GetFallback();
    // Registers by the sprite alone, without the requested key.
    CharacterSpriteKeyUtility::RegisterSprite(s.cache, sprite);
    co_return sprite;
}

std::size_t CharacterCache::EntryCount() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    return s.cache.size();
}

std::shared_ptr<AssetLoader> CharacterCache::BoundLoader() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    return s.assetLoader.lock();
}

// Drops the task even if it is still running. That preload then finds its loader no longer bound
// and leaves the cache alone.
void CharacterCache::ResetForTests() {
    auto& s = S();
    std::lock_guard lock(s.readySync);
    s.cache.clear();
    s.assetLoader.reset();
    s.ensureReadyTask.reset();
}

}  // namespace Quillmoor::Core::AssetStreaming
