/*
 * Maps a folder and file name to a JSON file under one root, then reads, writes or checks it
 * there. PathOf is the gate that WriteText, Read and Has go through, and a refused name ends them
 * with false or an empty result. The root sits behind a mutex and can be replaced at run time. The
 * second half converts the store configuration to and from JSON and loads it as a built-in record,
 * addressed by RecordPath instead of PathOf.
 */
#include "core/util/osgrin_module_json_config.h"

#include <mutex>

#include "core/logging/game_log_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"

namespace OsgrinIO {

namespace {
// Guards g_root, where an empty path stands for the default folder.
std::mutex g_rootMutex;
std::filesystem::path g_root;

std::string FileNameOf(std::string_view fileName) {
    return std::string(fileName) + "JSON.json";
}
}  // namespace

std::filesystem::path CONSTS::FullPathToResources() {
    std::lock_guard lock(g_rootMutex);
    if (!g_root.empty()) return g_root;
    return Quillmoor::Platform::Resources::AssetRoot() / Quillmoor::Platform::Resources::RecordsFolder /
           "Modules";
}

void CONSTS::SetRootForTests(std::filesystem::path root) {
    std::lock_guard lock(g_rootMutex);
    g_root = std::move(root);
}

// The folder is joined first and the file name is then joined to that result, so each part passes
// SafeJoin by itself. With the default root, "OsgrinStore" and "Configs" give
// Modules/OsgrinStore/ConfigsJSON.json.
std::optional<std::filesystem::path> OsgrinModuleJsonConfig::PathOf(std::string_view folderPath,
                                                                    std::string_view fileName) {
    // The file name alone must be one plain name: no folders hidden in it.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) return std::nullopt;
    auto folder = Quillmoor::Platform::SafeJoin(CONSTS::FullPathToResources(), folderPath);
    if (!folder) return std::nullopt;
    auto file = Quillmoor::Platform::SafeJoin(*folder.path, FileNameOf(fileName));
    if (!file) return std::nullopt;
    return *file.path;
}

bool OsgrinModuleJsonConfig::WriteText(std::string_view folderPath, std::string_view fileName,
                                       const std::string& text) {
    auto path = PathOf(folderPath, fileName);
    if (!path) return false;
    auto written = Quillmoor::Platform::Files::AtomicReplace(*path, text);
    if (!written) return false;
    GAME_LOG_INFO(Tolme::Logging::LogCategory::EditorTools, "OsgrinModuleJsonConfig",
                  "Json has been created in " + (CONSTS::FullPathToResources() / folderPath).string() + "/" +
                      std::string(fileName) + "JSON");
    return true;
}

std::optional<std::string> OsgrinModuleJsonConfig::Read(std::string_view folderPath,
                                                        std::string_view fileName) {
    auto path = PathOf(folderPath, fileName);
    if (!path) return std::nullopt;
    return Quillmoor::Platform::Files::ReadText(*path);
}

bool OsgrinModuleJsonConfig::Has(std::string_view folderPath, std::string_view fileName) {
    auto path = PathOf(folderPath, fileName);
    return path && Quillmoor::Platform::Files::Exists(*path);
}

// The same naming as PathOf but without the root and the ".json" ending, so SetRootForTests does
// not change it.
std::string OsgrinResourcesIO::RecordPath(std::string_view folderPath, std::string_view fileName) {
    return "Modules/" + std::string(folderPath) + "/" + std::string(fileName) + "JSON";
}

}  // namespace OsgrinIO

namespace OsgrinStore {

namespace Model {
namespace {
// A template because json and ordered_json are separate types, each needing its own overloads
// below. EStoreTypes::Myket is written as {"CurrentStore": 1}.
template <typename J>
void Write(J& j, const ConfigsModel& m) {
    j = J{{"CurrentStore", static_cast<std::int32_t>(m.CurrentStore)}};
}
template <typename J>
void ReadInto(const J& j, ConfigsModel& m) {
    // at() throws when the key is missing, so an incomplete record fails instead of passing as the
    // default store.
    m.CurrentStore = static_cast<EStoreTypes>(j.at("CurrentStore").template get<std::int32_t>());
}
}  // namespace
void to_json(nlohmann::json& j, const ConfigsModel& m) {
    Write(j, m);
}
void from_json(const nlohmann::json& j, ConfigsModel& m) {
    ReadInto(j, m);
}
void to_json(nlohmann::ordered_json& j, const ConfigsModel& m) {
    Write(j, m);
}
void from_json(const nlohmann::ordered_json& j, ConfigsModel& m) {
    ReadInto(j, m);
}
}  // namespace Model

Model::ConfigsModel OsgrinStoreConfigs::Model() {
    return OsgrinIO::OsgrinResourcesIO::LoadJSON<OsgrinStore::Model::ConfigsModel>("OsgrinStore", "Configs");
}

}  // namespace OsgrinStore
