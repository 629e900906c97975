#pragma once
// Module configuration records: a module's settings as JSON files under the built-in records
// ("<assets>/records/Modules/<folder>/<file>JSON.json"), written by developer tools and read back at
// run time. Folder and file names are joined with SafeJoin, so no name can reach outside that root
// ('/' separates folders; backslashes, absolute names and ".." are refused).
//   OsgrinModuleJsonConfig::Write<T>(folder, file, value) / Read(folder, file) / Read<T> / Has
//   OsgrinResourcesIO::LoadJSON<T>(folder, file)   - throws ResourceNotFound when missing
//   OsgrinStore::OsgrinStoreConfigs::Model()       - the store configuration ("OsgrinStore", "Configs")
// T converts with nlohmann's to_json / from_json.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/resources.h"

namespace OsgrinIO {

struct CONSTS {
    // "<assets>/records/Modules"; tests point it elsewhere (empty restores the default).
    static std::filesystem::path FullPathToResources();
    static void SetRootForTests(std::filesystem::path root);
};

class OsgrinModuleJsonConfig {
public:
    // The file's path, or nothing for a name that would leave the root.
    static std::optional<std::filesystem::path> PathOf(std::string_view folderPath,
                                                       std::string_view fileName);

    // Replaces the file with the value as indented JSON (creating its folder); false when refused or
    // unwritable.
    template <typename T>
    static bool Write(std::string_view folderPath, std::string_view fileName, const T& value) {
        return WriteText(folderPath, fileName, nlohmann::ordered_json(value).dump(4));
    }
    static std::optional<std::string> Read(std::string_view folderPath, std::string_view fileName);
    template <typename T>
    static std::optional<T> Read(std::string_view folderPath, std::string_view fileName) {
        auto text = Read(folderPath, fileName);
        if (!text) return std::nullopt;
        return nlohmann::json::parse(*text).get<T>();
    }
    static bool Has(std::string_view folderPath, std::string_view fileName);

private:
    static bool WriteText(std::string_view folderPath, std::string_view fileName, const std::string& text);
};

class OsgrinResourcesIO {
public:
    template <typename T>
    static T LoadJSON(std::string_view folderPath, std::string_view fileName) {
        return Quillmoor::Platform::Resources::LoadJson(RecordPath(folderPath, fileName)).get<T>();
    }
    // "Modules/<folder>/<file>JSON"
    static std::string RecordPath(std::string_view folderPath, std::string_view fileName);
};

}  // namespace OsgrinIO

namespace OsgrinStore {

enum class EStoreTypes : std::int32_t {
    Bazaar = 0,
    Myket = 1,
    GooglePlay_persian = 2,
    GooglePlay = 3,
    IosAppStore = 4,
    AmazonApps = 5,
    AmazonUnderGround = 6,
    CloudMoolahStore = 7,
    FacebookGameRoom = 8,
    MacAppStore = 9,
    SamsungGalaxyApps = 10,
    TizenStore = 11,
    EngineDistributionPortal = 12,
    WindowsStore = 13,
    XiaomiMiGamePay = 14,
};

namespace Model {
struct ConfigsModel {
    EStoreTypes CurrentStore = EStoreTypes::Bazaar;
};
void to_json(nlohmann::json& j, const ConfigsModel& m);
void from_json(const nlohmann::json& j, ConfigsModel& m);
void to_json(nlohmann::ordered_json& j, const ConfigsModel& m);
void from_json(const nlohmann::ordered_json& j, ConfigsModel& m);
}  // namespace Model

class OsgrinStoreConfigs {
public:
    // Read afresh every time.
    static Model::ConfigsModel Model();
};

}  // namespace OsgrinStore
