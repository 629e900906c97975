/*
 * Creates, recognises and deletes PNG files in one cache folder, with the file name as the only
 * mark of ownership. Write takes its name from NewPath, while DeleteIfOwned asks IsOwnedPhotoFile,
 * which checks the folder and then the name through MatchesPattern. No list of written files is
 * kept, so a change to the name built in NewPath has to be matched in MatchesPattern.
 */
#include "home_ui/photo/photo_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/device/device.h"
#include "platform/files/app_paths.h"

namespace Quillmoor::HomeDesign::Ui_Menus::PhotoFiles {

std::filesystem::path TemporaryCacheFolder() {
    return Platform::AppPaths::CacheDir();
}

std::filesystem::path NewPath(std::string_view prefix) {
    std::string guid = Platform::NewRandomUuid();
    // Dropping the dashes turns the 36-character UUID into the 32 digits that MatchesPattern
    // counts.
    guid.erase(std::remove(guid.begin(), guid.end(), '-'), guid.end());
    return TemporaryCacheFolder() / (std::string(prefix) + guid + std::string(PngExtension));
}

std::optional<std::filesystem::path> Write(std::string_view prefix, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    const std::filesystem::path path = NewPath(prefix);
    std::error_code ec;
    // The error is not looked at here: without the folder, fopen fails and the result is empty.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::nullopt;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes, so a full disk may show only here, after a complete fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return path;
}

namespace {
bool MatchesPattern(const std::string& name) {
    for (std::string_view prefix : {RoomPhotoPrefix, ScreenshotPrefix}) {
        // For "room_photo_" this is 11 + 32 + 4 = 47 characters. Testing the length first keeps
        // the subtraction and the iterator ranges below within the name.
        const std::size_t want = prefix.size() + 32 + PngExtension.size();
        if (name.size() != want || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - PngExtension.size(), PngExtension.size(), PngExtension) != 0) continue;
        const bool hex = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                     name.begin() + static_cast<std::ptrdiff_t>(prefix.size() + 32),
                                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        if (hex) return true;
    }
    return false;
}
}  // namespace

bool IsOwnedPhotoFile(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Both sides are made canonical so that ".." parts and links cannot make two spellings of one
    // folder differ. The weak form also accepts a file that does not exist.
    const auto folder = std::filesystem::weakly_canonical(TemporaryCacheFolder(), ec);
    if (ec) return false;
    // Links are already followed in target, so the link test below has to look at path itself.
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    // A link in the cache folder could point anywhere: only plain files count.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return false;
    return target.parent_path() == folder && MatchesPattern(target.filename().string());
}

void DeleteIfOwned(const std::filesystem::path& path) {
    if (!IsOwnedPhotoFile(path)) return;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) std::filesystem::remove(path, ec);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus::PhotoFiles
