#pragma once
// Levels and categories of the game log, with their member names (used in log lines and for
// parsing legacy channel texts).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tolme::Logging {

enum class LogLevel : std::uint8_t { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5, Off = 6 };

enum class LogCategory : std::uint16_t {
    General, Match3, Nakama, Network, Backend, PlayerData, SaveSystem, Economy, Ads, RewardedAds,
    InterstitialAds, BannerAds, IAP, Analytics, RemoteConfig, UI, Audio, Loading, SceneFlow, Missions,
    Events, Tutorial, Notifications, LiveOps, Leaderboard, Social, Inventory, Shop, Avatar, Progression,
    AssetStreaming, StateMachine, VFX, EditorTools,
};

inline constexpr int LogCategoryCount = 34;

// Member name, or the number for a value without a member.
std::string ToString(LogLevel level);
std::string ToString(LogCategory category);

// Member name ignoring case, or a decimal number taken as the value.
std::optional<LogLevel> ParseLogLevel(std::string_view text);
std::optional<LogCategory> ParseLogCategory(std::string_view text);

}  // namespace Tolme::Logging
