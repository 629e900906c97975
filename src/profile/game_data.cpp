#include "profile/game_data.h"

#include "core/app/game_time.h"
#include "core/logging/game_log_calls.h"
#include "platform/resources/resources.h"
#include "profile/json_codec.h"
#include "profile/player_profile.h"

#include <algorithm>

namespace Quillmoor::Profile {

using Platform::DateTime;
using Platform::TimeSpan;
using Tolme::Logging::LogCategory;

std::string GameData::DefaultCampaignCapMessage() {
    return "در حال ساخت مراحل جدید هستیم.\nدر اولین فرصت به شما اطلاع\u200cرسانی خواهیم شد.";
}

bool GameData::IsMatch3LevelIndexAvailable(std::int32_t levelIndex) const {
    return MaxAvailableMatch3Level <= 0 || levelIndex <= MaxAvailableMatch3Level;
}

bool GameData::IsMatch3CampaignCapped(std::int32_t lastLevelWon) const {
    return MaxAvailableMatch3Level > 0 && lastLevelWon >= MaxAvailableMatch3Level;
}

GameData GameData::FromJson(const nlohmann::ordered_json& json) {
    GameData data;
    JsonCodec::RecordFromJson(json, data);
    return data;
}

GameData GameData::Load(std::string_view recordPath) {
    try {
        if (auto json = Platform::Resources::TryLoadJson(recordPath)) return FromJson(*json);
        GAME_LOG_WARNING(LogCategory::Progression, "GameData", "Game data record \"" + std::string(recordPath) + "\" is missing; using defaults.");
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(LogCategory::Progression, "GameData",
                       "Game data record \"" + std::string(recordPath) + "\" is unreadable: " + e.what());
    }
    return GameData{};
}

bool ShopOfferData::PurchaseCheck(const PlayerProfileV3& profile) const {
    if (MultiplePurchase) return true;
    const std::string key = "ShopOfferBought:" + UniqueName.value_or(std::string());
    return !profile.IntVariables || profile.IntVariables->find(key) == profile.IntVariables->end();
}

bool ShopOfferData::IsOfferAvailable(PlayerProfileV3& profile, const StageState* stage) {
    const DateTime now = Timers::GameTime::Now();
    switch (OfferType) {
        case ShopOfferType::Weekend: {
            if (!ActiveDaysOfTheWeek || ActiveDaysOfTheWeek->empty()) return false;
            const auto today = now.DayOfWeek();
            if (std::find(ActiveDaysOfTheWeek->begin(), ActiveDaysOfTheWeek->end(), today) == ActiveDaysOfTheWeek->end())
                return false;
            return PurchaseCheck(profile);
        }
        case ShopOfferType::TimeBased: {
            auto start = DateTime::TryCreate(StartYear, StartMonth, StartDay, StartHour, StartMin, 0);
            if (!start) return false;  // an authored start that is no date never opens
            _expireTime = start->AddHours(ActiveHours);
            if (!(now > *start)) return false;
            if (now > _expireTime) return false;
            return PurchaseCheck(profile);
        }
        case ShopOfferType::Fixed: {
            if (!stage || stage->Name != HomeLevelName) return false;
            if (!profile.TimeVariable) profile.TimeVariable.emplace();
            const std::string key = "ShopOfferStarted:" + UniqueName.value_or(std::string());
            auto it = profile.TimeVariable->find(key);
            if (it == profile.TimeVariable->end()) {
                (*profile.TimeVariable)[key] = now;
                _expireTime = now.AddHours(ActiveHours);
                return true;  // first sight: available at once
            }
            _expireTime = it->second.AddHours(ActiveHours);
            if (now > _expireTime) return false;
            return PurchaseCheck(profile);
        }
    }
    return false;
}

}  // namespace Quillmoor::Profile
