/*
 * Reads and writes whole files through POSIX descriptors and reports failures as text instead of
 * errno. The replace calls share one path: WriteSide puts the new content in a side file next to
 * the target, then Commit links the old file to the backup name, renames the side file over the
 * target and flushes the folder. ReplaceWith enters that path at Commit, and CopyAsLink uses only
 * the link step that backups use. The order matters: the content is complete before the rename,
 * and the backup is taken while the target still names the old file.
 */
#include "platform/files/file_io.h"

#include "platform/files/durable_writes.h"
#include "platform/files/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace Quillmoor::Platform::Files {
namespace fs = std::filesystem;
namespace {

// Takes the error number as an argument because a close or unlink between the failure and the
// message can overwrite errno.
std::string ErrnoText(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// A write may accept fewer bytes than asked, so the rest is sent again: of 10 bytes with 4
// accepted, the next call starts at p + 4 with 6 left. Size 0 succeeds without a write. On false,
// errno still holds the reason.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own fsync. A bare file name
// has an empty parent path, which means the working folder. Failures are ignored: the rename has
// already happened and cannot be reported as undone.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string TempSuffix() {
    // One generator per thread, so concurrent saves need no lock to draw names.
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string s = ".tmp-";
    uint64_t v = gen();
    // Takes 12 hex digits from the low 48 bits, lowest digit first: a value ending in 0x2f starts
    // the suffix with "f2".
    for (int i = 0; i < 12; ++i, v >>= 4) s += hex[v & 15];
    return s;
}

fs::path SidePath(const fs::path& target, const AtomicReplaceOptions& options) {
    fs::path side = target;
    // The suffix is added to the whole file name, so the side file stays in the target's folder
    // and the rename stays within one folder: "save.json" with ".new" gives "save.json.new".
    side += options.sideSuffix.empty() ? TempSuffix() : options.sideSuffix;
    return side;
}

// Creates a side file of our own (O_EXCL, so it gets `mode` from the start), writes it and, unless
// told not to, flushes it. A fixed name is unlinked first; a random one is drawn again on a clash.
FileResult WriteSide(const fs::path& target, const void* data, size_t size, unsigned mode,
                     const AtomicReplaceOptions& options, fs::path& side) {
    int fd = -1;
    const bool fixedName = !options.sideSuffix.empty();
    bool unlinked = false, madeFolder = false;
    // The limit matters for random names. A fixed name needs at most three rounds: one that finds
    // the folder missing, one that finds a leftover, and one that creates the file.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        // A fixed name stays the same through the retries; a random one is redrawn. `side` also
        // tells the caller which name was used in the end.
        if (!fixedName || attempt == 0) side = SidePath(target, options);
        fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) break;
        const int err = errno;
        // The folder is made, and a leftover of a fixed name unlinked, only when the open says so:
        // a save in the usual state costs no extra calls.
        if (err == ENOENT && options.createParents && !madeFolder && !target.parent_path().empty()) {
            madeFolder = true;
            std::string error;
            if (!EnsureDirectory(target.parent_path(), &error)) return FileResult::Failure(error);
            continue;
        }
        if (err == EEXIST && fixedName && !unlinked) {
            unlinked = true;
            ::unlink(side.c_str());
            continue;
        }
        // A random name that clashes goes round again. A fixed name that still exists after its
        // one unlink is an error, as is any other reason.
        if (err != EEXIST || fixedName) return FileResult::Failure(ErrnoText("cannot create", side, err));
    }
    if (fd < 0) return FileResult::Failure(ErrnoText("cannot create", side, EEXIST));
    const bool flush = options.flush != AtomicReplaceOptions::Flush::None;
    // The fsync runs only after a full write, and must succeed before the caller may rename:
    // otherwise the new name could reach the device ahead of its content.
    if (!WriteAll(fd, data, size) || (flush && ::fsync(fd) != 0)) {
        // Saved before close and unlink, which can change errno.
        const int err = errno;
        ::close(fd);
        ::unlink(side.c_str());
        return FileResult::Failure(ErrnoText("cannot write", side, err));
    }
    // Some file systems report a delayed write error only at close, so a failure here also
    // discards the side file.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(side.c_str());
        return FileResult::Failure(ErrnoText("cannot close", side, err));
    }
    return FileResult::Success();
}

// `to` becomes a second name of `from`: a hard link made under a side name and renamed over `to`
// keeps `to` present at every moment; where links are unsupported, a copy does the same. A link
// shares the data, which is safe because no write here ever changes a file in place.
FileResult LinkUnderSide(const fs::path& from, const fs::path& to, const AtomicReplaceOptions& options,
                         const std::string& what, bool missingRemovesTarget) {
    AtomicReplaceOptions sideOptions = options;
    // Only the copy fallback looks at this setting, and it then skips its fsync; a link has no
    // content of its own to flush.
    sideOptions.flush = AtomicReplaceOptions::Flush::None;
    if (!options.backupSideSuffix.empty()) sideOptions.sideSuffix = options.backupSideSuffix;
    // Built from `to`, not `from`: backing up "save" as "save.bak" with side suffix ".new" goes
    // through "save.bak.new", apart from the new content in "save.new".
    fs::path side = SidePath(to, sideOptions);
    int linked = ::link(from.c_str(), side.c_str());
    if (linked != 0 && errno == EEXIST) {
        // A leftover of an interrupted save.
        ::unlink(side.c_str());
        linked = ::link(from.c_str(), side.c_str());
    }
    if (linked != 0) {
        const int err = errno;
        // ENOENT can mean a missing source or a missing target folder, so the source is checked.
        // For a backup, a missing source means there is nothing to keep and the stale backup is
        // removed. With a missing target folder the code goes on to the copy, where WriteSide can
        // create the folder.
        if (missingRemovesTarget && err == ENOENT && !Exists(from)) {
            ::unlink(to.c_str());
            return FileResult::Success();
        }
        std::string readError;
        auto bytes = ReadBytes(from, &readError);
        if (!bytes) return FileResult::Failure(ErrnoText(what, to, err) + " (" + readError + ")");
        struct stat st {};
        // The copy asks for the source's permission bits, so the backup of a 0600 file is not
        // readable by others; 0644 is used when stat fails.
        const unsigned mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        // WriteSide puts the name it really created into `side`, and the rename below uses that
        // name.
        if (FileResult copied = WriteSide(to, bytes->data(), bytes->size(), mode, sideOptions, side); !copied)
            return FileResult::Failure(what + ": " + copied.error);
    }
    if (::rename(side.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(side.c_str());
        return FileResult::Failure(ErrnoText(what, to, err));
    }
    return FileResult::Success();
}

// The current file takes the backup name as well. Without a current file the old backup goes, so
// the backup is always the file that was replaced.
FileResult KeepBackup(const fs::path& path, const AtomicReplaceOptions& options) {
    fs::path backup = path;
    backup += options.backupSuffix;
    return LinkUnderSide(path, backup, options, "cannot keep backup", /*missingRemovesTarget=*/true);
}

// Backup, rename, folder flush; the side file is removed when the replace fails.
FileResult Commit(const fs::path& path, const fs::path& side, const AtomicReplaceOptions& options, bool ownsSide) {
    // Must come before the rename, after which the old content would have no name left to link
    // from. If the backup fails, the target is left as it was.
    if (options.keepBackup) {
        if (FileResult kept = KeepBackup(path, options); !kept) {
            // `ownsSide` is true for a side file written by ReplaceImpl. A replacement supplied by
            // the caller is left in place on failure, so the caller can try again.
            if (ownsSide) ::unlink(side.c_str());
            return kept;
        }
    }
    if (::rename(side.c_str(), path.c_str()) != 0) {
        const int err = errno;
        if (ownsSide) ::unlink(side.c_str());
        return FileResult::Failure(ErrnoText("cannot replace", path, err));
    }
    if (options.flush == AtomicReplaceOptions::Flush::ContentAndFolder) SyncDirectory(path.parent_path());
    // Reached with each flush setting, after the rename and the folder flush if one was asked for.
    DurableWrites::Notify("replace");
    return FileResult::Success();
}

FileResult ReplaceImpl(const fs::path& path, const void* data, size_t size, unsigned mode,
                       const AtomicReplaceOptions& options) {
    fs::path side;
    if (FileResult written = WriteSide(path, data, size, mode, options, side); !written) return written;
    return Commit(path, side, options, /*ownsSide=*/true);
}

}  // namespace

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An empty file gives an empty vector, which differs from the nullopt of a failure.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = ErrnoText("cannot open", path, errno);
        return std::nullopt;
    }
    struct stat st {};
    // A folder can be opened read-only, so it is refused here with a clear message instead of
    // failing at the first read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = "is a folder: " + path.string();
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size is only a hint for the reservation. The loop reads until read returns 0, so a file
    // that reports size 0 or grows meanwhile is still read to its end.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            if (error) *error = ErrnoText("cannot read", path, err);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> ReadText(const fs::path& path, std::string* error) {
    auto bytes = ReadBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

FileResult WriteBytes(const fs::path& path, const void* data, size_t size) {
    // O_TRUNC empties the file before the first byte is written, so a later failure leaves partial
    // content behind.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FileResult::Failure(ErrnoText("cannot open", path, errno));
    if (!WriteAll(fd, data, size)) {
        const int err = errno;
        ::close(fd);
        return FileResult::Failure(ErrnoText("cannot write", path, err));
    }
    if (::close(fd) != 0) return FileResult::Failure(ErrnoText("cannot close", path, errno));
    return FileResult::Success();
}

FileResult WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return WriteBytes(path, bytes.data(), bytes.size());
}

FileResult WriteText(const fs::path& path, std::string_view text) {
    return WriteBytes(path, text.data(), text.size());
}

FileResult AppendText(const fs::path& path, std::string_view text) {
    // O_APPEND: each write lands at the end, so a line is never interleaved with another writer's.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return FileResult::Failure(ErrnoText("cannot open", path, errno));
    if (!WriteAll(fd, text.data(), text.size())) {
        const int err = errno;
        ::close(fd);
        return FileResult::Failure(ErrnoText("cannot write", path, err));
    }
    if (::close(fd) != 0) return FileResult::Failure(ErrnoText("cannot close", path, errno));
    return FileResult::Success();
}

FileResult AtomicReplace(const fs::path& path, const void* data, size_t size,
                         const AtomicReplaceOptions& options) {
    // The new file starts from 0644, less the umask; the permission bits of the file it replaces
    // are not carried over.
    return ReplaceImpl(path, data, size, 0644, options);
}

FileResult AtomicReplace(const fs::path& path, std::string_view text, const AtomicReplaceOptions& options) {
    return ReplaceImpl(path, text.data(), text.size(), 0644, options);
}

FileResult AtomicReplaceWithMode(const fs::path& path, std::string_view bytes, unsigned mode,
                                 const AtomicReplaceOptions& options) {
    return ReplaceImpl(path, bytes.data(), bytes.size(), mode, options);
}

// The content of `replacement` is not flushed here, only the folder, so a caller who needs it to
// survive a power cut must have flushed it before.
FileResult ReplaceWith(const fs::path& path, const fs::path& replacement, const AtomicReplaceOptions& options) {
    // Checked first: the backup step must not replace the old backup for a replace that cannot happen.
    if (!Exists(replacement)) return FileResult::Failure(ErrnoText("cannot replace " + path.string() + " with", replacement, ENOENT));
    return Commit(path, replacement, options, /*ownsSide=*/false);
}

FileResult CopyAsLink(const fs::path& from, const fs::path& to, const AtomicReplaceOptions& options) {
    // Unlike a backup, a missing source is a failure here and `to` keeps its content.
    if (FileResult kept = LinkUnderSide(from, to, options, "cannot copy to", /*missingRemovesTarget=*/false); !kept) return kept;
    DurableWrites::Notify("replace");
    return FileResult::Success();
}

// Between file systems rename fails with EXDEV, which is returned as a failure; no copy is tried.
// There is no folder flush and no notification.
FileResult Rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return FileResult::Failure(ErrnoText("cannot rename", from, errno));
    return FileResult::Success();
}

bool EnsureDirectory(const fs::path& path, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // The folder's presence decides, not the result of the creation, so one made by another
    // process in the meantime counts as success.
    if (fs::is_directory(path)) return true;
    if (error) *error = "cannot create folder " + path.string() + ": " + ec.message();
    return false;
}

// An empty folder is removed too; one with entries stays, and the result is false.
bool Remove(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

}  // namespace Quillmoor::Platform::Files
