// Remote content: the catalogue, download sizes, downloads into the cache with integrity checks,
// and loads by key or label, each as an operation handle.
//   shared state and operations - Impl, the cache and the decoders
//   the operations - init, catalogue updates, downloads, loads of assets and scenes
//   public surface - the handles the game calls

#include "platform/content/content_system.h"

#include <openssl/evp.h>

#include <mutex>
#include <optional>
#include <system_error>

#include "platform/app/engine.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/render/texture_loader.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform::Content {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kContentSystemDiag = "Content";
constexpr std::string_view kCatalogFile = "catalog.json";

// Guards only the g_current pointer, not the state inside a ContentSystem.
std::mutex g_currentMutex;
std::shared_ptr<ContentSystem> g_current;

std::string ExtensionOf(const std::string& file) {
    auto dot = file.rfind('.');
    // Accepts a dot and one to eight characters after it. "a/Foo.SVG" gives ".svg", "x.tar.gz"
    // gives ".gz" and "name." gives nothing. In "dir.v2/file" the last dot belongs to the folder;
    // the slash after it then fails the letter and digit test below, so the result is empty.
    if (dot == std::string::npos || dot + 1 >= file.size() || file.size() - dot > 9) return {};
    std::string ext = file.substr(dot);
    for (std::size_t i = 1; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            ext[i] = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return {};
    }
    return ext;
}
}  // namespace

// Returns lower-case hex, 64 characters for the 32 byte digest. The case matters: callers compare
// the text directly with the catalogue's sha256, which Parse accepts only in lower case.
std::string Sha256Hex(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, data, size);
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0xAF is written "af".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// ---- shared state and operations ----

struct ContentSystem::Impl {
    std::shared_ptr<IContentSource> source;
    fs::path cacheDir;
    // Empty until an initialisation succeeds. Queries return pointers into it, and applying a new
    // catalogue makes those pointers invalid, so an operation that needs an entry after an await
    // should hold a copy.
    std::optional<ContentCatalog> catalog;
    // Hash of the raw catalogue text, compared by RunCheckUpdates to tell whether the source has a
    // different one.
    std::string catalogHash;
    // Catalogue bytes that a check for updates fetched but nobody has applied yet;
    // RunUpdateCatalogs takes them.
    std::optional<std::vector<std::uint8_t>> pendingCatalog;
    // Set only once catalog holds a value and not cleared again, so an operation that has tested
    // it may dereference catalog.
    bool initialized = false;
    Stats stats;

    // Hash-derived: the catalogue's names never reach the file system of the cache.
    fs::path CachePathFor(const CatalogEntry& e) const { return cacheDir / (e.sha256 + ExtensionOf(e.file)); }
    // Compares the size alone, which is cheap enough for every query. The contents are hashed
    // before they are written and again in ReadCached. A missing file sets ec and counts as not
    // cached.
    bool IsCached(const CatalogEntry& e) const {
        std::error_code ec;
        auto size = fs::file_size(CachePathFor(e), ec);
        return !ec && static_cast<std::int64_t>(size) == e.size;
    }
    bool ApplyCatalog(const std::vector<std::uint8_t>& bytes, std::string* error) {
        auto parsed = ContentCatalog::Parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
        // The current catalogue is touched only after the new text has parsed, so refused text
        // leaves the old one in use.
        if (!parsed) return false;
        catalog = std::move(*parsed);
        catalogHash = Sha256Hex(bytes.data(), bytes.size());
        // The raw bytes are stored, so hashing the copy later gives the same catalogHash. Failing
        // to store them costs only the offline start, hence a warning and not a failure.
        auto saved = Files::AtomicReplace(cacheDir / kCatalogFile, bytes.data(), bytes.size());
        if (!saved) Diag::Warn(kContentSystemDiag, "could not keep a copy of the catalogue: " + saved.error);
        return true;
    }
    Task<FetchResult> Fetch(std::string path, std::function<void(std::int64_t)> onBytes = {}) {
        // Counts attempts, so fetches that fail are included.
        ++stats.fetches;
        return source->Fetch(std::move(path), std::move(onBytes));
    }
};

// Coroutines here make a task in one statement and await it in the next: g++ 12 may destroy the
// argument temporaries of a call inside a co_await expression twice.
namespace {
using Op = std::shared_ptr<detail::OperationState>;
using ImplPtr = std::shared_ptr<ContentSystem::Impl>;

Op NewOp(std::string name) {
    auto op = std::make_shared<detail::OperationState>();
    op->name = std::move(name);
    return op;
}

// Fetches every entry that is not cached yet into the cache, checking size and hash first.
// Returns an empty string on success, else why it failed.
Task<std::string> EnsureCached(ImplPtr impl, Op op, std::vector<const CatalogEntry*> entries) {
    std::vector<CatalogEntry> missing;
    for (auto* e : entries)
        if (!impl->IsCached(*e)) missing.push_back(*e);  // copies: the catalogue may change meanwhile
    std::int64_t total = 0;
    for (auto& e : missing) total += e.size;
    // Only files that are not cached count towards the total. When everything is cached it is 0,
    // the loop below does not run and nothing is fetched.
    op->totalBytes = total;
    op->downloadedBytes = 0;
    // Sum of the files already finished, and the starting point for the progress of the current
    // one. With sizes 100 and 50, a second fetch reporting 20 shows 120 of 150. If it reported 80,
    // the cap would hold it at 150, so an oversized file cannot push progress past the total.
    std::int64_t base = 0;
    for (auto& e : missing) {
        auto fetch = impl->Fetch(e.file, [op, base, cap = e.size](std::int64_t received) {
            op->downloadedBytes = base + std::min(received, cap);
        });
        // One file at a time. A failure ends the whole run, but files written before it stay in
        // the cache, so the next attempt fetches only the rest.
        FetchResult fetched = co_await fetch;
        if (!fetched.ok) co_return "'" + e.key + "': " + fetched.error;
        // Size first: it needs no hashing and gives a more exact message than a hash mismatch.
        // Both checks come before the write, so rejected bytes never get a cache file.
        if (static_cast<std::int64_t>(fetched.bytes.size()) != e.size)
            co_return "'" + e.key + "': size " + std::to_string(fetched.bytes.size()) +
                " is not the catalogue's " + std::to_string(e.size);
        if (Sha256Hex(fetched.bytes.data(), fetched.bytes.size()) != e.sha256)
            co_return "'" + e.key + "': the file does not match the catalogue's hash";
        if (!Files::EnsureDirectory(impl->cacheDir)) co_return "cannot create the cache folder";
        auto written =
            Files::AtomicReplace(impl->CachePathFor(e), fetched.bytes.data(), fetched.bytes.size());
        if (!written) co_return "'" + e.key + "': " + written.error;
        base += e.size;
        op->downloadedBytes = base;
    }
    co_return std::string();
}

// Needs impl->catalog to hold a value; callers test initialized first.
std::optional<std::vector<const CatalogEntry*>> Closure(const ImplPtr& impl,
                                                        const std::vector<const CatalogEntry*>& roots,
                                                        std::string* error) {
    return impl->catalog->WithDependencies(roots, error);
}

ContentSceneDataHandler& SceneDataHandler() {
    // One handler for the whole process, shared by every ContentSystem. It is returned by
    // reference so that SetSceneDataHandler can assign to it, and it is empty until then.
    static ContentSceneDataHandler handler;
    return handler;
}

// ---- the operations, each a task on the main thread ----

Task<void> RunInit(ImplPtr impl, Op op) {
    // InitializeAsync drops the returned task, so an exception has to end up in the operation, or
    // its handle would never be done. The other operations below do the same.
    try {
        ++impl->stats.initializations;
        auto fetch = impl->Fetch(std::string(kCatalogFile));
        FetchResult fetched = co_await fetch;
        std::string error;
        if (fetched.ok && impl->ApplyCatalog(fetched.bytes, &error)) {
            impl->initialized = true;
            // Succeeds with an empty result: Result<T>() gives nullptr for any T here, so callers
            // have to look at Status().
            op->Succeed({});
            co_return;
        }
        // Either the fetch failed or it delivered text that is no catalogue; both fall through to
        // the cached copy.
        std::string why = fetched.ok ? error : fetched.error;
        // Offline: the copy of the last catalogue still names what the cache holds.
        if (auto copy = Files::ReadBytes(impl->cacheDir / kCatalogFile)) {
            auto parsed = ContentCatalog::Parse(
                std::string_view(reinterpret_cast<const char*>(copy->data()), copy->size()));
            if (parsed) {
                Diag::Warn(kContentSystemDiag, "catalogue unavailable (" + why + "); using the cached copy");
                impl->catalog = std::move(*parsed);
                // The hash is that of the old copy, so a later check for updates sees the
                // difference once the source answers with a newer catalogue.
                impl->catalogHash = Sha256Hex(copy->data(), copy->size());
                // An offline start counts as initialised. Cached files load as usual, and files
                // that are not cached fail later, when they are fetched.
                impl->initialized = true;
                op->Succeed({});
                co_return;
            }
        }
        op->Fail("catalogue unavailable: " + why);
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}

Task<void> RunCheckUpdates(ImplPtr impl, Op op) {
    try {
        if (!impl->initialized) {
            op->Fail("not initialised");
            co_return;
        }
        auto fetch = impl->Fetch(std::string(kCatalogFile));
        FetchResult fetched = co_await fetch;
        if (!fetched.ok) {
            op->Fail(fetched.error);
            co_return;
        }
        std::vector<std::string> changed;
        // Only compares and keeps the bytes; the catalogue in use stays until RunUpdateCatalogs.
        // The result lists the catalogue's file name when it changed and is an empty list when it
        // did not, and both count as success.
        if (Sha256Hex(fetched.bytes.data(), fetched.bytes.size()) != impl->catalogHash) {
            changed.emplace_back(kCatalogFile);
            impl->pendingCatalog = std::move(fetched.bytes);
        }
        op->Succeed(std::move(changed));
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}

Task<void> RunUpdateCatalogs(ImplPtr impl, Op op, std::vector<std::string> ids) {
    try {
        if (!impl->initialized) {
            op->Fail("not initialised");
            co_return;
        }
        // The ids only decide whether there is work to do. Their values are not compared with
        // anything and go back as the result, so the empty list from a check without changes can
        // be passed straight in.
        if (ids.empty()) {
            op->Succeed(std::move(ids));
            co_return;
        }
        // An update without an earlier check fetches the catalogue itself.
        if (!impl->pendingCatalog) {
            auto fetch = impl->Fetch(std::string(kCatalogFile));
            FetchResult fetched = co_await fetch;
            if (!fetched.ok) {
                op->Fail(fetched.error);
                co_return;
            }
            impl->pendingCatalog = std::move(fetched.bytes);
        }
        std::string error;
        auto bytes = std::move(*impl->pendingCatalog);
        // Cleared before the bytes are applied, so a catalogue that is refused is not tried again:
        // the next update fetches afresh.
        impl->pendingCatalog.reset();
        if (!impl->ApplyCatalog(bytes, &error)) {
            op->Fail(error);
            co_return;
        }
        op->Succeed(std::move(ids));
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}

Task<void> RunDownload(ImplPtr impl, Op op, std::string key) {
    try {
        if (!impl->initialized) {
            op->Fail("not initialised");
            co_return;
        }
        // The key may also be a label; then every entry with that label is downloaded, each with
        // its dependencies.
        auto roots = impl->catalog->Match(key);
        if (roots.empty()) {
            op->Fail("unknown key '" + key + "'");
            co_return;
        }
        std::string error;
        auto all = Closure(impl, roots, &error);
        if (!all) {
            op->Fail(error);
            co_return;
        }
        ++impl->stats.downloads;
        // EnsureCached copies what it needs from these pointers before its first await.
        auto cached = EnsureCached(impl, op, *all);
        std::string failed = co_await cached;
        if (!failed.empty()) {
            Diag::Warn(kContentSystemDiag, "download refused: " + failed);
            op->Fail(failed);
        } else {
            op->Succeed({});
        }
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}

// A cached file is checked again when read: a damaged copy is dropped, so the next download replaces it.
std::optional<std::vector<std::uint8_t>> ReadCached(const ImplPtr& impl, const CatalogEntry& e, std::string* error) {
    auto bytes = Files::ReadBytes(impl->CachePathFor(e), error);
    // Finds what IsCached cannot: a file with one altered byte still has the right size, but not
    // the right hash. The load that meets it fails, and because the file is removed, the next one
    // fetches it again.
    if (bytes && Sha256Hex(bytes->data(), bytes->size()) != e.sha256) {
        Files::Remove(impl->CachePathFor(e));
        if (error) *error = "the cached copy of '" + e.key + "' was damaged";
        return std::nullopt;
    }
    return bytes;
}

// One decoded asset as std::shared_ptr<T> in an any, or an empty any with the reason in error.
std::any Decode(const CatalogEntry& e, std::vector<std::uint8_t> bytes, std::string* error) {
    if (e.type == ContentTypeTraits<Sprite>::Name) {
        // Textures are made with the engine's renderer, so a sprite cannot be decoded before an
        // engine exists.
        Engine* engine = Engine::Current();
        if (!engine) {
            *error = "sprites need a running engine";
            return {};
        }
        // The file extension picks the decoder, not the contents: ".svg" in either case goes to
        // the SVG loader and anything else to the PNG loader.
        std::shared_ptr<Texture> texture = ExtensionOf(e.file) == ".svg"
                                               ? LoadTextureFromSvg(engine->renderer(), bytes, 0, 0, error)
                                               : LoadTextureFromPng(engine->renderer(), bytes, error);
        if (!texture) return {};
        auto sprite = Sprite::Create(texture);
        sprite->name = e.key;
        // The any has to hold exactly std::shared_ptr<Sprite>, as any_cast in AsVector and in
        // Result<T>() accepts no other type, not even a related one.
        return sprite;
    }
    if (e.type == ContentTypeTraits<ContentRecord>::Name) {
        // With exceptions off, bad text gives a discarded value, tested next. The ordered type
        // keeps members in the order of the file.
        auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (json.is_discarded()) {
            *error = "'" + e.key + "' is not JSON";
            return {};
        }
        return std::make_shared<ContentRecord>(ContentRecord{e.key, std::move(json)});
    }
    if (e.type == ContentTypeTraits<ContentBytes>::Name) {
        return std::make_shared<ContentBytes>(ContentBytes{e.key, std::move(bytes)});
    }
    *error = "'" + e.key + "' has the unknown type '" + e.type + "'";
    return {};
}

// Turns the decoded items into one typed vector of the same length. An item that could not be
// decoded becomes a null pointer in its place, so index i still belongs to the i-th entry that
// matched. An any of another type makes any_cast throw, which RunLoad turns into a failed
// operation.
template <typename T>
std::any AsVector(std::vector<std::any>& items) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : items) out.push_back(a.has_value() ? std::any_cast<std::shared_ptr<T>>(a) : nullptr);
    return out;
}

Task<void> RunLoad(ImplPtr impl, Op op, std::vector<std::string> keys, std::string type, MergeMode merge,
                   bool many) {
    try {
        if (!impl->initialized) {
            op->Fail("not initialised");
            co_return;
        }
        // The type filter is part of the match, so a key that exists with another type fails here
        // as if it were unknown.
        auto found = impl->catalog->Match(keys, merge, type);
        if (found.empty()) {
            op->Fail("no " + type + " under '" + (keys.empty() ? std::string() : keys.front()) + "'");
            co_return;
        }
        // A single load by label takes the first match in catalogue order. The cut comes before
        // the closure, so the other matches are not downloaded.
        if (!many) found.resize(1);
        std::string error;
        auto all = Closure(impl, found, &error);
        if (!all) {
            op->Fail(error);
            co_return;
        }
        // Copies, because the catalogue may be replaced while the download below is awaited, and
        // the pointers in found would then dangle.
        std::vector<CatalogEntry> targets;
        for (auto* e : found) targets.push_back(*e);
        // The dependencies are brought into the cache too, but only the targets are read and
        // decoded below.
        auto cached = EnsureCached(impl, op, *all);
        std::string failed = co_await cached;
        if (!failed.empty()) {
            op->Fail(failed);
            co_return;
        }
        std::vector<std::any> assets;
        for (auto& e : targets) {
            // A file that is missing or damaged fails the whole load, even for a label. Only an
            // asset that was read but cannot be decoded leaves an empty slot.
            auto bytes = ReadCached(impl, e, &error);
            if (!bytes) {
                op->Fail(error);
                co_return;
            }
            std::any asset = Decode(e, std::move(*bytes), &error);
            if (!asset.has_value()) {
                if (!many) {
                    op->Fail(error);
                    co_return;
                }
                // A label load goes on without the asset (its slot stays empty), as a missing asset would.
                Diag::Warn(kContentSystemDiag, "cannot decode " + error);
            }
            assets.push_back(std::move(asset));
        }
        // A single load yields one std::shared_ptr<T> and a label load a vector of them.
        // Result<T>() must ask for that exact type, or it returns nullptr.
        if (!many) {
            op->Succeed(std::move(assets.front()));
        } else if (type == ContentTypeTraits<Sprite>::Name) {
            op->Succeed(AsVector<Sprite>(assets));
        } else if (type == ContentTypeTraits<ContentRecord>::Name) {
            op->Succeed(AsVector<ContentRecord>(assets));
        } else {
            op->Succeed(AsVector<ContentBytes>(assets));
        }
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}

Task<void> RunLoadScene(ImplPtr impl, Op op, ResourceLocation location, LoadSceneMode mode) {
    try {
        if (!impl->initialized) {
            op->Fail("not initialised");
            co_return;
        }
        const CatalogEntry* entry = impl->catalog->Find(location.primaryKey);
        // The key must name a scene entry itself; labels are not searched here.
        if (!entry || entry->type != SceneContentType) {
            op->Fail("no scene under '" + location.primaryKey + "'");
            co_return;
        }
        // A copy, since the entry is still needed after the await.
        CatalogEntry target = *entry;
        std::string error;
        auto all = Closure(impl, {entry}, &error);
        if (!all) {
            op->Fail(error);
            co_return;
        }
        auto cached = EnsureCached(impl, op, *all);
        std::string failed = co_await cached;
        if (!failed.empty()) {
            op->Fail(failed);
            co_return;
        }
        auto bytes = ReadCached(impl, target, &error);
        // Without bytes the value is null, so a JSON object below implies that bytes holds
        // something and may be dereferenced.
        auto json =
            bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
        std::string sceneName;
        // Scene data with a "format" goes to the handler; a "scene" name is read only when there
        // is no such format, so a record with both is treated as data.
        if (json.is_object() && json.contains("format") && json["format"].is_string()) {
            auto handler = SceneDataHandler();
            if (!handler) {
                op->Fail("'" + target.key + "' holds scene data that this build cannot build");
                co_return;
            }
            ContentSceneData data{target.key, target.file, std::string(bytes->begin(), bytes->end()), {}};
            // Keeps the trailing slash, so names cut from it are relative: for
            // "scenes/cave/main.json" the folder is "scenes/cave/", and the dependency
            // "scenes/cave/img/a.png" is passed on as "img/a.png". Dependencies outside the folder
            // are not given to the handler. A scene file at the top level has an empty folder,
            // which each dependency matches.
            const std::string folder = target.file.find('/') == std::string::npos
                                           ? std::string()
                                           : target.file.substr(0, target.file.rfind('/') + 1);
            for (const CatalogEntry* e : *all) {
                if (e->key == target.key || !e->file.starts_with(folder)) continue;
                auto file = ReadCached(impl, *e, &error);
                if (!file) {
                    op->Fail(error);
                    co_return;
                }
                data.files.emplace(e->file.substr(folder.size()), std::move(*file));
            }
            auto built = handler(data, error);
            if (!built) {
                op->Fail("'" + target.key + "' refused: " + error);
                co_return;
            }
            // The handler answers with the name of the scene it made, which has to pass the same
            // HasScene test as a name read from a record.
            sceneName = *built;
        } else if (json.is_object() && json.contains("scene") && json["scene"].is_string()) {
            sceneName = json["scene"].get<std::string>();
        } else {
            op->Fail("'" + target.key + "' names no scene");
            co_return;
        }
        // Checked before loading, so a name the scene tree lacks becomes a clear failure of this
        // operation.
        if (!SceneManager::Tree().HasScene(sceneName)) {
            op->Fail("scene '" + sceneName + "' is not part of this build");
            co_return;
        }
        auto load = SceneManager::LoadSceneAsync(sceneName, mode);
        co_await load->AsTask();
        if (op->released) co_return;
        // Set before Succeed, because completing the operation can run code that releases the
        // handle at once, and the scene would then stay loaded. It captures the name and mode by
        // value and not op: op owns this function, so holding op in it would keep both alive for
        // ever.
        op->onRelease = [sceneName, mode] {
            // An additive scene goes with its handle; a single load replaced everything anyway.
            if (mode != LoadSceneMode::Additive) return;
            try {
                // The scene is looked up again, as the game may have unloaded it or shut the
                // engine down since.
                if (Engine::Current() && SceneManager::GetSceneByName(sceneName))
                    SceneManager::UnloadSceneAsync(sceneName);
            } catch (const std::exception& e) {
                Diag::Warn(kContentSystemDiag, std::string("scene unload failed: ") + e.what());
            }
        };
        op->Succeed(ContentScene{target.key, sceneName, mode, load});
    } catch (const std::exception& e) {
        op->Fail(e.what());
    }
}
}  // namespace

// Impl is shared because each running operation holds its own pointer to it, so the system can be
// destroyed while a download is still under way. An empty cacheDir selects the application's own
// cache folder.
ContentSystem::ContentSystem(std::shared_ptr<IContentSource> source, fs::path cacheDir)
    : impl_(std::make_shared<Impl>()) {
    impl_->source = std::move(source);
    impl_->cacheDir = cacheDir.empty() ? AppPaths::CacheDir() / "content" : std::move(cacheDir);
}

ContentSystem::~ContentSystem() = default;

// ---- public surface ----

std::shared_ptr<ContentSystem> ContentSystem::Current() {
    // Held while the default system is created, so two threads cannot each make one.
    std::lock_guard lock(g_currentMutex);
    if (!g_current)
        g_current = std::make_shared<ContentSystem>(
            std::make_shared<FolderContentSource>(Resources::AssetRoot() / "content"));
    return g_current;
}

// Whoever still holds the earlier system keeps it alive and working. After nullptr, the next
// Current() builds the default one again.
void ContentSystem::Use(std::shared_ptr<ContentSystem> system) {
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(system);
}

void ContentSystem::ResetForTests() {
    Use(nullptr);
}

void ContentSystem::SetSceneDataHandler(ContentSceneDataHandler handler) {
    SceneDataHandler() = std::move(handler);
}

ContentHandle ContentSystem::InitializeAsync() {
    // The operation is shared by the coroutine, which completes it, and the handle, through which
    // the caller sees the outcome.
    auto op = NewOp("Initialize");
    RunInit(impl_, op);
    return ContentHandle(op);
}

ContentHandle ContentSystem::CheckForCatalogUpdates() {
    auto op = NewOp("CheckForCatalogUpdates");
    RunCheckUpdates(impl_, op);
    return ContentHandle(op);
}

ContentHandle ContentSystem::UpdateCatalogs(std::vector<std::string> catalogIds) {
    auto op = NewOp("UpdateCatalogs");
    RunUpdateCatalogs(impl_, op, std::move(catalogIds));
    return ContentHandle(op);
}

// Does all its work before returning, so the handle is already done. Nothing is fetched.
ContentHandle ContentSystem::GetDownloadSizeAsync(std::string key) {
    auto op = NewOp("GetDownloadSize:" + key);
    if (!impl_->initialized) {
        op->Fail("not initialised");
    } else if (auto roots = impl_->catalog->Match(key); roots.empty()) {
        op->Fail("unknown key '" + key + "'");
    } else {
        std::string error;
        auto all = Closure(impl_, roots, &error);
        if (!all) {
            op->Fail(error);
        } else {
            // Counts what is still to be fetched: with files of 100 and 50 bytes and the first one
            // cached, the result is 50. Zero means everything is in the cache. The result type is
            // std::int64_t.
            std::int64_t size = 0;
            for (auto* e : *all)
                if (!impl_->IsCached(*e)) size += e->size;
            op->Succeed(size);
        }
    }
    return ContentHandle(op);
}

ContentHandle ContentSystem::DownloadDependenciesAsync(std::string key) {
    auto op = NewOp("DownloadDependencies:" + key);
    RunDownload(impl_, op, std::move(key));
    return ContentHandle(op);
}

ContentHandle ContentSystem::LoadResourceLocationsAsync(std::vector<std::string> keys, MergeMode merge,
                                                        std::string type) {
    auto op = NewOp("LoadResourceLocations");
    if (!impl_->initialized) {
        op->Fail("not initialised");
    } else {
        std::vector<ResourceLocation> out;
        // The strings are copied, so locations outlive a catalogue update. When nothing matches,
        // the operation succeeds with an empty list, whereas a load of the same keys would fail.
        for (auto* e : impl_->catalog->Match(keys, merge, type)) out.push_back({e->key, e->type, e->file});
        op->Succeed(std::move(out));
    }
    return ContentHandle(op);
}

ContentHandle ContentSystem::LoadAssetOfType(std::string key, std::string type) {
    // The name is built before key is moved from below.
    auto op = NewOp("LoadAsset:" + key);
    ++impl_->stats.assetLoads;
    RunLoad(impl_, op, {std::move(key)}, std::move(type), MergeMode::Union, false);
    return ContentHandle(op);
}

ContentHandle ContentSystem::LoadAssetsOfType(std::string label, std::string type, MergeMode merge) {
    auto op = NewOp("LoadAssets:" + label);
    ++impl_->stats.labelLoads;
    // With a single label there is nothing to combine, so both merge modes give the same entries.
    RunLoad(impl_, op, {std::move(label)}, std::move(type), merge, true);
    return ContentHandle(op);
}

ContentHandle ContentSystem::LoadSceneAsync(ResourceLocation location, LoadSceneMode mode,
                                            bool activateOnLoad, int priority) {
    (void)activateOnLoad;  // scenes always activate once loaded; priority has no meaning here
    (void)priority;
    auto op = NewOp("LoadScene:" + location.primaryKey);
    // Counts requests, including those that fail later.
    ++impl_->stats.sceneLoads;
    RunLoadScene(impl_, op, std::move(location), mode);
    return ContentHandle(op);
}

bool ContentSystem::IsInitialized() const {
    return impl_->initialized;
}
// Null until an initialisation has succeeded. The contents change when an update is applied, so
// entries taken from it should not be kept across one.
const ContentCatalog* ContentSystem::Catalog() const {
    return impl_->catalog ? &*impl_->catalog : nullptr;
}
const fs::path& ContentSystem::CacheDir() const {
    return impl_->cacheDir;
}
IContentSource& ContentSystem::Source() const {
    return *impl_->source;
}
const ContentSystem::Stats& ContentSystem::stats() const {
    return impl_->stats;
}
// A size check only; a damaged file of the right size still counts as cached.
bool ContentSystem::IsCached(const CatalogEntry& entry) const {
    return impl_->IsCached(entry);
}

}  // namespace Quillmoor::Platform::Content
