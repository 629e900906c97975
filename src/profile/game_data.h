#pragma once
// Authored configuration records beside the profile: the game's tuning record, shop offers and
// their availability, booster packs, stage definitions, audio lists. They are built-in asset
// records (JSON, members named after the fields); a record made without an asset has the
// defaults below.

#include "economy/currency_name.h"
#include "economy/shop/product.h"
#include "economy/shop/shop_data.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "profile/booster_type.h"
#include "profile/game_state.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Profile {

class PlayerProfileV3;

struct GameData {
    static constexpr std::string_view DefaultRecordPath = "GameSetting/GameData_Default";

    Nullable<std::string> StartingStage;
    float LevelBonusRatio = 1.5f;
    float MaxBonusRatio = 0.3f;
    std::uint32_t MaximumEnergy = 5;
    std::uint32_t InitialEnergy = 2;
    std::uint32_t EnergyRefillPrice = 0;
    std::uint32_t InitialCoins = 0;
    std::uint32_t GemsToGetByAdsAfterWinMatch3 = 30;
    std::uint32_t FreeGemsToGetByTimeBasedVideoAds = 20;
    std::uint32_t EventReOpenPrice = 499;
    std::uint32_t HomeLevelWiningRewardGems = 80;
    std::int32_t EnergyInterval = 30;
    std::int32_t MoveToBeAddedOnPurchaseWithGem = 5;
    std::int32_t ExtraMovesPriceByGem = 90;
    std::int32_t MoveToBeAddedByAds = 5;
    std::int32_t MovesToGetByAdsBeforeGame = 1;
    std::int32_t TimeIntervalForFreeGemsByAds = 7;
    std::int32_t HomeWiningInfiniteEnergyTime = 30;
    Nullable<std::string> NoMatch3Available;
    Nullable<std::string> Match3CampaignCapMessage = DefaultCampaignCapMessage();
    Nullable<std::string> PurchaseFailureMessage;
    Nullable<std::string> MarketName;
    std::int32_t MinHomeLevelForLuxuryChallenge = 0;
    std::int32_t MaxAvailableMatch3Level = 207;  // temporary cap on campaign levels; 0 or less: none

    static std::string DefaultCampaignCapMessage();

    bool IsMatch3LevelIndexAvailable(std::int32_t levelIndex) const;
    bool IsMatch3CampaignCapped(std::int32_t lastLevelWon) const;

    // The record at `recordPath` over the defaults; the defaults alone when it is missing or
    // unreadable (reported through the game log).
    static GameData Load(std::string_view recordPath = DefaultRecordPath);
    // Throws for a record that is not a game data object.
    static GameData FromJson(const nlohmann::ordered_json& json);

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "StartingStage", s.StartingStage);
        v(1, "LevelBonusRatio", s.LevelBonusRatio);
        v(2, "MaxBonusRatio", s.MaxBonusRatio);
        v(3, "MaximumEnergy", s.MaximumEnergy);
        v(4, "InitialEnergy", s.InitialEnergy);
        v(5, "EnergyRefillPrice", s.EnergyRefillPrice);
        v(6, "InitialCoins", s.InitialCoins);
        v(7, "GemsToGetByAdsAfterWinMatch3", s.GemsToGetByAdsAfterWinMatch3);
        v(8, "FreeGemsToGetByTimeBasedVideoAds", s.FreeGemsToGetByTimeBasedVideoAds);
        v(9, "EventReOpenPrice", s.EventReOpenPrice);
        v(10, "HomeLevelWiningRewardGems", s.HomeLevelWiningRewardGems);
        v(11, "EnergyInterval", s.EnergyInterval);
        v(12, "MoveToBeAddedOnPurchaseWithGem", s.MoveToBeAddedOnPurchaseWithGem);
        v(13, "ExtraMovesPriceByGem", s.ExtraMovesPriceByGem);
        v(14, "MoveToBeAddedByAds", s.MoveToBeAddedByAds);
        v(15, "MovesToGetByAdsBeforeGame", s.MovesToGetByAdsBeforeGame);
        v(16, "TimeIntervalForFreeGemsByAds", s.TimeIntervalForFreeGemsByAds);
        v(17, "HomeWiningInfiniteEnergyTime", s.HomeWiningInfiniteEnergyTime);
        v(18, "NoMatch3Available", s.NoMatch3Available);
        v(19, "Match3CampaignCapMessage", s.Match3CampaignCapMessage);
        v(20, "PurchaseFailureMessage", s.PurchaseFailureMessage);
        v(21, "MarketName", s.MarketName);
        v(22, "MinHomeLevelForLuxuryChallenge", s.MinHomeLevelForLuxuryChallenge);
        v(23, "MaxAvailableMatch3Level", s.MaxAvailableMatch3Level);
    }
};

// ShopOfferType and ShopOfferData: economy/shop/shop_data.h (the catalogue holds the offers).

enum class PowerUpSituation : std::int32_t { InGame = 0, PreGame = 1 };

struct PowerUpData {
    Economy::CurrencyName CurrencyName = Economy::CurrencyName::Coin;
    Match3::Cells::Modules::BoosterType BoosterType = Match3::Cells::Modules::BoosterType::None;
    PowerUpSituation Situation = PowerUpSituation::InGame;
    Nullable<std::string> PowerUpImage;  // sprite name
    Nullable<std::string> ShowName;
    Nullable<std::string> Description;
    std::uint32_t PriceByGem = 0;
    std::int32_t NumberOfPacks = 0;
    std::int32_t ItemsInPack = 0;
    Nullable<std::string> PowerUpBoughtAdjustEvent;
    Nullable<std::string> PowerUpUsedAdjustEvent;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "CurrencyName", s.CurrencyName);
        v(1, "BoosterType", s.BoosterType);
        v(2, "Situation", s.Situation);
        v(3, "PowerUpImage", s.PowerUpImage);
        v(4, "ShowName", s.ShowName);
        v(5, "Description", s.Description);
        v(6, "PriceByGem", s.PriceByGem);
        v(7, "NumberOfPacks", s.NumberOfPacks);
        v(8, "ItemsInPack", s.ItemsInPack);
        v(9, "PowerUpBoughtAdjustEvent", s.PowerUpBoughtAdjustEvent);
        v(10, "PowerUpUsedAdjustEvent", s.PowerUpUsedAdjustEvent);
    }
};

struct ActionChangeableData {
    Nullable<std::string> Info;
    std::int32_t Price = 0;
    Nullable<std::string> ShowTitle;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Info", s.Info);
        v(1, "Price", s.Price);
        v(2, "ShowTitle", s.ShowTitle);
    }
};

struct StageProgressPrizeData {
    std::int32_t AfterDecorCount = 0;
    std::vector<Payment::ProductEarning> Earnings;
    Nullable<std::string> PrizeSprite;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "AfterDecorCount", s.AfterDecorCount);
        v(1, "Earnings", s.Earnings);
        v(2, "PrizeSprite", s.PrizeSprite);
    }
};

enum class StageType : std::int32_t { Normal = 0, Challenge = 1 };

struct StageData {
    Profile::StageType StageType = Profile::StageType::Normal;
    Nullable<std::string> Address;  // remote content address of the stage
    std::int32_t StageIndex = 0;
    std::int32_t ChapterIndex = 0;
    Nullable<std::string> Title;
    Nullable<std::string> ShowTitle;
    Nullable<std::string> Description;
    Nullable<std::string> StagePhoto;
    Nullable<std::string> BluePrintImage;
    Nullable<std::vector<ActionChangeableData>> ActionsDataList;
    Nullable<std::string> StartingVideoScene;
    Nullable<std::string> EndingVideoScene;
    Nullable<std::string> OnFirstOpenAdjustEvent;
    Nullable<std::string> OnCompleteAdjustEvent;
    Nullable<std::vector<StageProgressPrizeData>> StageProgressPrizeDatas;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "StageType", s.StageType);
        v(1, "Address", s.Address);
        v(2, "StageIndex", s.StageIndex);
        v(3, "ChapterIndex", s.ChapterIndex);
        v(4, "Title", s.Title);
        v(5, "ShowTitle", s.ShowTitle);
        v(6, "Description", s.Description);
        v(7, "StagePhoto", s.StagePhoto);
        v(8, "BluePrintImage", s.BluePrintImage);
        v(9, "ActionsDataList", s.ActionsDataList);
        v(10, "StartingVideoScene", s.StartingVideoScene);
        v(11, "EndingVideoScene", s.EndingVideoScene);
        v(12, "OnFirstOpenAdjustEvent", s.OnFirstOpenAdjustEvent);
        v(13, "OnCompleteAdjustEvent", s.OnCompleteAdjustEvent);
        v(14, "StageProgressPrizeDatas", s.StageProgressPrizeDatas);
    }
};

struct Match3LevelData {
    std::int32_t LevelIndex = 0;
    Nullable<std::map<std::string, std::int32_t>> QuestItems;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "LevelIndex", s.LevelIndex);
        v(1, "QuestItems", s.QuestItems);
    }
};

enum class AudioClipType : std::int32_t { Music = 0, Sfx = 1 };

struct AudioFile {
    Nullable<std::string> ClipName;
    Nullable<std::string> Clip;  // the sound asset's name
    AudioClipType type = AudioClipType::Music;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ClipName", s.ClipName);
        v(1, "Clip", s.Clip);
        v(2, "type", s.type);
    }
};

struct AudioData {
    Nullable<std::vector<AudioFile>> Clips;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Clips", s.Clips);
    }
};

// The editor's base of dictionaries it draws; nothing at run time.
struct DrawableDictionary {};

}  // namespace Quillmoor::Profile
