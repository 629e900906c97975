/*
 * Finds the data and cache folders on first need, keeps them in variables guarded by one mutex,
 * and creates a folder when a getter asks for it. Configure sets both from a given folder or runs
 * the environment lookup; a getter called before it runs the same lookup. DataPath and CachePath
 * pass through those getters, so the folder is created before the name is checked.
 */
#include "platform/files/app_paths.h"

#include <cstdlib>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_mutex;
bool g_resolved = false;
fs::path g_data;
fs::path g_cache;

// With the XDG variable unset, empty or relative, HOME=/home/u and ".cache" give
// /home/u/.cache/glimmark.
fs::path FromEnvOrHome(const char* xdgVariable, const char* homeRelative) {
    if (const char* xdg = std::getenv(xdgVariable); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / AppPaths::AppFolderName;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / homeRelative / AppPaths::AppFolderName;
    }
    // No home: keep the files beside the working folder rather than at the root.
    return fs::current_path() / homeRelative / AppPaths::AppFolderName;
}

// The caller must hold g_mutex; std::mutex is not recursive, so this cannot lock it again.
void ResolveLocked() {
    if (g_resolved) return;
    g_data = FromEnvOrHome("XDG_DATA_HOME", ".local/share");
    g_cache = FromEnvOrHome("XDG_CACHE_HOME", ".cache");
    g_resolved = true;
}

fs::path Ensure(const fs::path& dir) {
    std::string error;
    if (!Files::EnsureDirectory(dir, &error)) Diag::Warn("AppPaths", error);
    return dir;
}

}  // namespace

void AppPaths::Configure(std::optional<fs::path> dataDir) {
    std::lock_guard lock(g_mutex);
    g_resolved = false;
    if (dataDir && !dataDir->empty()) {
        std::error_code ec;
        // Made absolute now, so a later change of working folder does not move the files.
        fs::path absolute = fs::absolute(*dataDir, ec);
        g_data = ec ? *dataDir : absolute.lexically_normal();
        g_cache = g_data / "cache";
        g_resolved = true;
    } else {
        ResolveLocked();
    }
}

void AppPaths::ResetForTests() {
    std::lock_guard lock(g_mutex);
    g_resolved = false;
    g_data.clear();
    g_cache.clear();
}

fs::path AppPaths::DataDir() {
    fs::path dir;
    {
        // The lock covers only the copy; the disk work in Ensure runs after it is released.
        std::lock_guard lock(g_mutex);
        ResolveLocked();
        dir = g_data;
    }
    return Ensure(dir);
}

fs::path AppPaths::CacheDir() {
    fs::path dir;
    {
        std::lock_guard lock(g_mutex);
        ResolveLocked();
        dir = g_cache;
    }
    return Ensure(dir);
}

SafeJoinResult AppPaths::DataPath(std::string_view name) {
    return SafeJoin(DataDir(), name);
}
SafeJoinResult AppPaths::CachePath(std::string_view name) {
    return SafeJoin(CacheDir(), name);
}

}  // namespace Quillmoor::Platform
