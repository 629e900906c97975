/*
 * Initialises the content system once and builds catalogue updates, downloads, location queries
 * and scene loads on top of it. The public methods hand a shared state to static coroutines, so an
 * operation still running when the loader is destroyed keeps what it needs. Operations wait for
 * Initialize first, which gives concurrent callers the same running task. Handles of queries are
 * released once their result is copied, while a loaded scene keeps its handle in a map by key
 * until that key is released or loaded again. A separate list shared by the loaders holds the
 * handles that TryGetActiveDownload reads.
 */
#include "core/content/asset_loader.h"

#include <algorithm>

#include "core/logging/game_log_calls.h"
#include "platform/device/device.h"
#include "platform/tasks/frame_scheduler.h"

namespace Quillmoor::Core::AssetStreaming {

using Platform::Task;
using Platform::Content::ContentSystem;
using Platform::Content::MergeMode;
using Platform::Content::ResourceLocation;
using Tolme::Logging::LogCategory;

// Coroutines here make a task in one statement and await it in the next: g++ 12 may destroy the
// argument temporaries of a call inside a co_await expression twice.
namespace {
// Downloads and loads in progress that a progress display may show; shared by every loader.
std::vector<AssetHandle>& VisibleDownloads() {
    static std::vector<AssetHandle> handles;
    return handles;
}

// Erases only the first equal entry, so a handle that was pushed twice stays listed until both of
// its users have removed it.
void RemoveVisible(const AssetHandle& handle) {
    auto& v = VisibleDownloads();
    if (auto it = std::find(v.begin(), v.end(), handle); it != v.end()) v.erase(it);
}
}  // namespace

AssetLoader::AssetLoader() : AssetLoader(ContentSystem::Current()) {}

// The state lives in its own shared block because coroutines copy the pointer and may outlast the
// loader. The raw owner pointer is the one link back to the loader, and it does not keep the
// loader alive.
AssetLoader::AssetLoader(std::shared_ptr<ContentSystem> system) : state_(std::make_shared<State>()) {
    state_->system = std::move(system);
    state_->owner = this;
}

AssetLoader::~AssetLoader() {
    // Running coroutines still hold the state, so they must be able to see that the loader has
    // gone; LoadDetached tests this pointer before it calls back.
    state_->owner = nullptr;
}

void AssetLoader::LogWarning(std::string_view tag, std::string_view message) {
    GAME_LOG_WARNING(LogCategory::AssetStreaming, "AssetLoader",
                     std::string(tag) + " " + std::string(message));
    (void)tag;
    (void)message;
}

void AssetLoader::SetDelayFunction(DelayFunction delay) {
    state_->delay = std::move(delay);
}

// DelayRealtime takes seconds, so the 100 ms poll becomes 0.1. An installed delay function gets
// the milliseconds unchanged.
Task<void> AssetLoader::Wait(const StatePtr& s, int milliseconds) {
    if (s->delay) return s->delay(milliseconds);
    return Platform::DelayRealtime(milliseconds / 1000.0);
}

// ---- initialisation ----

bool AssetLoader::IsInitialized() const {
    std::lock_guard lock(state_->initSync);
    return state_->initialized;
}

bool AssetLoader::InitializationFailed() const {
    std::lock_guard lock(state_->initSync);
    return state_->initializationFailed;
}

Task<void> AssetLoader::InitializeAsync() {
    return Initialize(state_);
}

// Has three outcomes: a completed task when initialisation is done, the shared task while a
// pipeline runs, or a new pipeline. The flag is tested again under the lock because it may have
// changed since the first test.
Task<void> AssetLoader::Initialize(StatePtr s) {
    if (s->initialized) return Platform::CompletedTask();
    std::lock_guard lock(s->initSync);
    if (s->initialized) return Platform::CompletedTask();
    if (s->initializationTask) return *s->initializationTask;
    // The pipeline starts while initSync is held and takes the same mutex again if the platform
    // handle is already complete. The mutex is therefore recursive; a plain one would deadlock
    // here.
    Task<void> task = ExecuteInitializationPipelineAsync(s);
    // A pipeline that already failed has nothing to share; the next request starts afresh.
    if (!task.IsCompleted()) s->initializationTask = task;
    return task;
}

Task<void> AssetLoader::ExecuteInitializationPipelineAsync(StatePtr s) {
    AssetHandle handle = s->system->InitializeAsync();
    co_await handle.Completion();
    std::lock_guard lock(s->initSync);
    // A failed platform initialisation is a failure here too: pretending to be initialised would
    // only make every later operation fail without a retry.
    if (handle.Status() != OperationStatus::Succeeded) {
        // Dropped before the throw, so callers already sharing this task see the failure while the
        // next call to Initialize finds no task and starts a new pipeline.
        s->initializationTask.reset();
        s->initializationFailed = true;
        throw ContentInitializationError("content initialisation failed: " + handle.Error());
    }
    // From here on Initialize returns early on this flag, so a finished task left in
    // initializationTask is not consulted until Shutdown clears both.
    s->initialized = true;
    s->initializationFailed = false;
}

void AssetLoader::Load(std::function<void(DI::IModule& loaded)> onLoaded) {
    LoadDetached(state_, std::move(onLoaded));
}

// Takes the state by value so that the coroutine frame keeps it alive. Nobody awaits the task that
// Load discards, so an initialisation failure is logged here instead of being passed on.
Task<void> AssetLoader::LoadDetached(StatePtr s, std::function<void(DI::IModule&)> onLoaded) {
    Task<void> init = Initialize(s);
    // Settled waits without rethrowing, so a failed initialisation still reaches the callback
    // below. A plain co_await would leave the coroutine at this point.
    co_await Settled{init};
    if (init.IsFaulted()) {
        try {
            std::rethrow_exception(init.Exception());
        } catch (const std::exception& e) {
            LogWarning(LOG_INIT, std::string("initialisation failed: ") + e.what());
        } catch (...) {
            LogWarning(LOG_INIT, "initialisation failed");
        }
    }
    // Called back after a failure too: the load pass and the start button must not wait forever.
    if (!onLoaded || !s->owner) co_return;
    try {
        onLoaded(*s->owner);
    } catch (const std::exception& e) {
        LogWarning(LOG, std::string("load callback failed: ") + e.what());
    }
}

// ---- catalogue ----

Task<bool> AssetLoader::CheckForCatalogUpdates() {
    return DoCheckForCatalogUpdates(state_);
}

// False covers several cases: no network, a failed check, an empty list of ids, or an update that
// did not succeed. A failed initialisation is different: it is rethrown by the await and makes the
// task fail.
Task<bool> AssetLoader::DoCheckForCatalogUpdates(StatePtr s) {
    auto init = Initialize(s);
    co_await init;
    if (Platform::Device::Current().Reachability() == Platform::NetworkReachability::NotReachable)
        co_return false;
    bool result = false;
    AssetHandle check = s->system->CheckForCatalogUpdates();
    co_await check.Completion();
    const auto* ids = check.Result<std::vector<std::string>>();
    if (TryGetStatus(check, "CheckForCatalogUpdates") == OperationStatus::Succeeded &&
        IsHandleUsable(check) && ids && !ids->empty()) {
        // The check handle is released only after the update, because ids was obtained from it and
        // is still read here.
        AssetHandle update = s->system->UpdateCatalogs(*ids);
        co_await update.Completion();
        result = TryGetStatus(update, "UpdateCatalogs") == OperationStatus::Succeeded;
        if (!result) LogWarning(LOG_CATALOG, update.Error());
        SafeRelease(update, "UpdateCatalogs");
    }
    SafeRelease(check, "CheckForCatalogUpdates");
    co_return result;
}

// ---- downloads ----

Task<std::int64_t> AssetLoader::GetDownloadSize(std::string key) {
    return DoGetDownloadSize(state_, std::move(key));
}

// An empty key gives -1 without starting an initialisation. A built-in key such as Level_1 gives 0
// without a query, but only after initialisation has succeeded.
Task<std::int64_t> AssetLoader::DoGetDownloadSize(StatePtr s, std::string key) {
    if (key.empty()) co_return -1;
    auto init = Initialize(s);
    co_await init;
    if (BuiltinStageSceneKeys::IsExclusive(key)) co_return 0;
    std::int64_t size = -1;
    AssetHandle handle = s->system->GetDownloadSizeAsync(key);
    co_await handle.Completion();
    // The size is copied out before the handle is released, and it stays -1 if the status is not
    // Succeeded or no result is present.
    const auto* bytes = handle.Result<std::int64_t>();
    if (TryGetStatus(handle, "GetDownloadSizeOnly:" + key) == OperationStatus::Succeeded && bytes)
        size = *bytes;
    SafeRelease(handle, "GetDownloadSizeOnly:" + key);
    co_return size;
}

Task<bool> AssetLoader::DownloadAssets(std::string key, ProgressCallback onProgress, int retryCount,
                                       int retryDelayMs) {
    return DoDownloadAssets(state_, std::move(key), std::move(onProgress), retryCount, retryDelayMs);
}

// With three attempts and a first delay of 800 ms, failures are followed by pauses of 800, 1480
// and 2738 ms. A retryCount below 1 returns false without trying.
Task<bool> AssetLoader::DoDownloadAssets(StatePtr s, std::string key, ProgressCallback onProgress,
                                         int retryCount, int retryDelayMs) {
    if (key.empty()) co_return false;
    auto init = Initialize(s);
    co_await init;
    int pause = retryDelayMs;
    for (int attempt = 1; attempt <= retryCount; ++attempt) {
        Task<bool> attemptTask = InternalDownload(s, key, onProgress);
        const bool done = co_await attemptTask;
        if (done) co_return true;
        LogWarning(LOG_DOWNLOAD, "attempt " + std::to_string(attempt) + " for '" + key +
                                     "' failed; waiting " + std::to_string(pause) + " ms");
        auto pauseDone = Wait(s, pause);
        co_await pauseDone;
        // The cap applies to the grown value only: 12000 would become 22200 and is cut to 20000,
        // whereas a first delay above 20000 is used as given.
        pause = std::min(20000, static_cast<int>(static_cast<float>(pause) * 1.85f));
    }
    co_return false;
}

// Makes one attempt: ask for the size, finish at once if it is 0, otherwise start the download and
// poll it. Platform failures end as false, so the retry loop above decides what happens next.
Task<bool> AssetLoader::InternalDownload(StatePtr s, std::string key, ProgressCallback onProgress) {
    // A throwing progress callback fails the attempt.
    bool callbackFailed = false;
    // Captures by reference, which holds across the awaits because onProgress and callbackFailed
    // both live in this coroutine's frame. After the first exception the callback is not called
    // again in this attempt.
    auto report = [&onProgress, &callbackFailed](float fraction, std::int64_t total) {
        if (!onProgress || callbackFailed) return;
        try {
            onProgress(fraction, total);
        } catch (const std::exception& e) {
            callbackFailed = true;
            LogWarning(LOG_DOWNLOAD, std::string("progress callback failed: ") + e.what());
        } catch (...) {
            callbackFailed = true;
        }
    };
    if (BuiltinStageSceneKeys::IsExclusive(key)) {
        report(1.0f, 0);
        co_return !callbackFailed;
    }
    bool result = false;
    AssetHandle sizeHandle = s->system->GetDownloadSizeAsync(key);
    co_await sizeHandle.Completion();
    const auto* bytes = sizeHandle.Result<std::int64_t>();
    if (TryGetStatus(sizeHandle, "GetDownloadSize:" + key) == OperationStatus::Succeeded && bytes) {
        const std::int64_t size = *bytes;
        // Zero means there is nothing left to fetch; progress still jumps to 1.0 so that a display
        // can finish.
        if (size == 0) {
            report(1.0f, 0);
            result = true;
        } else {
            AssetHandle download = s->system->DownloadDependenciesAsync(key);
            VisibleDownloads().push_back(download);
            // Polls every 100 ms instead of awaiting completion, since progress has to be reported
            // in between. A throwing callback also ends the loop, even though the download may
            // still be running.
            while (!download.IsDone() && !callbackFailed) {
                report(download.GetDownloadStatus().Percent(), size);
                auto pollDone = Wait(s, 100);
                co_await pollDone;
            }
            if (!callbackFailed &&
                TryGetStatus(download, "DownloadDeps:" + key) == OperationStatus::Succeeded) {
                // The loop can end without having reported the full fraction, so completion is
                // reported explicitly once the status is known to be good.
                report(1.0f, size);
                result = true;
            } else if (!callbackFailed) {
                LogWarning(LOG_DOWNLOAD, "'" + key + "': " + download.Error());
            }
            // Reached after success, failure and a throwing callback alike. The shared list holds
            // its own copy of the handle, which has to go as well or it would stay listed.
            RemoveVisible(download);
            SafeRelease(download, "DownloadDeps:" + key);
        }
    }
    SafeRelease(sizeHandle, "GetDownloadSize:" + key);
    // The flag is tested again because the final report of 1.0 can itself throw after result was
    // set to true.
    co_return result && !callbackFailed;
}

// ---- locations ----

Task<int> AssetLoader::GetResourceLocationCount(std::string key, std::string type) {
    return DoGetResourceLocationCount(state_, std::move(key), std::move(type));
}

// Gives -1 only for an empty key or type. A query that fails comes back as an empty list, so it
// counts as 0, just like a key without matches.
Task<int> AssetLoader::DoGetResourceLocationCount(StatePtr s, std::string key, std::string type) {
    if (key.empty() || type.empty()) co_return -1;
    auto init = Initialize(s);
    co_await init;
    auto query = LoadLocationsTypedAsync(s, key, type, "count:" + key + ":" + type);
    auto locations = co_await query;
    co_return static_cast<int>(locations.size());
}

// Copies the list out before releasing the handle, so callers own their locations and have no
// handle to clean up. An empty list stands for both failure and no match.
Task<std::vector<ResourceLocation>> AssetLoader::LoadLocationsAsync(StatePtr s, std::vector<std::string> keys,
                                                                    MergeMode merge, std::string debugLabel) {
    AssetHandle handle = s->system->LoadResourceLocationsAsync(std::move(keys), merge);
    co_await handle.Completion();
    std::vector<ResourceLocation> out;
    if (TryGetStatus(handle, "LoadLocations[" + debugLabel + "]") == OperationStatus::Succeeded)
        if (const auto* list = handle.Result<std::vector<ResourceLocation>>()) out = *list;
    SafeRelease(handle, "LoadLocations[" + debugLabel + "]");
    co_return out;
}

// Differs from LoadLocationsAsync in asking for a single key and one content type, so a key that
// exists only as another type yields an empty list.
Task<std::vector<ResourceLocation>> AssetLoader::LoadLocationsTypedAsync(StatePtr s, std::string key,
                                                                         std::string type,
                                                                         std::string debugLabel) {
    std::vector<std::string> keys{std::move(key)};
    AssetHandle handle =
        s->system->LoadResourceLocationsAsync(std::move(keys), MergeMode::Union, std::move(type));
    co_await handle.Completion();
    std::vector<ResourceLocation> out;
    if (TryGetStatus(handle, "LocatorProbe[" + debugLabel + "]") == OperationStatus::Succeeded)
        if (const auto* list = handle.Result<std::vector<ResourceLocation>>()) out = *list;
    SafeRelease(handle, "LocatorProbe[" + debugLabel + "]");
    co_return out;
}

// ---- scenes ----

Task<AssetHandle> AssetLoader::LoadScene(std::string key, Platform::LoadSceneMode mode) {
    return LoadSceneAsync(state_, std::move(key), mode);
}

// Unlike the other operations, this one turns a failed or cancelled initialisation into an empty
// handle, so callers have to test the handle and not just the task.
Task<AssetHandle> AssetLoader::LoadSceneAsync(StatePtr s, std::string key, Platform::LoadSceneMode mode) {
    Task<void> init = Initialize(s);
    co_await Settled{init};
    if (init.IsFaulted() || init.IsCanceled()) {
        (void)init.Exception();
        co_return AssetHandle();
    }
    if (key.empty()) co_return AssetHandle();
    std::vector<std::string> keys{key};  // built outside the await: g++ 12 mishandles init lists there
    auto query = LoadLocationsAsync(s, std::move(keys), MergeMode::Union, "scene:" + key + ":default");
    auto locations = co_await query;
    // Checking the locations first means an unknown key stops here, before the previous handle for
    // that key is given up.
    if (locations.empty()) co_return AssetHandle();
    const std::string sceneKey = key;
    // The old handle goes before the new load starts, so if the load then fails, nothing remains
    // stored under this key.
    ReleaseKey(*s, sceneKey);
    AssetHandle handle = s->system->LoadSceneAsync(locations.front(), mode, true, 100);
    auto loaded = AwaitVisibleDownload(handle);
    co_await loaded;
    if (TryGetStatus(handle, "LoadScene:" + key) == OperationStatus::Succeeded) {
        // The map and the caller hold the same handle: a later Release of this key, or another
        // load of it, also releases what the caller was given.
        StoreHandle(*s, sceneKey, handle);
        co_return handle;
    }
    LogWarning(LOG, "LoadScene '" + key + "': " + handle.Error());
    SafeRelease(handle, "LoadScene bad status " + key);
    co_return AssetHandle();
}

// ---- handles ----

void AssetLoader::StoreHandle(State& s, const std::string& key, const AssetHandle& handle) {
    auto it = s.handles.find(key);
    if (it != s.handles.end() && !(it->second == handle)) SafeRelease(it->second, "Replaced " + key);
    s.handles[key] = handle;
}

void AssetLoader::ReleaseKey(State& s, const std::string& key) {
    if (key.empty()) return;
    if (auto it = s.handles.find(key); it != s.handles.end()) {
        SafeRelease(it->second, "Release keyed:" + key);
        s.handles.erase(it);
    }
    // Runs even if no handle was stored, because an asset can be cached under its own name while
    // its handle sits under a label key.
    s.assetCache.erase(key);
}

void AssetLoader::Release(const std::string& key) {
    ReleaseKey(*state_, key);
}

void AssetLoader::ReleaseAll() {
    // Works on a copy, so the loop stays valid even if a release leads to code that changes the
    // map.
    auto snapshot = state_->handles;
    for (auto& [key, handle] : snapshot) SafeRelease(handle, "ReleaseAll::" + key);
    state_->handles.clear();
    state_->assetCache.clear();
}

void AssetLoader::Shutdown() {
    ReleaseAll();
    std::lock_guard lock(state_->initSync);
    // Clearing the flag alone would not be enough: Initialize would find the old finished task and
    // return it instead of running the pipeline again. The mutex is taken only after ReleaseAll is
    // done.
    state_->initializationTask.reset();
    state_->initialized = false;
}

bool AssetLoader::HasHandle(const std::string& key) const {
    return state_->handles.count(key) > 0;
}
bool AssetLoader::HasCachedAsset(const std::string& key) const {
    return state_->assetCache.count(key) > 0;
}
std::size_t AssetLoader::HandleCount() const {
    return state_->handles.size();
}

bool AssetLoader::IsHandleUsable(const AssetHandle& handle) {
    try {
        return handle.IsValid();
    } catch (...) {
        return false;
    }
}

// Handles that are not usable are skipped, and a standard exception from Release is logged, so
// cleanup paths can carry on after it.
void AssetLoader::SafeRelease(AssetHandle& handle, std::string_view context) {
    if (!IsHandleUsable(handle)) return;
    try {
        handle.Release();
    } catch (const std::exception& e) {
        LogWarning(LOG_RELEASE, std::string(context) + ": " + e.what());
    }
}

// A missing status compares unequal to Succeeded, so callers can test the result directly and
// treat an unusable handle as a failure.
std::optional<OperationStatus> AssetLoader::TryGetStatus(const AssetHandle& handle,
                                                         std::string_view context) {
    (void)context;
    if (!IsHandleUsable(handle)) return std::nullopt;
    try {
        return handle.Status();
    } catch (...) {
        return std::nullopt;
    }
}

// Takes the handle by value so that the frame holds a copy while suspended. The caller reads the
// outcome from its own copy afterwards.
Task<void> AssetLoader::AwaitVisibleDownload(AssetHandle handle) {
    VisibleDownloads().push_back(handle);
    co_await handle.Completion();  // never fails: the outcome is the handle's status
    RemoveVisible(handle);
}

bool AssetLoader::TryGetActiveDownload(std::int64_t& downloaded, std::int64_t& total) {
    downloaded = 0;
    total = 0;
    for (const AssetHandle& handle : VisibleDownloads()) {
        if (!handle.IsValid() || handle.IsDone()) continue;
        auto status = handle.GetDownloadStatus();
        // Skips finished or unknown sizes and keeps the largest total. With 5 of 10 and 20 of 100
        // bytes the result is 20 and 100; on equal totals the first entry wins. If nothing
        // qualifies, both outputs stay 0 and the result is false.
        if (status.totalBytes > status.downloadedBytes && status.totalBytes > total) {
            downloaded = status.downloadedBytes;
            total = status.totalBytes;
        }
    }
    return total > 0;
}

void AssetLoader::ResetForTests() {
    VisibleDownloads().clear();
}

}  // namespace Quillmoor::Core::AssetStreaming
