/*
 * Turns the log settings record into a GameLogSettings object and back, and edits its per-category
 * switches. Reading starts from the field defaults and replaces a value only when the JSON holds a
 * usable one, so a damaged record still yields complete settings. The category list may be empty
 * or partial: the editing methods fill an empty one first, while the const lookup substitutes a
 * default entry without storing it.
 */
#include "core/logging/game_log_settings.h"

namespace Tolme::Logging {
namespace {

using Json = nlohmann::ordered_json;

// An integer is turned into its decimal text, so one parser handles both forms: 2 is parsed as
// "2". Text the parser rejects, and any other JSON type, gives the fallback.
template <typename Enum, typename Parse>
Enum ReadEnum(const Json& j, const char* key, Enum fallback, Parse parse) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_number_integer()) {
        auto v = parse(std::to_string(it->template get<long long>()));
        return v ? *v : fallback;
    }
    if (it->is_string()) {
        auto v = parse(it->template get<std::string>());
        return v ? *v : fallback;
    }
    return fallback;
}

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool ReadBool(const Json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Items that are not strings are dropped: ["A", 3, "B"] gives A and B.
std::vector<std::string> ReadStrings(const Json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& item : *it)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

}  // namespace

// Casts 0 to LogCategoryCount - 1, so the enum's values must stay contiguous from zero.
std::vector<GameLogSettings::CategoryEntry> GameLogSettings::DefaultCategories() {
    std::vector<CategoryEntry> out;
    out.reserve(LogCategoryCount);
    for (int i = 0; i < LogCategoryCount; ++i) out.push_back(CategoryEntry{static_cast<LogCategory>(i)});
    return out;
}

// Refills only a completely empty list; a partial one stays partial.
void GameLogSettings::EnsureCategories() {
    if (categories.empty()) categories = DefaultCategories();
}

// The first match wins if a category is listed twice. The reference points into the vector or to
// scratch_, which the next miss overwrites, so use it at once.
GameLogSettings::CategoryEntry& GameLogSettings::GetCategoryEntry(LogCategory category) {
    EnsureCategories();
    for (auto& e : categories)
        if (e.category == category) return e;
    scratch_ = CategoryEntry{category};
    return scratch_;
}

GameLogSettings::CategoryEntry GameLogSettings::GetCategoryEntry(LogCategory category) const {
    for (const auto& e : categories)
        if (e.category == category) return e;
    // An empty list reads as the defaults, which are all enabled with minimum Debug.
    return CategoryEntry{category};
}

// The list is filled before the loop because an empty list would leave nothing to disable and
// would still read as all enabled.
void GameLogSettings::SetOnlyCategory(LogCategory category) {
    useCategoryWhitelist = true;
    EnsureCategories();
    for (auto& e : categories) e.enabled = e.category == category;
}

// Custom minimum levels survive; only the enabled flags and the whitelist switch change.
void GameLogSettings::EnableAllCategories() {
    useCategoryWhitelist = false;
    EnsureCategories();
    for (auto& e : categories) e.enabled = true;
}

GameLogSettings GameLogSettings::FromJson(const Json& j) {
    GameLogSettings s;
    if (!j.is_object()) return s;
    s.masterEnabled = ReadBool(j, "masterEnabled", s.masterEnabled);
    s.minimumLevel = ReadEnum(j, "minimumLevel", s.minimumLevel, ParseLogLevel);
    s.enableInEditor = ReadBool(j, "enableInEditor", s.enableInEditor);
    s.enableInDevelopmentBuild = ReadBool(j, "enableInDevelopmentBuild", s.enableInDevelopmentBuild);
    s.enableInReleaseBuild = ReadBool(j, "enableInReleaseBuild", s.enableInReleaseBuild);
    s.errorsInRelease = ReadBool(j, "errorsInRelease", s.errorsInRelease);
    s.useCategoryWhitelist = ReadBool(j, "useCategoryWhitelist", s.useCategoryWhitelist);
    s.useSourceClassFilter = ReadBool(j, "useSourceClassFilter", s.useSourceClassFilter);
    s.sourceClassFilters = ReadStrings(j, "sourceClassFilters");
    s.disabledSourceClasses = ReadStrings(j, "disabledSourceClasses");
    s.enableRuntimeConsole = ReadBool(j, "enableRuntimeConsole", s.enableRuntimeConsole);
    s.runtimeConsoleInRelease = ReadBool(j, "runtimeConsoleInRelease", s.runtimeConsoleInRelease);
    if (auto it = j.find("categories"); it != j.end() && it->is_array()) {
        // A given array replaces the defaults instead of merging with them, so [] leaves the list
        // empty. A missing or non-array member keeps the default list.
        s.categories.clear();
        for (const auto& item : *it) {
            if (!item.is_object()) continue;
            CategoryEntry e;
            // An entry without a readable category takes the struct's default, General.
            e.category = ReadEnum(item, "category", e.category, ParseLogCategory);
            e.enabled = ReadBool(item, "enabled", e.enabled);
            e.useCustomMinimumLevel = ReadBool(item, "useCustomMinimumLevel", e.useCustomMinimumLevel);
            e.minimumLevel = ReadEnum(item, "minimumLevel", e.minimumLevel, ParseLogLevel);
            s.categories.push_back(e);
        }
    }
    return s;
}

Json GameLogSettings::ToJson() const {
    Json j;
    j["masterEnabled"] = masterEnabled;
    j["minimumLevel"] = ToString(minimumLevel);
    j["enableInEditor"] = enableInEditor;
    j["enableInDevelopmentBuild"] = enableInDevelopmentBuild;
    j["enableInReleaseBuild"] = enableInReleaseBuild;
    j["errorsInRelease"] = errorsInRelease;
    j["useCategoryWhitelist"] = useCategoryWhitelist;
    j["useSourceClassFilter"] = useSourceClassFilter;
    j["sourceClassFilters"] = sourceClassFilters;
    j["disabledSourceClasses"] = disabledSourceClasses;
    j["enableRuntimeConsole"] = enableRuntimeConsole;
    j["runtimeConsoleInRelease"] = runtimeConsoleInRelease;
    // Starting from an explicit array writes an empty list as []; a plain Json would stay null,
    // which FromJson ignores in favour of the default categories.
    Json cats = Json::array();
    for (const auto& e : categories)
        cats.push_back({{"category", ToString(e.category)},
                        {"enabled", e.enabled},
                        {"useCustomMinimumLevel", e.useCustomMinimumLevel},
                        {"minimumLevel", ToString(e.minimumLevel)}});
    j["categories"] = std::move(cats);
    return j;
}

}  // namespace Tolme::Logging
