#include "core/logging/log_level.h"

#include "core/util/text.h"

#include <array>
#include <charconv>

namespace Tolme::Logging {
namespace {

constexpr std::array<std::string_view, 7> LevelNames = {"Verbose", "Debug", "Info", "Warning",
                                                        "Error", "Critical", "Off"};

constexpr std::array<std::string_view, LogCategoryCount> CategoryNames = {
    "General",       "Match3",       "Nakama",        "Network",      "Backend",       "PlayerData",
    "SaveSystem",    "Economy",      "Ads",           "RewardedAds",  "InterstitialAds", "BannerAds",
    "IAP",           "Analytics",    "RemoteConfig",  "UI",           "Audio",         "Loading",
    "SceneFlow",     "Missions",     "Events",        "Tutorial",     "Notifications", "LiveOps",
    "Leaderboard",   "Social",       "Inventory",     "Shop",         "Avatar",        "Progression",
    "AssetStreaming", "StateMachine", "VFX",          "EditorTools",
};

template <typename Names>
std::optional<long> ParseMember(std::string_view text, const Names& names) {
    using Quillmoor::Core::Util::EqualsIgnoreCase;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoreCase(text, names[i])) return static_cast<long>(i);
    // A number (optionally signed) is taken as the value, as enum parsing does.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc{} && end == digits.data() + digits.size() && !digits.empty()) return value;
    return std::nullopt;
}

}  // namespace

std::string ToString(LogLevel level) {
    auto i = static_cast<std::size_t>(level);
    return i < LevelNames.size() ? std::string(LevelNames[i]) : std::to_string(i);
}

std::string ToString(LogCategory category) {
    auto i = static_cast<std::size_t>(category);
    return i < CategoryNames.size() ? std::string(CategoryNames[i]) : std::to_string(i);
}

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
    auto v = ParseMember(text, LevelNames);
    if (!v || *v < 0 || *v > 255) return std::nullopt;
    return static_cast<LogLevel>(*v);
}

std::optional<LogCategory> ParseLogCategory(std::string_view text) {
    auto v = ParseMember(text, CategoryNames);
    if (!v || *v < 0 || *v > 65535) return std::nullopt;
    return static_cast<LogCategory>(*v);
}

}  // namespace Tolme::Logging
