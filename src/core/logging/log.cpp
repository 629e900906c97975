/*
 * Forwards level and category changes to the game log's cached settings, and hands each writing
 * call to an optional observer instead of to the log. The writing operations and the category
 * loggers follow one path: test Observed, build a LogCall, pass it to Notify. The observer and its
 * flag are the only state kept here; the settings themselves belong to GameLog.
 */
#include "core/logging/log.h"

#include "core/logging/game_log.h"

#include "core/util/shared_slot.h"

#include <atomic>
#include <memory>

namespace Quillmoor::Logger {
namespace {
Quillmoor::Core::Util::SharedSlot<Log::Observer> g_observer;
// Lets the writing operations skip building strings without loading the observer slot.
std::atomic<bool> g_observed{false};
}  // namespace

// The flag is computed before the observer is moved from. An empty function is stored as a null
// pointer, so Notify has nothing to call. Flag and slot change in two steps, so another thread can
// briefly see the flag set while the slot still holds the previous value.
void Log::SetObserver(Observer observer) {
    g_observed = static_cast<bool>(observer);
    g_observer.Store(observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr);
}

bool Log::Observed() { return g_observed; }

// Tests and calls the same loaded pointer, so a null slot is skipped even when Observed has just
// returned true. The observer runs on the calling thread.
void Log::Notify(LogCall call) {
    if (auto observer = g_observer.Load()) (*observer)(call);
}

GameLogSettings Log::Settings() { return Tolme::Logging::GameLog::Settings(); }
void Log::ReloadSettings() { Tolme::Logging::GameLog::ReloadSettings(); }

// Off and Disable both become LogLevel::Off. A value outside the enum passes through the switch
// and also ends as Off, so a bad cast silences the log rather than opening it.
LogLevel Log::MapLevel(Level level) {
    switch (level) {
        case Level::Debug: return LogLevel::Debug;
        case Level::Info: return LogLevel::Info;
        case Level::Warn: return LogLevel::Warning;
        case Level::Error: return LogLevel::Error;
        case Level::Off: return LogLevel::Off;
        case Level::Disable: return LogLevel::Off;
    }
    return LogLevel::Off;
}

void Log::SetLevel(Level level) {
    const LogLevel mapped = MapLevel(level);
    Tolme::Logging::GameLog::UpdateSettings([mapped](GameLogSettings& s) { s.minimumLevel = mapped; });
}

void Log::SetGlobalEnabled(bool enabled) {
    Tolme::Logging::GameLog::UpdateSettings([enabled](GameLogSettings& s) { s.masterEnabled = enabled; });
}

// Goes through the non-const lookup, which fills an empty list first. For a category missing from
// a partial list the change lands in the scratch entry and has no effect.
void Log::SetCategoryEnabled(LogCategory category, bool enabled) {
    Tolme::Logging::GameLog::UpdateSettings(
        [category, enabled](GameLogSettings& s) { s.GetCategoryEntry(category).enabled = enabled; });
}

void Log::SetOnlyCategories(std::initializer_list<LogCategory> categories) {
    // Capturing an initializer_list copies only a view of its array, so the lambda must run before
    // this call returns and must not be stored.
    Tolme::Logging::GameLog::UpdateSettings([categories](GameLogSettings& s) {
        if (categories.size() == 0) {
            s.EnableAllCategories();
            return;
        }
        s.useCategoryWhitelist = true;
        // Everything is switched off first, so categories left over from an earlier call do not
        // stay enabled: {Ads} followed by {IAP} leaves only IAP on.
        for (auto& e : s.categories) e.enabled = false;
        for (LogCategory c : categories) s.GetCategoryEntry(c).enabled = true;
    });
}

void Log::ClearCategoryWhitelist() {
    Tolme::Logging::GameLog::UpdateSettings([](GameLogSettings& s) { s.EnableAllCategories(); });
}

// The channel calls leave the category unset, which is how an observer tells them from category
// loggers and Write. The views are copied into strings because a LogCall owns its text.
void Log::Debug(std::string_view channel, std::string_view message) { if (Observed()) Notify({Level::Debug, {}, std::string(channel), std::string(message)}); }
void Log::Info(std::string_view channel, std::string_view message) { if (Observed()) Notify({Level::Info, {}, std::string(channel), std::string(message)}); }
void Log::Warn(std::string_view channel, std::string_view message) { if (Observed()) Notify({Level::Warn, {}, std::string(channel), std::string(message)}); }
void Log::Error(std::string_view channel, std::string_view message) { if (Observed()) Notify({Level::Error, {}, std::string(channel), std::string(message)}); }
// The tag travels in the LogCall's channel field.
void Log::Write(LogCategory category, Level level, std::string_view message, std::string_view tag) {
    if (Observed()) Notify({level, category, std::string(tag), std::string(message)});
}

// The form without a tag leaves the channel empty.
void CategoryLogger::Debug(std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Debug, _category, {}, std::string(message)}); }
void CategoryLogger::Debug(std::string_view tag, std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Debug, _category, std::string(tag), std::string(message)}); }
void CategoryLogger::Info(std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Info, _category, {}, std::string(message)}); }
void CategoryLogger::Info(std::string_view tag, std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Info, _category, std::string(tag), std::string(message)}); }
void CategoryLogger::Warn(std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Warn, _category, {}, std::string(message)}); }
void CategoryLogger::Warn(std::string_view tag, std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Warn, _category, std::string(tag), std::string(message)}); }
void CategoryLogger::Error(std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Error, _category, {}, std::string(message)}); }
void CategoryLogger::Error(std::string_view tag, std::string_view message) const { if (Log::Observed()) Log::Notify({LogFacadeLevel::Error, _category, std::string(tag), std::string(message)}); }
// LogFacadeLevel has no exception level, so this reports Error. An empty message is replaced by
// what(); otherwise the exception's own text is not passed on.
void CategoryLogger::Exception(const std::exception& exception, std::string_view message, std::string_view tag) const {
    if (Log::Observed())
        Log::Notify({LogFacadeLevel::Error, _category, std::string(tag), std::string(message.empty() ? exception.what() : message)});
}

const CategoryLogger Log::General{LogCategory::General};
const CategoryLogger Log::Match3{LogCategory::Match3};
const CategoryLogger Log::Nakama{LogCategory::Nakama};
const CategoryLogger Log::Leaderboard{LogCategory::Leaderboard};
// Logger names and categories do not always match: VideoAd reports RewardedAds, Profile PlayerData
// and ServerData SaveSystem. LevelFlow and HomeDesign share SceneFlow, so an observer cannot tell
// them apart by category.
const CategoryLogger Log::VideoAd{LogCategory::RewardedAds};
const CategoryLogger Log::Ads{LogCategory::Ads};
const CategoryLogger Log::IAP{LogCategory::IAP};
const CategoryLogger Log::LevelFlow{LogCategory::SceneFlow};
const CategoryLogger Log::Loading{LogCategory::Loading};
const CategoryLogger Log::HomeDesign{LogCategory::SceneFlow};
const CategoryLogger Log::Networking{LogCategory::Network};
const CategoryLogger Log::AssetStreaming{LogCategory::AssetStreaming};
const CategoryLogger Log::Profile{LogCategory::PlayerData};
const CategoryLogger Log::UI{LogCategory::UI};
const CategoryLogger Log::StateMachine{LogCategory::StateMachine};
const CategoryLogger Log::ServerData{LogCategory::SaveSystem};
const CategoryLogger Log::Analytic{LogCategory::Analytics};

}  // namespace Quillmoor::Logger
