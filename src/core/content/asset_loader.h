#pragma once
// AssetLoader: the game's one way into remote content. A plain module that is also loadable: its
// load initialises the content system once (shared by every caller, retried after a failure).
// Operations map every expected failure to a result (-1, false, nullptr, an empty list or handle);
// only a failed initialisation makes a task fail. Main thread only.
//
//   Load(onLoaded)                 - initialises, then calls onLoaded; after a failed initialisation it
//                                    still calls back (InitializationFailed() is then true), so a load
//                                    pass never waits for a module that cannot report
//   CheckForCatalogUpdates()       - true when newer catalogues were found and applied
//   GetDownloadSize(key)           - bytes still to fetch; 0 for built-in stage scenes; -1 on failure
//   DownloadAssets(key, onProgress, retryCount, retryDelayMs) - retries with pauses growing ×1.85 up to
//                                    20000 ms; onProgress(fraction, total bytes)
//   GetResourceLocationCount<T>(key), LoadAsset<T>(key), LoadAssets<T>(label), LoadScene(key, mode)
//   Release(key), ReleaseAll(), Shutdown() (the next operation initialises again)
//   TryGetActiveDownload(downloaded, total) - the largest download in progress of any loader
// T is Platform::Sprite, Content::ContentRecord or Content::ContentBytes.

#include <any>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/builtin_stage_scene_keys.h"
#include "core/di/module.h"
#include "platform/content/content_system.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Core::AssetStreaming {

using AssetHandle = Platform::Content::ContentHandle;
using Platform::Content::OperationStatus;

// The player's test group; no content depends on it yet.
enum class EABGroup : std::int32_t {
    All = 0,
    A = 1,
    B = 2,
    C = 3,
    D = 4,
    E = 5,
    F = 6,
    G = 7,
    I = 8,
    J = 9,
    K = 10,
    L = 11,
    Control = 100,
    Offline = 200
};
class IABGroup {
public:
    virtual ~IABGroup() = default;
    virtual EABGroup ABGroup() const = 0;
    virtual int ID() const = 0;
};

// Waits for a named task without rethrowing its failure; look at the task afterwards.
template <typename T>
struct Settled {
    const Platform::Task<T>& task;
    bool await_ready() const { return task.IsCompleted(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        task.OnCompleted(Platform::detail::ResumeLater(h));
    }
    void await_resume() const {}
};
template <typename T>
Settled(const Platform::Task<T>&) -> Settled<T>;

// The content system could not be initialised.
class ContentInitializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AssetLoader : public DI::Module, public DI::ILoadable {
public:
    static constexpr std::string_view LOG = "[AssetLoader]";
    static constexpr std::string_view LOG_INIT = "[AssetLoader][Init]";
    static constexpr std::string_view LOG_DOWNLOAD = "[RemoteDownload]";
    static constexpr std::string_view LOG_AB = "[ABTest]";
    static constexpr std::string_view LOG_CACHE = "[Cache]";
    static constexpr std::string_view LOG_RELEASE = "[Release]";
    static constexpr std::string_view LOG_CATALOG = "[Catalog]";
    static constexpr std::string_view LOG_HANDLE = "[Handles]";

    using ProgressCallback = std::function<void(float fraction, std::int64_t totalBytes)>;
    // How the loader waits (retry pauses, the 100 ms progress poll). Tests install a fake.
    using DelayFunction = std::function<Platform::Task<void>(int milliseconds)>;

    // Uses the app's content system (Platform::Content::ContentSystem::Current()).
    AssetLoader();
    explicit AssetLoader(std::shared_ptr<Platform::Content::ContentSystem> system);
    ~AssetLoader() override;

    void Load(std::function<void(DI::IModule& loaded)> onLoaded) override;
    void Unload() { Shutdown(); }

    Platform::Task<void> InitializeAsync();
    Platform::Task<void> EnsureInitializedAsync() { return InitializeAsync(); }
    bool IsInitialized() const;
    // The last initialisation failed (cleared when one succeeds).
    bool InitializationFailed() const;

    Platform::Task<bool> CheckForCatalogUpdates();
    Platform::Task<std::int64_t> GetDownloadSize(std::string key);
    Platform::Task<bool> DownloadAssets(std::string key, ProgressCallback onProgress = {}, int retryCount = 3,
                                        int retryDelayMs = 800);
    Platform::Task<int> GetResourceLocationCount(std::string key, std::string type);
    template <typename T>
    Platform::Task<int> GetResourceLocationCount(std::string key) {
        return GetResourceLocationCount(std::move(key),
                                        std::string(Platform::Content::ContentTypeTraits<T>::Name));
    }
    template <typename T>
    Platform::Task<std::shared_ptr<T>> LoadAsset(std::string key) {
        return DoLoadAsset<T>(state_, std::move(key));
    }
    template <typename T>
    Platform::Task<std::vector<std::shared_ptr<T>>> LoadAssets(std::string label) {
        return DoLoadAssets<T>(state_, std::move(label));
    }
    Platform::Task<AssetHandle> LoadScene(std::string key,
                                          Platform::LoadSceneMode mode = Platform::LoadSceneMode::Single);

    void Release(const std::string& key);
    void ReleaseAll();
    void Shutdown();
    void SetAbGroup(std::string_view group) { (void)group; }

    static std::string LabelHandleKey(std::string_view label) { return "__label__:" + std::string(label); }
    static bool TryGetActiveDownload(std::int64_t& downloaded, std::int64_t& total);
    static Platform::Task<void> AwaitVisibleDownload(AssetHandle handle);
    static bool IsHandleUsable(const AssetHandle& handle);
    static void SafeRelease(AssetHandle& handle, std::string_view context);
    static std::optional<OperationStatus> TryGetStatus(const AssetHandle& handle, std::string_view context);
    // The reset point of the shared download list.
    static void ResetForTests();

    void SetDelayFunction(DelayFunction delay);
    // Inspection (tools, tests).
    bool HasHandle(const std::string& key) const;
    bool HasCachedAsset(const std::string& key) const;
    std::size_t HandleCount() const;
    Platform::Content::ContentSystem& System() const { return *state_->system; }

    struct State {
        std::shared_ptr<Platform::Content::ContentSystem> system;
        std::recursive_mutex initSync;
        std::optional<Platform::Task<void>> initializationTask;
        bool initialized = false;
        bool initializationFailed = false;
        std::map<std::string, std::any> assetCache;
        std::map<std::string, AssetHandle> handles;
        DelayFunction delay;
        AssetLoader* owner = nullptr;  // cleared when the loader goes, so late callbacks are dropped
    };
    using StatePtr = std::shared_ptr<State>;

private:
    static Platform::Task<void> Initialize(StatePtr s);
    static Platform::Task<void> ExecuteInitializationPipelineAsync(StatePtr s);
    static Platform::Task<void> LoadDetached(StatePtr s, std::function<void(DI::IModule&)> onLoaded);
    static Platform::Task<bool> DoCheckForCatalogUpdates(StatePtr s);
    static Platform::Task<std::int64_t> DoGetDownloadSize(StatePtr s, std::string key);
    static Platform::Task<bool> DoDownloadAssets(StatePtr s, std::string key, ProgressCallback onProgress,
                                                 int retryCount, int retryDelayMs);
    static Platform::Task<bool> InternalDownload(StatePtr s, std::string key, ProgressCallback onProgress);
    static Platform::Task<int> DoGetResourceLocationCount(StatePtr s, std::string key, std::string type);
    static Platform::Task<AssetHandle> LoadSceneAsync(StatePtr s, std::string key,
                                                      Platform::LoadSceneMode mode);
    static Platform::Task<std::vector<Platform::Content::ResourceLocation>> LoadLocationsAsync(
        StatePtr s, std::vector<std::string> keys, Platform::Content::MergeMode merge,
        std::string debugLabel);
    static Platform::Task<std::vector<Platform::Content::ResourceLocation>> LoadLocationsTypedAsync(
        StatePtr s, std::string key, std::string type, std::string debugLabel);
    static void ReleaseKey(State& s, const std::string& key);
    // Stores a finished load's handle; a concurrent load of the same key that stored first is released.
    static void StoreHandle(State& s, const std::string& key, const AssetHandle& handle);
    static Platform::Task<void> Wait(const StatePtr& s, int milliseconds);
    static void LogWarning(std::string_view tag, std::string_view message);

    template <typename T>
    static Platform::Task<std::shared_ptr<T>> DoLoadAsset(StatePtr s, std::string key);
    template <typename T>
    static Platform::Task<std::vector<std::shared_ptr<T>>> DoLoadAssets(StatePtr s, std::string label);

    StatePtr state_;
};

// As in the .cpp: each task is made in one statement and awaited in the next (a g++ 12 fault frees the
// argument temporaries of a call inside co_await twice).
template <typename T>
Platform::Task<std::shared_ptr<T>> AssetLoader::DoLoadAsset(StatePtr s, std::string key) {
    if (key.empty()) co_return nullptr;
    auto init = Initialize(s);
    co_await init;
    if (auto it = s->assetCache.find(key); it != s->assetCache.end()) {
        if (auto* typed = std::any_cast<std::shared_ptr<T>>(&it->second)) co_return *typed;
        co_return nullptr;  // cached as another type: nothing is reloaded
    }
    const std::string type(Platform::Content::ContentTypeTraits<T>::Name);
    auto query = LoadLocationsTypedAsync(s, key, type, key);
    auto locations = co_await query;
    if (locations.empty()) co_return nullptr;
    ReleaseKey(*s, key);
    AssetHandle handle = s->system->template LoadAssetAsync<T>(key);
    auto loaded = AwaitVisibleDownload(handle);
    co_await loaded;
    const std::shared_ptr<T>* asset = nullptr;
    if (TryGetStatus(handle, "LoadAsset<" + type + ">" + key) == OperationStatus::Succeeded)
        asset = handle.template Result<std::shared_ptr<T>>();
    if (!asset || !*asset) {
        LogWarning(LOG, "LoadAsset fail " + key + ": " + handle.Error());
        SafeRelease(handle, "LoadAsset bad status " + key);
        co_return nullptr;
    }
    std::shared_ptr<T> result = *asset;
    StoreHandle(*s, key, handle);
    s->assetCache[key] = result;
    co_return result;
}

template <typename T>
Platform::Task<std::vector<std::shared_ptr<T>>> AssetLoader::DoLoadAssets(StatePtr s, std::string label) {
    std::vector<std::shared_ptr<T>> result;
    if (label.empty()) co_return result;
    auto init = Initialize(s);
    co_await init;
    const std::string type(Platform::Content::ContentTypeTraits<T>::Name);
    const std::string labelKey = LabelHandleKey(label);
    ReleaseKey(*s, labelKey);
    AssetHandle handle = s->system->template LoadAssetsAsync<T>(label);
    auto loaded = AwaitVisibleDownload(handle);
    co_await loaded;
    const std::vector<std::shared_ptr<T>>* assets = nullptr;
    if (TryGetStatus(handle, "LoadAssets<" + type + ">" + label) == OperationStatus::Succeeded)
        assets = handle.template Result<std::vector<std::shared_ptr<T>>>();
    if (!assets) {
        LogWarning(LOG, "LoadAssets fail " + label + ": " + handle.Error());
        SafeRelease(handle, "LoadAssets bad status " + label);
        co_return result;
    }
    StoreHandle(*s, labelKey, handle);
    for (const auto& asset : *assets) {
        if (!asset) continue;
        result.push_back(asset);
        s->assetCache[asset->name] = asset;
    }
    co_return result;
}

}  // namespace Quillmoor::Core::AssetStreaming
