#pragma once
// The photo files of the home screen: named "room_photo_" or "screenshot_" + 32 hexadecimal digits
// + ".png", directly in the temporary cache folder. Only such files are ever deleted, so a path
// handed in from elsewhere can never remove anything outside that folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Quillmoor::HomeDesign::Ui_Menus::PhotoFiles {

constexpr std::string_view RoomPhotoPrefix = "room_photo_";
constexpr std::string_view ScreenshotPrefix = "screenshot_";
constexpr std::string_view PngExtension = ".png";

std::filesystem::path TemporaryCacheFolder();
// A new path in the temporary cache folder: prefix + GUID (32 hex digits) + ".png".
std::filesystem::path NewPath(std::string_view prefix);
// Creates the folder and writes the bytes; the path when the file exists afterwards.
std::optional<std::filesystem::path> Write(std::string_view prefix, const std::vector<std::uint8_t>& bytes);
// A file of ours: directly in the temporary cache folder, named by one of the two patterns.
bool IsOwnedPhotoFile(const std::filesystem::path& path);
// Deletes the file only when it is one of ours; errors are ignored.
void DeleteIfOwned(const std::filesystem::path& path);

}  // namespace Quillmoor::HomeDesign::Ui_Menus::PhotoFiles
