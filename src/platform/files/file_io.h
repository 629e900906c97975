#pragma once
// Whole-file reads and writes, and the crash-safe replace used for saves.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

struct FileResult {
    bool ok = false;
    std::string error;  // empty on success

    static FileResult Success() { return {true, {}}; }
    static FileResult Failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

struct AtomicReplaceOptions {
    // Keep the previous file (if any) as path + backupSuffix, replacing an older backup. The old
    // backup stays until the new one takes its name.
    bool keepBackup = false;
    std::string backupSuffix = ".bak";
    // Create missing parent folders.
    bool createParents = true;

    enum class Flush {
        ContentAndFolder,  // the new file and its name are on the device when the call returns
        Content,           // the content is, before the rename; a power cut may undo the rename
        None,              // for copies that a later flushed write in the same folder covers
    };
    Flush flush = Flush::ContentAndFolder;

    // The side files (new content, backup link) are named target + sideSuffix instead of a fresh
    // random name, so a crash leaves at most one of each behind. A leftover side file is unlinked,
    // never truncated: it may still share its data with the target.
    std::string sideSuffix;
    // The backup link's side name, when it must differ from the new content's; empty: sideSuffix.
    std::string backupSideSuffix;
};

namespace Files {

bool Exists(const std::filesystem::path& path);
// Nothing when the file is missing or unreadable; `error` (when given) says why.
std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& path,
                                              std::string* error = nullptr);
std::optional<std::string> ReadText(const std::filesystem::path& path, std::string* error = nullptr);

// Plain writes: truncate and write in place (no fsync). Use AtomicReplace for anything that matters.
FileResult WriteBytes(const std::filesystem::path& path, const void* data, size_t size);
FileResult WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
FileResult WriteText(const std::filesystem::path& path, std::string_view text);

// Writes a temporary file in the same folder, fsyncs it, optionally moves the old file to the
// backup name, renames the temporary over the target and fsyncs the folder. Either the old or the
// new content is at `path` at every moment (with keepBackup, the old content is at the backup).
FileResult AtomicReplace(const std::filesystem::path& path, const void* data, size_t size,
                         const AtomicReplaceOptions& options = {});
FileResult AtomicReplace(const std::filesystem::path& path, std::string_view text,
                         const AtomicReplaceOptions& options = {});
// Same, with the new file created with the given permission bits (e.g. 0600) from the start.
FileResult AtomicReplaceWithMode(const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                                 const AtomicReplaceOptions& options = {});
// The second half of AtomicReplace for a file that is already written: renames `replacement`
// (in the same folder) over `path`, with the same backup step and folder flush.
FileResult ReplaceWith(const std::filesystem::path& path, const std::filesystem::path& replacement,
                       const AtomicReplaceOptions& options = {});
// `to` gets the content of `from` with the replace's guarantee (old or new content at every
// moment), as a second name of the same file where the file system has links and as a copy
// elsewhere. Files here are never changed in place, so the shared data stays the same.
FileResult CopyAsLink(const std::filesystem::path& from, const std::filesystem::path& to,
                      const AtomicReplaceOptions& options = {});
// Renames a file within its file system, replacing `to`.
FileResult Rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureDirectory(const std::filesystem::path& path, std::string* error = nullptr);
// Removes a file; true when it is gone afterwards (missing counts as gone).
bool Remove(const std::filesystem::path& path);

}  // namespace Files
}  // namespace Quillmoor::Platform
