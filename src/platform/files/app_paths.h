#pragma once
// Where the game keeps its files: a persistent data folder (saves, preferences, device id, logs)
// and a cache folder (downloaded content). Configured once at start from --data-dir.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/safe_join.h"

namespace Quillmoor::Platform {

class AppPaths {
public:
    static constexpr std::string_view AppFolderName = "glimmark";

    // With a data folder (from --data-dir): data there, cache in "<data>/cache".
    // Without: $XDG_DATA_HOME/glimmark or ~/.local/share/glimmark, and $XDG_CACHE_HOME/glimmark or
    // ~/.cache/glimmark (relative XDG values are ignored, as the XDG rules say).
    static void Configure(std::optional<std::filesystem::path> dataDir);
    // The reset point for tests: forget the configuration (the next use resolves the defaults).
    static void ResetForTests();

    // The folders, created on demand (a failure to create is reported through diag; the path is
    // still returned so the caller's own write reports the error).
    static std::filesystem::path DataDir();
    static std::filesystem::path CacheDir();

    // A file or folder inside the data/cache folder by an untrusted relative name.
    static SafeJoinResult DataPath(std::string_view name);
    static SafeJoinResult CachePath(std::string_view name);
};

}  // namespace Quillmoor::Platform
