#include "profile/profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Quillmoor::Profile::ProfileFiles {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path, std::string* error, FileFacts* facts) {
    FileFacts ignored;
    FileFacts& f = facts ? *facts : ignored;
    f = FileFacts{};
    auto refuse = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why) + ": " + path.string();
        return std::nullopt;
    };
    // One stat before the open: a device or a pipe is refused without being opened. Links are
    // followed: the target is what is read (a second stat only for a symbolic link).
    struct stat st {};
    const bool found = ::lstat(path.c_str(), &st) == 0;
    const bool symbolic = found && S_ISLNK(st.st_mode);
    if (!found || (symbolic && ::stat(path.c_str(), &st) != 0)) {
        f.missing = true;
        return refuse("cannot open (no such file)");
    }
    f.soleName = !symbolic && S_ISREG(st.st_mode) && st.st_nlink == 1;
    if (S_ISDIR(st.st_mode)) return refuse("is a folder");
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > MaxSaveFileBytes) return refuse("larger than 16 MiB");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse("cannot open");
    // The size may change under us; never read more than the cap and one byte to notice.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > MaxSaveFileBytes) break;
            bytes.resize(MaxSaveFileBytes + 1);  // it grew: read on up to the cap
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // A short read once the stat's size is in is the end of a regular file: no extra call to see it.
        if (got >= size && got < bytes.size()) break;
    }
    ::close(fd);
    if (failed) return refuse("read failed");
    bytes.resize(got);
    if (bytes.size() > MaxSaveFileBytes) return refuse("larger than 16 MiB");
    return bytes;
}

Platform::AtomicReplaceOptions WriteOptions(Flush flush) {
    Platform::AtomicReplaceOptions options;
    options.flush = flush;
    options.sideSuffix = ".part";
    return options;
}

FileResult Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, Flush flush) {
    return Platform::Files::AtomicReplace(path, bytes.data(), bytes.size(), WriteOptions(flush));
}

FileResult CopyOver(const fs::path& from, const fs::path& to, Flush flush) {
    std::string error;
    auto bytes = ReadAll(from, &error);
    if (!bytes) return FileResult::Failure(error);
    return Write(to, *bytes, flush);
}

}  // namespace Quillmoor::Profile::ProfileFiles
