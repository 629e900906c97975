#include "profile/profile_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace Quillmoor::Profile::ProfileFiles {

namespace fs = std::filesystem;

namespace {

std::string Describe(const char* what, const fs::path& path, int err) {
    return std::string(what) + " \"" + path.filename().string() + "\": " + std::strerror(err);
}

fs::path SideFile(const fs::path& path) { return fs::path(path.string() + ".part"); }

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return out;
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, bool flush) {
    // Always a new file: a side file left by a crash may still share its data with the main file
    // (see ReplaceKeepingBackup), and truncating it in place would truncate the main file too.
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError(Describe("cannot open", path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw FileError(Describe("cannot write", path, err));
        }
        done += static_cast<std::size_t>(n);
    }
    if (flush && ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        throw FileError(Describe("cannot flush", path, err));
    }
    if (::close(fd) != 0) throw FileError(Describe("cannot close", path, errno));
}

void Move(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw FileError(Describe("cannot rename", from, errno));
}

void CopyOver(const fs::path& from, const fs::path& to, bool flush) {
    auto bytes = ReadAll(from);
    if (!bytes) throw FileError(Describe("cannot read", from, errno));
    fs::path side = SideFile(to);
    Write(side, *bytes, flush);
    Move(side, to);
}

void ReplaceKeepingBackup(const fs::path& replacement, const fs::path& target, const fs::path& backup) {
    // The old target gets a second name first, so the target name is never missing.
    fs::path side = SideFile(backup);
    ::unlink(side.c_str());
    if (::link(target.c_str(), side.c_str()) != 0) {
        // No hard links on this file system: copy instead.
        auto bytes = ReadAll(target);
        if (!bytes) throw FileError(Describe("cannot read", target, errno));
        Write(side, *bytes, false);
    }
    Move(side, backup);
    Move(replacement, target);
}

}  // namespace Quillmoor::Profile::ProfileFiles
