#pragma once
// ContentSystem: remote content by catalogue. Every operation returns a ContentHandle at once and
// finishes on the main thread.
//   InitializeAsync()                  - reads the catalogue from the source (a copy is kept in the cache
//                                        folder and used when the source cannot be reached); result: none
//   CheckForCatalogUpdates()           - result std::vector<std::string>: ids of catalogues that changed
//   UpdateCatalogs(ids)                - applies them; result std::vector<std::string>
//   GetDownloadSizeAsync(key)          - result std::int64_t: bytes of the key's entries and their
//                                        dependencies that are not in the cache yet
//   DownloadDependenciesAsync(key)     - fetches those into the cache; download status while it runs
//   LoadResourceLocationsAsync(keys, merge, type) - result std::vector<ResourceLocation>
//   LoadAssetAsync<T>(key)             - result std::shared_ptr<T> (downloads what is missing first)
//   LoadAssetsAsync<T>(label, merge)   - result std::vector<std::shared_ptr<T>>; an asset that does not
//                                        decode leaves a nullptr in its slot
//   LoadSceneAsync(location, mode)     - result ContentScene (the scene the entry names is loaded)
// Asset types: Sprite ("sprite"), ContentRecord ("record"), ContentBytes ("bytes"); scenes ("scene").
// Downloads are checked against the catalogue's size and SHA-256 before they are cached (a mismatch
// fails the operation and caches nothing). Cached files are named after their hash, so no catalogue
// name ever becomes a path in the cache folder.
// ContentSystem::Current() is the app's system (a folder source at "<assets>/content" unless Use()
// chose another); ResetForTests() is the reset point.

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_catalog.h"
#include "platform/content/content_handle.h"
#include "platform/content/content_source.h"
#include "platform/render/sprite.h"
#include "platform/scene/scene_tree.h"

namespace Quillmoor::Platform::Content {

struct ContentRecord {
    std::string name;
    nlohmann::ordered_json json;
};
struct ContentBytes {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
struct ContentScene {
    std::string key;
    std::string sceneName;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> operation;
};

template <typename T>
struct ContentTypeTraits;
template <>
struct ContentTypeTraits<Sprite> {
    static constexpr std::string_view Name = "sprite";
};
template <>
struct ContentTypeTraits<ContentRecord> {
    static constexpr std::string_view Name = "record";
};
template <>
struct ContentTypeTraits<ContentBytes> {
    static constexpr std::string_view Name = "bytes";
};
inline constexpr std::string_view SceneContentType = "scene";

// A scene entry whose record is scene data (it has a text "format", such as a stage scene file)
// instead of {"scene": "<registered scene>"}: the handler registers a scene built from the text and
// the files the entry depends on, and gives the scene's name (nothing, with the reason, to refuse).
// Files are named relative to the scene file's folder; only dependencies inside it are given.
struct ContentSceneData {
    std::string key;
    std::string file;  // the scene file at the source
    std::string text;
    std::map<std::string, std::vector<std::uint8_t>> files;
};
using ContentSceneDataHandler = std::function<std::optional<std::string>(const ContentSceneData& data, std::string& error)>;

// SHA-256 of bytes as lower-case hex (OpenSSL EVP).
std::string Sha256Hex(const void* data, std::size_t size);

class ContentSystem {
public:
    struct Stats {
        int initializations = 0;
        int fetches = 0;     // files asked of the source (catalogues included)
        int assetLoads = 0;  // single-asset loads started
        int labelLoads = 0;
        int sceneLoads = 0;
        int downloads = 0;  // dependency downloads started
    };

    // cacheDir: where downloaded files go; empty uses "<AppPaths::CacheDir()>/content".
    explicit ContentSystem(std::shared_ptr<IContentSource> source, std::filesystem::path cacheDir = {});
    ~ContentSystem();
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;

    static std::shared_ptr<ContentSystem> Current();
    static void Use(std::shared_ptr<ContentSystem> system);
    static void ResetForTests();
    // Who builds scenes from scene data (the home game's stage scenes); none refuses such entries.
    static void SetSceneDataHandler(ContentSceneDataHandler handler);

    ContentHandle InitializeAsync();
    ContentHandle CheckForCatalogUpdates();
    ContentHandle UpdateCatalogs(std::vector<std::string> catalogIds);
    ContentHandle GetDownloadSizeAsync(std::string key);
    ContentHandle DownloadDependenciesAsync(std::string key);
    ContentHandle LoadResourceLocationsAsync(std::vector<std::string> keys, MergeMode merge,
                                             std::string type = {});
    template <typename T>
    ContentHandle LoadAssetAsync(std::string key) {
        return LoadAssetOfType(std::move(key), std::string(ContentTypeTraits<T>::Name));
    }
    template <typename T>
    ContentHandle LoadAssetsAsync(std::string label, MergeMode merge = MergeMode::Union) {
        return LoadAssetsOfType(std::move(label), std::string(ContentTypeTraits<T>::Name), merge);
    }
    ContentHandle LoadSceneAsync(ResourceLocation location, LoadSceneMode mode, bool activateOnLoad = true,
                                 int priority = 100);
    void Release(ContentHandle& handle) { handle.Release(); }

    bool IsInitialized() const;
    const ContentCatalog* Catalog() const;
    const std::filesystem::path& CacheDir() const;
    IContentSource& Source() const;
    const Stats& stats() const;
    // Whether an entry's file is in the cache with its catalogue size.
    bool IsCached(const CatalogEntry& entry) const;

    struct Impl;

private:
    ContentHandle LoadAssetOfType(std::string key, std::string type);
    ContentHandle LoadAssetsOfType(std::string label, std::string type, MergeMode merge);

    std::shared_ptr<Impl> impl_;
};

}  // namespace Quillmoor::Platform::Content
