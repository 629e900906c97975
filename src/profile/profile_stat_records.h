#pragma once
// Statistics the profile keeps for the server side: purchases, home-design stages, challenge
// stages and luxury runs. Field names keep their stored spelling.

#include "platform/time/date_time.h"
#include "profile/game_state.h"

#include <cstdint>
#include <string>

namespace Quillmoor::Profile {

class PlayerProfileV3;

struct ProfilePurchaseData {
    Nullable<std::string> ProductID = std::string();
    Platform::DateTime PurchaseDate;
    std::int32_t Match3Level = 0;
    std::uint32_t PricePayed = 0;
    std::int32_t PurchaseNumber = 0;
    Nullable<std::string> PurchaseID = std::string();
    Nullable<std::string> ABGroup;
    std::int32_t PurchaseDay = 0;
    std::int32_t PurchaseMonth = 0;
    std::int32_t PurchaseYear = 0;
    std::int32_t PurchaseHour = 0;
    bool IsEventActive = false;
    std::int32_t PurchaseMinute = 0;  // never filled
    Nullable<std::string> Market = std::string();
    Nullable<std::string> InstallSource = std::string();
    std::int32_t CurrentPlayerSessionLength = 0;
    std::int32_t CurrentPlayerSessionCount = 0;
    std::int32_t CurrentMatch3Retries = 0;
    Nullable<std::string> CurrentAppVersion = std::string();

    ProfilePurchaseData() = default;
    // The record of a purchase on `profile` (which it reads and may add missing counters to; the
    // caller adds the record). purchaseNumber -1: the next number after the existing records.
    ProfilePurchaseData(Platform::DateTime purchaseTime, std::string productId, std::uint32_t pricePayed,
                        PlayerProfileV3& profile, std::string purchaseId, bool isEventActive,
                        std::int32_t purchaseNumber, std::string_view appVersion);

    // Sets the date and its day, hour, month and year (not the minute).
    void SetTime(Platform::DateTime time);

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ProductID", s.ProductID);
        v(1, "PurchaseDate", s.PurchaseDate);
        v(2, "Match3Level", s.Match3Level);
        v(3, "PricePayed", s.PricePayed);
        v(4, "PurchaseNumber", s.PurchaseNumber);
        v(5, "PurchaseID", s.PurchaseID);
        v(6, "ABGroup", s.ABGroup);
        v(7, "PurchaseDay", s.PurchaseDay);
        v(8, "PurchaseMonth", s.PurchaseMonth);
        v(9, "PurchaseYear", s.PurchaseYear);
        v(10, "PurchaseHour", s.PurchaseHour);
        v(11, "IsEventActive", s.IsEventActive);
        v(12, "PurchaseMinute", s.PurchaseMinute);
        v(13, "Market", s.Market);
        v(14, "InstallSource", s.InstallSource);
        v(15, "CurrentPlayerSessionLength", s.CurrentPlayerSessionLength);
        v(16, "CurrentPlayerSessionCount", s.CurrentPlayerSessionCount);
        v(17, "CurrentMatch3Retries", s.CurrentMatch3Retries);
        v(18, "CurrentAppVersion", s.CurrentAppVersion);
    }
};

struct ProfileSceneData {
    Nullable<std::string> SceneName;
    std::int32_t UnlockedAtMinute = 0;
    std::int32_t UnlockedAtHour = 0;
    std::int32_t UnlockedAtDay = 0;
    std::int32_t UnlockedAtMonth = 0;
    std::int32_t UnlockedAtYear = 0;
    std::int32_t CurrentMatch3LevelAtUnlock = 0;
    std::int32_t CurrentPlayerSessionLengthAtUnlock = 0;
    std::int32_t CurrentPlayerSessionCounAtUnlock = 0;
    std::int32_t NumberOfFurnituresPlaced = 0;
    std::int32_t TotalTriesAtUnlock = 0;
    std::int32_t CurrentMatch3LvAtEnter = 0;
    std::int32_t StarCount = 0;

    bool IsServerTime() const { return isServerTime_; }
    void SetIsServerTime(bool value) { isServerTime_ = value; }

    // Slot 6 once held the server-time flag; it stays reserved and the flag is never stored.
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "SceneName", s.SceneName);
        v(1, "UnlockedAtMinute", s.UnlockedAtMinute);
        v(2, "UnlockedAtHour", s.UnlockedAtHour);
        v(3, "UnlockedAtDay", s.UnlockedAtDay);
        v(4, "UnlockedAtMonth", s.UnlockedAtMonth);
        v(5, "UnlockedAtYear", s.UnlockedAtYear);
        v(7, "CurrentMatch3LevelAtUnlock", s.CurrentMatch3LevelAtUnlock);
        v(8, "CurrentPlayerSessionLengthAtUnlock", s.CurrentPlayerSessionLengthAtUnlock);
        v(9, "CurrentPlayerSessionCounAtUnlock", s.CurrentPlayerSessionCounAtUnlock);
        v(10, "NumberOfFurnituresPlaced", s.NumberOfFurnituresPlaced);
        v(11, "TotalTriesAtUnlock", s.TotalTriesAtUnlock);
        v(12, "CurrentMatch3LvAtEnter", s.CurrentMatch3LvAtEnter);
        v(13, "StarCount", s.StarCount);
    }

private:
    bool isServerTime_ = false;
};

// name, kind (I: int32, B: bool) in stored order.
#define QUILLMOOR_PROFILE_EVENT_FIELDS(X)                                                                     \
    X(1, UnlockedAtMinute, I) X(2, UnlockedAtHour, I) X(3, UnlockedAtDay, I) X(4, UnlockedAtMonth, I)       \
    X(5, UnlockedAtYear, I) X(6, EnteredAtMinute, I) X(7, EnteredAtHour, I) X(8, EnteredAtDay, I)           \
    X(9, EnteredAtMonth, I) X(10, EnteredAtYear, I) X(11, FinishedAtMinute, I) X(12, FinishedAtHour, I)     \
    X(13, FinishedAtDay, I) X(14, FinishedAtMonth, I) X(15, FinishedAtYear, I)                              \
    X(16, CurrentMatch3LevelAtUnlock, I) X(17, CurrentPlayerSessionLengthAtUnlock, I)                        \
    X(18, CurrentPlayerSessionCounAtUnlock, I) X(19, NumberOfFurnituresPlaced, I)                           \
    X(20, TotalTriesAtUnlock, I) X(21, CurrentMatch3LvAtEnter, I) X(22, IsFinished, B) X(23, IsExpired, B)  \
    X(24, Match3LevelAtFinished, I) X(25, IsRandomLevel, B) X(26, NumberOfMatch3RandomLevelsWon, I)         \
    X(27, NumberOfMatch3LevelsWon, I) X(28, NumberOfFurniturePlacedBeforeReOpen, I)                         \
    X(29, NumberOfTimesReOpened, I) X(30, IsActive, B) X(31, UnlockedAtMinuteServer, I)                     \
    X(32, UnlockedAtHourServer, I) X(33, UnlockedAtDayServer, I) X(34, UnlockedAtMonthServer, I)            \
    X(35, UnlockedAtYearServer, I) X(36, EnteredAtMinuteServer, I) X(37, EnteredAtHourServer, I)            \
    X(38, EnteredAtDayServer, I) X(39, EnteredAtMonthServer, I) X(40, EnteredAtYearServer, I)               \
    X(41, FinishedAtMinuteServer, I) X(42, FinishedAtHourServer, I) X(43, FinishedAtDayServer, I)           \
    X(44, FinishedAtMonthServer, I) X(45, FinishedAtYearServer, I)

struct ProfileEventData {
    using I = std::int32_t;
    using B = bool;
    Nullable<std::string> EventName;
#define QUILLMOOR_DECLARE_FIELD(key, name, kind) kind name{};
    QUILLMOOR_PROFILE_EVENT_FIELDS(QUILLMOOR_DECLARE_FIELD)
#undef QUILLMOOR_DECLARE_FIELD

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "EventName", s.EventName);
#define QUILLMOOR_VISIT_FIELD(key, name, kind) v(key, #name, s.name);
        QUILLMOOR_PROFILE_EVENT_FIELDS(QUILLMOOR_VISIT_FIELD)
#undef QUILLMOOR_VISIT_FIELD
    }
};

struct ProfileLuxeryData {
    std::int32_t NumberLuxStarted = 0;
    std::int32_t Match3Level = 0;
    std::int32_t LuxEarned = 0;
    bool Active = false;
    bool Finished = false;
    std::int32_t DayOfWeek = 0;
    std::int32_t SeriesNumber = 0;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "NumberLuxStarted", s.NumberLuxStarted);
        v(1, "Match3Level", s.Match3Level);
        v(2, "LuxEarned", s.LuxEarned);
        v(3, "Active", s.Active);
        v(4, "Finished", s.Finished);
        v(5, "DayOfWeek", s.DayOfWeek);
        v(6, "SeriesNumber", s.SeriesNumber);
    }
};

}  // namespace Quillmoor::Profile
