#include "core/logging/log_filter.h"

#include "core/util/text.h"

namespace Tolme::Logging {
namespace {

bool ListHas(const std::vector<std::string>& list, std::string_view sourceClass) {
    for (const auto& item : list)
        if (!item.empty() && Quillmoor::Core::Util::EqualsIgnoreCase(item, sourceClass)) return true;
    return false;
}

}  // namespace

bool LogFilter::ShouldLog(const GameLogSettings* settings, LogLevel level, LogCategory category,
                          std::string_view sourceClass, BuildKind build) {
    const bool isError = level > LogLevel::Warning;
    if (!settings) return isError;
    const bool buildEnabled =
        build == BuildKind::Development ? settings->enableInDevelopmentBuild : settings->enableInReleaseBuild;
    if (!settings->masterEnabled || !buildEnabled) return isError && settings->errorsInRelease;
    if (level < settings->minimumLevel) return false;
    const auto entry = settings->GetCategoryEntry(category);
    if (!entry.enabled) return false;
    if (entry.useCustomMinimumLevel && level < entry.minimumLevel) return false;
    if (settings->useSourceClassFilter && !settings->sourceClassFilters.empty() &&
        !ListHas(settings->sourceClassFilters, sourceClass))
        return false;
    if (ListHas(settings->disabledSourceClasses, sourceClass)) return false;
    return true;
}

}  // namespace Tolme::Logging
