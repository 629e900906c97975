#pragma once
// The log settings record "GameLogSettings": master switch, minimum level, build switches,
// source-class filters and per-category switches.

#include "core/logging/log_level.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Tolme::Logging {

class GameLogSettings {
public:
    static constexpr std::string_view ResourcePath = "GameLogSettings";

    struct CategoryEntry {
        LogCategory category = LogCategory::General;
        bool enabled = true;
        bool useCustomMinimumLevel = false;
        LogLevel minimumLevel = LogLevel::Debug;  // only with useCustomMinimumLevel
    };

    bool masterEnabled = true;
    LogLevel minimumLevel = LogLevel::Debug;
    bool enableInEditor = true;
    bool enableInDevelopmentBuild = true;
    bool enableInReleaseBuild = false;
    bool errorsInRelease = true;
    bool useCategoryWhitelist = false;
    bool useSourceClassFilter = false;
    std::vector<std::string> sourceClassFilters;
    std::vector<std::string> disabledSourceClasses;
    bool enableRuntimeConsole = true;
    bool runtimeConsoleInRelease = false;
    std::vector<CategoryEntry> categories = DefaultCategories();

    // One enabled entry per category, in value order.
    static std::vector<CategoryEntry> DefaultCategories();

    // The entry of a category; an unlisted category gets a fresh default entry that is not stored
    // (so changing it changes nothing).
    CategoryEntry& GetCategoryEntry(LogCategory category);
    // Read-only form for the filter (safe on a shared snapshot).
    CategoryEntry GetCategoryEntry(LogCategory category) const;
    void SetOnlyCategory(LogCategory category);
    void EnableAllCategories();

    // Missing members keep their defaults; enums may be member names or numbers.
    static GameLogSettings FromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json ToJson() const;

private:
    void EnsureCategories();
    CategoryEntry scratch_;
};

}  // namespace Tolme::Logging
