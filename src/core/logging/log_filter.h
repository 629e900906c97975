#pragma once
// Which entries pass the log settings.

#include "core/logging/game_log_settings.h"

#include <string_view>

namespace Tolme::Logging {

enum class BuildKind { Development, Release };

#if defined(QUILLMOOR_DEV_BUILD)
inline constexpr BuildKind CurrentBuild = BuildKind::Development;
#else
inline constexpr BuildKind CurrentBuild = BuildKind::Release;
#endif

class LogFilter {
public:
    // Development builds switch logging with enableInDevelopmentBuild, every other build with
    // enableInReleaseBuild.
    static bool ShouldLog(const GameLogSettings* settings, LogLevel level, LogCategory category,
                          std::string_view sourceClass, BuildKind build = CurrentBuild);
    static bool IsBuildLoggingEnabled(LogLevel level) { return level > LogLevel::Warning; }
    static bool IsEnabledForCurrentBuild(const GameLogSettings& settings) { return settings.enableInReleaseBuild; }
};

}  // namespace Tolme::Logging
