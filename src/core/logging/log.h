#pragma once
// The logging facade that game code calls. Its level settings act on the game log's settings; its
// writing operations write nothing (no buffer entry, no console line) in any build. Code that must
// reach the log uses the GAME_LOG_* calls of "core/logging/game_log_calls.h".
//
// An observer can watch the facade's calls (tests check the texts that would be logged).

#include "core/logging/game_log_settings.h"
#include "core/logging/log_level.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Logger {

using Tolme::Logging::GameLogSettings;
using Tolme::Logging::LogCategory;
using Tolme::Logging::LogLevel;

enum class LogFacadeLevel : std::int32_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4, Disable = 5 };

// One call of the facade, as an observer sees it.
struct LogCall {
    LogFacadeLevel level;
    std::optional<LogCategory> category;  // set by category loggers and Write
    std::string channel;                  // the channel or tag; may be empty
    std::string message;
};

class CategoryLogger {
public:
    // constexpr: the facade's loggers are ready before any other static runs.
    explicit constexpr CategoryLogger(LogCategory category) : _category(category) {}

    constexpr LogCategory Category() const { return _category; }

    void Debug(std::string_view message) const;
    void Debug(std::string_view tag, std::string_view message) const;
    void Info(std::string_view message) const;
    void Info(std::string_view tag, std::string_view message) const;
    void Warn(std::string_view message) const;
    void Warn(std::string_view tag, std::string_view message) const;
    void Error(std::string_view message) const;
    void Error(std::string_view tag, std::string_view message) const;
    void Exception(const std::exception& exception, std::string_view message = {}, std::string_view tag = {}) const;

private:
    LogCategory _category;
};

class Log {
public:
    using Level = LogFacadeLevel;

    static GameLogSettings Settings();
    static void ReloadSettings();

    static void SetLevel(Level level);
    static LogLevel MapLevel(Level level);
    static void SetGlobalEnabled(bool enabled);
    static void SetCategoryEnabled(LogCategory category, bool enabled);
    // No categories: every category enabled and the whitelist cleared.
    static void SetOnlyCategories(std::initializer_list<LogCategory> categories);
    template <typename... Categories>
    static void SetOnlyCategories(Categories... categories) { SetOnlyCategories({categories...}); }
    static void ClearCategoryWhitelist();

    // Writing operations: they write nothing.
    static void Debug(std::string_view channel, std::string_view message);
    static void Info(std::string_view channel, std::string_view message);
    static void Warn(std::string_view channel, std::string_view message);
    static void Error(std::string_view channel, std::string_view message);
    static void Write(LogCategory category, Level level, std::string_view message, std::string_view tag = {});

    // The facade's loggers, one per area.
    static const CategoryLogger General;
    static const CategoryLogger Match3;
    static const CategoryLogger Nakama;
    static const CategoryLogger Leaderboard;
    static const CategoryLogger VideoAd;
    static const CategoryLogger Ads;
    static const CategoryLogger IAP;
    static const CategoryLogger LevelFlow;
    static const CategoryLogger Loading;
    static const CategoryLogger HomeDesign;
    static const CategoryLogger Networking;
    static const CategoryLogger AssetStreaming;
    static const CategoryLogger Profile;
    static const CategoryLogger UI;
    static const CategoryLogger StateMachine;
    static const CategoryLogger ServerData;
    static const CategoryLogger Analytic;

    // Watching the facade (tests, tools). nullptr removes the observer.
    using Observer = std::function<void(const LogCall& call)>;
    static void SetObserver(Observer observer);
    static bool Observed();
    static void Notify(LogCall call);
};

}  // namespace Quillmoor::Logger
