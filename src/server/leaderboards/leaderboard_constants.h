#pragma once
// The leaderboard ids: a permanent and a seasonal board for global progress and for online
// matches. A season is a quarter of the Persian (Solar Hijri) year, counted in Tehran time
// (a fixed +03:30). server/leaderboard_rules.lua holds the same calendar for the server.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

namespace Quillmoor::Server {

class LeaderboardConstants {
public:
    static constexpr std::string_view DefaultLeaderboardId = "global_leaderboard";
    static constexpr std::string_view MultiplayerLeaderboardId = "multiplayer_leaderboard";
    static constexpr std::string_view RpcSyncScore = "leaderboard_sync";
    static constexpr std::string_view RpcAdminSetScore = "leaderboard_admin_set_score";
    static constexpr std::string_view RpcMultiplayerInfo = "leaderboard_multiplayer_info";
    static constexpr int InitialPageSize = 50;
    static constexpr int LoadMorePageSize = 20;
    static constexpr int PlayerInlineMaxRank = 5;
    static constexpr int DefaultTopLimit = 50;
    static constexpr int DefaultAroundOwnerLimit = 11;
    static constexpr std::int64_t TehranOffsetMinutes = 3 * 60 + 30;
    static Platform::TimeSpan TehranOffset() { return Platform::TimeSpan::FromMinutes(TehranOffsetMinutes); }
    static constexpr std::string_view SeasonSpring = "spring";
    static constexpr std::string_view SeasonSummer = "summer";
    static constexpr std::string_view SeasonAutumn = "autumn";
    static constexpr std::string_view SeasonWinter = "winter";

    static std::string_view GetSeasonKeyForPersianMonth(int persianMonth);
    // "global_leaderboard_s1404_summer"; a year below 1 is 1, an empty key is "spring".
    static std::string GetSeasonLeaderboardId(int persianYear, std::string_view seasonKey);
    static std::string GetSeasonMultiplayerLeaderboardId(int persianYear, std::string_view seasonKey);
    static std::string GetMultiplayerLeaderboardId() { return std::string(MultiplayerLeaderboardId); }

    // Today's Persian date in Tehran, from the game clock.
    static void GetCurrentPersianDate(int& year, int& month, int& day);
    // The same for a given UTC instant.
    static void GetPersianDateAt(Platform::DateTime utc, int& year, int& month, int& day);
    static std::string GetCurrentSeasonLeaderboardId();
    static std::string GetCurrentSeasonMultiplayerLeaderboardId();

    static void GregorianToJalali(int gy, int gm, int gd, int& jy, int& jm, int& jd);
};

// Weights of the local score.
namespace LeaderboardScoreWeights {
inline constexpr std::int64_t Match3Level = 10000;
inline constexpr std::int64_t HomeDesignLevel = 500;
inline constexpr std::int64_t StarsEarned = 100;
inline constexpr std::int64_t PurchaseAmount = 50;
inline constexpr std::int64_t PurchaseCount = 500;
inline constexpr std::int64_t SessionMinute = 10;
inline constexpr std::int64_t SessionCount = 25;
inline constexpr std::int64_t AdsWatched = 5;
inline constexpr std::int64_t EventsParticipated = 200;
inline constexpr std::int64_t LuxuryFinished = 300;
inline constexpr std::int64_t LaunchCount = 10;
}  // namespace LeaderboardScoreWeights

}  // namespace Quillmoor::Server
