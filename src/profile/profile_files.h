#pragma once
// File steps of the profile save on top of the platform's durable writer (platform/files): reads,
// copies that never leave a half-written target, and the options the rotation writes with.

#include "platform/files/file_io.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Profile::ProfileFiles {

using Platform::FileResult;
using Flush = Platform::AtomicReplaceOptions::Flush;

// A save larger than this is damage, never a profile.
inline constexpr std::uintmax_t MaxSaveFileBytes = 16u << 20;

// Nothing for a missing, unreadable or refused file, with the reason in `error` (when given). Only
// regular files of at most MaxSaveFileBytes are read: a link to a device or a pipe would never end.
struct FileFacts {
    bool missing = false;  // not there, as against refused
    // A regular file under this one name only (no symbolic link, no other hard link): a second name
    // of it stays what it is now, because the save never changes a file in place.
    bool soleName = false;
};
std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& path, std::string* error = nullptr,
                                                 FileFacts* facts = nullptr);

// The save's writes: through the side file target + ".part" (one fixed name, so a crash leaves at
// most one behind) and a rename, so `path` holds the old or the new content at every moment. The
// save flushes only the content that must survive a power cut (Flush::Content); a lost rename
// leaves the save before it in place.
Platform::AtomicReplaceOptions WriteOptions(Flush flush);
FileResult Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, Flush flush);
FileResult CopyOver(const std::filesystem::path& from, const std::filesystem::path& to, Flush flush);

}  // namespace Quillmoor::Profile::ProfileFiles
