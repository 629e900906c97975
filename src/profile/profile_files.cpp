#include "profile/profile_files.h"

#include <fstream>

namespace Quillmoor::Profile::ProfileFiles {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path, std::string* error) {
    auto refuse = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why) + ": " + path.string();
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // follows links: the target is what is read
    if (ec || !fs::exists(status)) return refuse("cannot open (no such file)");
    if (fs::is_directory(status)) return refuse("is a folder");
    if (!fs::is_regular_file(status)) return refuse("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return refuse("cannot read its size");
    if (size > MaxSaveFileBytes) return refuse("larger than 16 MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot open");
    // The size may change under us; never read more than the cap and one byte to notice.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return refuse("read failed");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > size) {
        std::vector<std::uint8_t> more(MaxSaveFileBytes + 1 - bytes.size());
        in.read(reinterpret_cast<char*>(more.data()), static_cast<std::streamsize>(more.size()));
        bytes.insert(bytes.end(), more.begin(), more.begin() + in.gcount());
        if (bytes.size() > MaxSaveFileBytes) return refuse("larger than 16 MiB");
    }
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
