#pragma once
// File steps of the profile save: durable writes, copies that never leave a half-written target,
// and the replace that keeps the replaced file under a backup name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Profile::ProfileFiles {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Nothing for a missing or unreadable file.
std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& path);
// Writes the whole content as a new file (any old one is unlinked first); with `flush`, waits
// until it is on the device.
// Throws FileError.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool flush);
// Copies `from` over `to` through a side file and a rename: `to` holds the old or the new content
// at every moment. With `flush`, the copy's content is on the device before the rename, so a
// power cut leaves the old or the new file, never an empty one.
// Throws FileError.
void CopyOver(const std::filesystem::path& from, const std::filesystem::path& to, bool flush);
// `replacement` takes the place of `target`; the replaced `target` stays as `backup` (replacing
// it). `target` exists at every moment. Throws FileError.
// The renames are not flushed: one lost to a power cut leaves the previous save in place.
void ReplaceKeepingBackup(const std::filesystem::path& replacement, const std::filesystem::path& target,
                          const std::filesystem::path& backup);
// Renames a file; throws FileError.
void Move(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Quillmoor::Profile::ProfileFiles
