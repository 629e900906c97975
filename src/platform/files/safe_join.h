#pragma once
// Joining an untrusted relative name onto a folder without ever leaving that folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform {

struct SafeJoinResult {
    std::optional<std::filesystem::path> path;  // set on success; always inside base
    std::string error;                          // why the name was refused

    bool Ok() const { return path.has_value(); }
    explicit operator bool() const { return Ok(); }
};

// Refuses empty names, absolute names, NUL bytes, backslashes, ".." segments and empty segments
// ("a//b", a trailing "/"). "." segments are dropped. The base is used as given (not resolved).
SafeJoinResult SafeJoin(const std::filesystem::path& base, std::string_view name);

}  // namespace Quillmoor::Platform
