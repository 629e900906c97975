/*
 * Turns an instant into a Persian date and that date into the id of a seasonal board. The
 * current-id methods read the game clock, shift it to Tehran time, convert the calendar day and
 * join board, year and season key. No state is kept, so the answer changes as soon as the clock
 * crosses into a new quarter.
 */
#include "server/leaderboards/leaderboard_constants.h"

#include "core/app/game_time.h"

namespace Quillmoor::Server {

std::string_view LeaderboardConstants::GetSeasonKeyForPersianMonth(int persianMonth) {
    const int m = persianMonth < 1 ? 1 : persianMonth;
    if (m <= 3) return SeasonSpring;
    if (m <= 6) return SeasonSummer;
    if (m <= 9) return SeasonAutumn;
    return SeasonWinter;
}

namespace {
std::string SeasonId(std::string_view board, int year, std::string_view key) {
    if (year < 1) year = 1;
    if (key.empty()) key = LeaderboardConstants::SeasonSpring;
    return std::string(board) + "_s" + std::to_string(year) + "_" + std::string(key);
}
}  // namespace

std::string LeaderboardConstants::GetSeasonLeaderboardId(int persianYear, std::string_view seasonKey) {
    return SeasonId(DefaultLeaderboardId, persianYear, seasonKey);
}

std::string LeaderboardConstants::GetSeasonMultiplayerLeaderboardId(int persianYear, std::string_view seasonKey) {
    return SeasonId(MultiplayerLeaderboardId, persianYear, seasonKey);
}

void LeaderboardConstants::GetPersianDateAt(Platform::DateTime utc, int& year, int& month, int& day) {
    // The offset goes on before the calendar day is taken: 21:00 UTC on 19 March 2024 is 00:30 on
    // 20 March in Tehran, which is 1403/1/1 and not the last day of 1402.
    const Platform::DateTime tehran = utc.ToUniversalTime() + TehranOffset();
    GregorianToJalali(tehran.Year(), tehran.Month(), tehran.Day(), year, month, day);
}

void LeaderboardConstants::GetCurrentPersianDate(int& year, int& month, int& day) {
    GetPersianDateAt(Timers::GameTime::Now(), year, month, day);
}

std::string LeaderboardConstants::GetCurrentSeasonLeaderboardId() {
    int y = 0, m = 0, d = 0;
    GetCurrentPersianDate(y, m, d);
    return GetSeasonLeaderboardId(y, GetSeasonKeyForPersianMonth(m));
}

std::string LeaderboardConstants::GetCurrentSeasonMultiplayerLeaderboardId() {
    int y = 0, m = 0, d = 0;
    GetCurrentPersianDate(y, m, d);
    return GetSeasonMultiplayerLeaderboardId(y, GetSeasonKeyForPersianMonth(m));
}

void LeaderboardConstants::GregorianToJalali(int gy, int gm, int gd, int& jy, int& jm, int& jd) {
    static constexpr int kGregorianMonths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 64-bit so that far-off years cannot overflow; C++ division truncates toward zero as required.
    std::int64_t days = 365LL * (gy - 1600) + (gy - 1597LL) / 4 - (gy - 1501LL) / 100 + (gy - 1201LL) / 400;
    for (int i = 0; i < gm - 1 && i < 12; ++i) days += kGregorianMonths[i];
    const bool leap = (gy % 4 == 0 && gy % 100 != 0) || gy % 400 == 0;
    if (gm > 2 && leap) days += 1;
    // For 20 March 2024 this gives 154863; the steps below add 12 cycles of 33 years and 7 blocks
    // of 4, so the year is 979 + 396 + 28 = 1403 with 0 days left.
    days = days + gd - 80;
    std::int64_t y = 979 + 33 * (days / 12053);
    days %= 12053;
    y += 4 * (days / 1461);
    days %= 1461;
    // The first year of a four-year block has 366 days, so remainder 365 still belongs to it and
    // 366 starts the next year.
    if (days >= 366) {
        y += (days - 1) / 365;
        days = (days - 1) % 365;
    }
    // Twelve stands if eleven months are used up: remainder 365 leaves 29, giving day 30.
    int month = 12;
    for (int i = 1; i <= 11; ++i) {
        const int length = i <= 6 ? 31 : 30;
        if (days < length) {
            month = i;
            break;
        }
        days -= length;
    }
    jy = static_cast<int>(y);
    jm = month;
    jd = static_cast<int>(days + 1);
}

}  // namespace Quillmoor::Server
