#pragma once
// The game's built-in content: records by path ("GameSetting/GameData_Default" →
// "<assets>/records/GameSetting/GameData_Default.json") and other files (sprites, sounds) by
// relative name. The asset folder is $QUILLMOOR_ASSETS, else the build's asset folder, else
// "assets" next to the executable. Names are joined with SafeJoin: nothing outside the folder loads.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class ResourceNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resources {
public:
    static constexpr std::string_view RecordsFolder = "records";
    static constexpr std::string_view RecordExtension = ".json";

    static std::filesystem::path AssetRoot();
    // The rasters of the art a first run shows, made when the game was built ("art-cache" beside
    // the executable; it may be missing).
    static std::filesystem::path ShippedArtCache();
    // Pins the asset folder (tests point it at a temporary folder).
    static void SetAssetRoot(std::filesystem::path root);
    // The reset point: resolve the folder again from the environment on next use.
    static void ResetForTests();

    // Record text; nothing for a missing record or a refused path.
    static std::optional<std::string> TryLoadText(std::string_view recordPath);
    // Throws ResourceNotFound.
    static std::string LoadText(std::string_view recordPath);
    // Parsed record; nothing when missing, refused or malformed (malformed is reported through diag).
    static std::optional<nlohmann::ordered_json> TryLoadJson(std::string_view recordPath);
    // Throws ResourceNotFound when missing, nlohmann::json::parse_error when malformed.
    static nlohmann::ordered_json LoadJson(std::string_view recordPath);
    static bool RecordExists(std::string_view recordPath);
    // Record paths under a folder of records ("" for all), recursively, sorted, without extension:
    // ListRecords("GameSetting") → {"GameSetting/GameData_Default", ...}.
    static std::vector<std::string> ListRecords(std::string_view folder = {});

    // Any file under the asset folder by relative name ("sprites/board/tile.png").
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view relativePath);
    // The full path of an existing asset file, for libraries that open files themselves.
    static std::optional<std::filesystem::path> Locate(std::string_view relativePath);
};

}  // namespace Quillmoor::Platform
