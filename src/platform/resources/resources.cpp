#include "platform/resources/resources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view Category = "Resources";

std::mutex g_mutex;
std::optional<fs::path> g_root;

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path ResolveRoot() {
    if (const char* env = std::getenv("QUILLMOOR_ASSETS"); env && *env) return fs::path(env);
#ifdef QUILLMOOR_ASSETS_DIR
    {
        const fs::path built(QUILLMOOR_ASSETS_DIR);
        std::error_code ec;
        if (fs::is_directory(built, ec)) return built;
    }
#endif
    return ExecutableFolder() / "assets";
}

std::optional<fs::path> RecordFile(std::string_view recordPath) {
    auto joined = SafeJoin(Resources::AssetRoot() / std::string(Resources::RecordsFolder), recordPath);
    if (!joined) {
        Diag::Warn(Category, "refused record path \"" + std::string(recordPath) + "\": " + joined.error);
        return std::nullopt;
    }
    fs::path file = *joined.path;
    file += std::string(Resources::RecordExtension);
    return file;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

fs::path Resources::AssetRoot() {
    std::lock_guard lock(g_mutex);
    if (!g_root) g_root = ResolveRoot();
    return *g_root;
}

fs::path Resources::ShippedArtCache() {
    return ExecutableFolder() / "art-cache";
}

void Resources::SetAssetRoot(fs::path root) {
    std::lock_guard lock(g_mutex);
    g_root = std::move(root);
}

void Resources::ResetForTests() {
    std::lock_guard lock(g_mutex);
    g_root.reset();
}

std::optional<std::string> Resources::TryLoadText(std::string_view recordPath) {
    const auto file = RecordFile(recordPath);
    if (!file || !IsRegularFile(*file)) return std::nullopt;
    std::string error;
    auto text = Files::ReadText(*file, &error);
    if (!text) Diag::Warn(Category, error);
    return text;
}

std::string Resources::LoadText(std::string_view recordPath) {
    auto text = TryLoadText(recordPath);
    if (!text) throw ResourceNotFound("record not found: " + std::string(recordPath));
    return std::move(*text);
}

std::optional<nlohmann::ordered_json> Resources::TryLoadJson(std::string_view recordPath) {
    const auto text = TryLoadText(recordPath);
    if (!text) return std::nullopt;
    auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        Diag::Warn(Category, "record \"" + std::string(recordPath) + "\" is not valid JSON");
        return std::nullopt;
    }
    return json;
}

nlohmann::ordered_json Resources::LoadJson(std::string_view recordPath) {
    return nlohmann::ordered_json::parse(LoadText(recordPath));
}

bool Resources::RecordExists(std::string_view recordPath) {
    const auto file = RecordFile(recordPath);
    return file && IsRegularFile(*file);
}

std::vector<std::string> Resources::ListRecords(std::string_view folder) {
    fs::path dir = AssetRoot() / std::string(RecordsFolder);
    const fs::path recordsRoot = dir;
    if (!folder.empty()) {
        std::string_view trimmed = folder;
        while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
        auto joined = SafeJoin(dir, trimmed);
        if (!joined) {
            Diag::Warn(Category, "refused record folder \"" + std::string(folder) + "\": " + joined.error);
            return {};
        }
        dir = *joined.path;
    }
    std::vector<std::string> records;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return records;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != RecordExtension) continue;
        fs::path relative = it->path().lexically_relative(recordsRoot);
        relative.replace_extension();
        records.push_back(relative.generic_string());
    }
    std::sort(records.begin(), records.end());
    return records;
}

std::optional<fs::path> Resources::Locate(std::string_view relativePath) {
    auto joined = SafeJoin(AssetRoot(), relativePath);
    if (!joined) {
        Diag::Warn(Category, "refused asset path \"" + std::string(relativePath) + "\": " + joined.error);
        return std::nullopt;
    }
    if (!IsRegularFile(*joined.path)) return std::nullopt;
    return joined.path;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view relativePath) {
    const auto file = Locate(relativePath);
    if (!file) return std::nullopt;
    std::string error;
    auto bytes = Files::ReadBytes(*file, &error);
    if (!bytes) Diag::Warn(Category, error);
    return bytes;
}

}  // namespace Quillmoor::Platform
