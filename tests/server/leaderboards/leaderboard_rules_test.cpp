// Board ids, the Persian calendar in Tehran time and the local score; and the server's Lua
// rules held to the same tables (the same dates give the same seasonal ids, the same profiles
// the same scores).
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/time/clock.h"
#include "profile/player_profile.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/leaderboards/player_score_calculator.h"
#include "server/hub/nakama_controller.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;
using Platform::DateTime;
using Platform::DateTimeKind;
using Profile::PlayerProfileV3;
using Server::LeaderboardConstants;
using Server::PlayerScoreCalculator;

// The rows sit on edges where an off-by-one day shows. 1403 is a leap year, so 2025-03-20 is still
// 1403/12/30 and the next day is 1404/1/1, while 1404 ends a day shorter with 2026-03-20 as 12/29.
// The June pair crosses from a 31-day month, 3/31, into 4/1.
TEST(PersianCalendar, GregorianDatesConvert) {
    struct Row {
        int gy, gm, gd, jy, jm, jd;
    };
    for (const Row& r : std::vector<Row>{{2025, 3, 21, 1404, 1, 1},
                                         {2025, 3, 20, 1403, 12, 30},
                                         {2025, 6, 21, 1404, 3, 31},
                                         {2025, 6, 22, 1404, 4, 1},
                                         {2024, 3, 20, 1403, 1, 1},
                                         {2025, 9, 23, 1404, 7, 1},
                                         {2025, 12, 22, 1404, 10, 1},
                                         {2026, 3, 20, 1404, 12, 29}}) {
        // No row expects a zero, so an output the conversion leaves unset fails the comparison.
        int y = 0, m = 0, d = 0;
        LeaderboardConstants::GregorianToJalali(r.gy, r.gm, r.gd, y, m, d);
        // The extra parentheses are needed: without them the preprocessor would split the braced
        // tuples at their commas.
        EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{r.jy, r.jm, r.jd})) << r.gy << "-" << r.gm << "-" << r.gd;
    }
}

TEST(PersianCalendar, SeasonsByMonth) {
    // Both sides of the changes at 3/4, 6/7 and 9/10 are listed or bracketed. Months outside 1 to
    // 12 do not fail but take the nearer end: 0 and -4 give spring, 13 gives winter.
    const std::vector<std::pair<int, std::string>> rows{{3, "spring"}, {4, "summer"}, {6, "summer"}, {7, "autumn"},
                                                        {9, "autumn"}, {10, "winter"}, {12, "winter"}, {0, "spring"},
                                                        {-4, "spring"}, {13, "winter"}};
    for (const auto& [month, key] : rows) EXPECT_EQ(LeaderboardConstants::GetSeasonKeyForPersianMonth(month), key) << month;
}

TEST(PersianCalendar, SeasonalIds) {
    // A year of 0 must still give a well-formed id and comes out as s1, while 1404 passes through
    // unchanged.
    EXPECT_EQ(LeaderboardConstants::GetSeasonLeaderboardId(0, ""), "global_leaderboard_s1_spring");
    EXPECT_EQ(LeaderboardConstants::GetSeasonMultiplayerLeaderboardId(0, ""), "multiplayer_leaderboard_s1_spring");
    EXPECT_EQ(LeaderboardConstants::GetSeasonLeaderboardId(1404, "summer"), "global_leaderboard_s1404_summer");
    EXPECT_EQ(LeaderboardConstants::GetSeasonMultiplayerLeaderboardId(1404, "winter"),
              "multiplayer_leaderboard_s1404_winter");
    EXPECT_EQ(LeaderboardConstants::GetMultiplayerLeaderboardId(), "multiplayer_leaderboard");
}

TEST(PersianCalendar, TodayIsTakenInTehran) {
    // Tehran is 3:30 ahead of UTC here, so 20:30 UTC on 20 March is exactly midnight there and
    // already 21 March, the first day of 1404. A date taken from the UTC day would still give
    // 1403/12/30.
    auto clock = Platform::Clock::InstallFake(DateTime(2025, 3, 20, 20, 30, 0, DateTimeKind::Utc));
    int y = 0, m = 0, d = 0;
    LeaderboardConstants::GetCurrentPersianDate(y, m, d);
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1404, 1, 1}));
    EXPECT_EQ(LeaderboardConstants::GetCurrentSeasonLeaderboardId(), "global_leaderboard_s1404_spring");
    EXPECT_EQ(LeaderboardConstants::GetCurrentSeasonMultiplayerLeaderboardId(), "multiplayer_leaderboard_s1404_spring");

    // One second earlier it is 23:59:59 in Tehran, so the day, the year and the season all step
    // back together, from 1404 spring to 1403 winter.
    clock->SetUtcNow(DateTime(2025, 3, 20, 20, 29, 59, DateTimeKind::Utc));
    LeaderboardConstants::GetCurrentPersianDate(y, m, d);
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1403, 12, 30}));
    EXPECT_EQ(LeaderboardConstants::GetCurrentSeasonLeaderboardId(), "global_leaderboard_s1403_winter");
    // The fake clock is installed for the whole process and would leak into later tests. The
    // checks above are EXPECTs, so a failed one still reaches this reset.
    Platform::Clock::ResetForTests();
}

// ---- the local score ----

struct ScoreRow {
    const char* name;
    // Runs on a profile that has already been through CheckForNull, so a row may dereference State
    // and the purchase and event lists without testing them.
    std::function<void(PlayerProfileV3&)> fill;
    // Written out by hand rather than computed, so that a changed weight in the calculator fails
    // the table.
    std::int64_t score;
};

// Builds a new profile on each call, so no row sees another's values. CheckForNull has to come
// before fill: the fills dereference members of the profile, and the "nothing" row clears State
// and needs it to stay cleared.
std::shared_ptr<PlayerProfileV3> ProfileOf(const ScoreRow& row) {
    auto p = std::make_shared<PlayerProfileV3>();
    p->CheckForNull();
    row.fill(*p);
    return p;
}

// Most rows set one input so that its weight can be read off: 3 ads give 15, so 5 each, and
// purchase sums of 10 + 4 give 700, so 50 each. The second row adds two: 12 * 10000 + 3 * 10 =
// 120030. In the wrap row the high level keeps the total positive, 200000000000 - 107374182350 =
// 92625817650; otherwise the floor at zero would hide the wrapped sum.
const std::vector<ScoreRow>& ScoreRows() {
    using P = PlayerProfileV3;
    // Static, so the reference handed out stays valid for both tests that walk the table.
    static const std::vector<ScoreRow> rows{
        {"nothing", [](P& p) { p.State = nullptr; }, 0},
        {"level 12, three launches", [](P& p) { p.State->LastMatch3LevelWon = 12; p.launchCount = 3; }, 120030},
        {"home design level", [](P& p) { p.SetIntVariable("HighestHomeDesignLevel", 3); }, 1500},
        {"stars", [](P& p) { p.SetIntVariable("NumberStarsAquired", 7); }, 700},
        {"purchase sums", [](P& p) { p.SetIntVariable("GemPurchasesSumTooman", 10); p.SetIntVariable("BundlePurchasesSumTooman", 4); }, 700},
        {"purchase records", [](P& p) { p.ProfilePurchaseDatas->emplace_back(Profile::ProfilePurchaseData{}); p.ProfilePurchaseDatas->emplace_back(Profile::ProfilePurchaseData{}); }, 1000},
        {"session minutes", [](P& p) { p.SetIntVariable("TotalSessionsLengthMinute", 9); }, 90},
        {"sessions", [](P& p) { p.SetIntVariable("TotalSessionCount", 4); }, 100},
        {"ads", [](P& p) { p.SetIntVariable("AdsWatched", 3); }, 15},
        {"event records", [](P& p) { p.ProfileEventDatas->emplace_back(Profile::ProfileEventData{}); p.ProfileEventDatas->emplace_back(Profile::ProfileEventData{}); }, 400},
        {"luxury finished", [](P& p) { p.SetIntVariable("NumberLuxuryFinished", 2); }, 600},
        {"launches", [](P& p) { p.launchCount = 5; }, 50},
        // The sums wrap as 32-bit values before weighting: INT32_MAX + 2 is INT32_MIN + 1.
        {"purchase sums wrap", [](P& p) { p.State->LastMatch3LevelWon = 20000000; p.SetIntVariable("GemPurchasesSumTooman", INT32_MAX); p.SetIntVariable("BundlePurchasesSumTooman", 2); },
         200000000000LL + (static_cast<std::int64_t>(INT32_MIN) + 1) * 50},
        {"never below zero", [](P& p) { p.SetIntVariable("GemPurchasesSumTooman", -5); }, 0},
        {"many launches", [](P& p) { p.launchCount = 4000000000u; }, 40000000000LL},
    };
    return rows;
}

TEST(LocalScore, OneRowPerWeight) {
    EXPECT_EQ(PlayerScoreCalculator::Calculate(nullptr), 0);
    // The temporary shared_ptr lives until the end of the full expression, so the raw pointer is
    // valid for the whole of Calculate.
    for (const ScoreRow& row : ScoreRows()) EXPECT_EQ(PlayerScoreCalculator::Calculate(ProfileOf(row).get()), row.score) << row.name;
}

// ---- the server's rules against the same tables ----

class ServerRules : public ::testing::Test {
protected:
    // The fixture object is made anew for each test, so each starts on a fresh server. The runtime
    // must be loaded before Call can find the rpcs.
    void SetUp() override {
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server.Core().SeedAccount("rules-device-0001", userId, "rules_player");
    }
    // Calls the rpc inside the server core as the seeded player, with no client or connection
    // between. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
    // value.
    Json Call(const std::string& rpc, const std::string& payload) {
        GlimmarkServer::RpcContext context;
        context.userId = userId;
        context.username = "rules_player";
        auto outcome = server.Core().CallRpc(rpc, context, payload);
        EXPECT_TRUE(outcome.found);
        EXPECT_FALSE(outcome.failure) << (outcome.failure ? outcome.failure->message : "");
        return Json::parse(outcome.payload);
    }
    // Writes straight into storage under one fixed key, so each call replaces the profile before
    // it, and the JSON need not be a complete profile.
    void StoreProfile(const std::string& json) {
        GlimmarkServer::StorageWrite w;
        w.collection = "PlayerData";
        w.key = "json_profile_v3";
        w.userId = userId;
        w.value = Json::parse(json);
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }

    // The account seeded, the caller of each rpc and the owner of the stored profile must all be
    // this one id, or the sync would not find the profile.
    const std::string userId = "5d1c7a2e-9b3f-4e61-8a0d-2c4b6e8f1a37";
    Testing::FakeNakamaServer server;
};

TEST_F(ServerRules, ScoreTheSameProfilesAsTheGame) {
    for (const ScoreRow& row : ScoreRows()) {
        auto profile = ProfileOf(row);
        // The profile goes through the game's own cloud JSON, so a scored field lost or renamed on
        // the way also shows up as a difference in score.
        StoreProfile(Nakama::NakamaControllerCloud::CloudProfileJson(*profile));
        const Json reply = Call("leaderboard_sync", R"({"leaderboard_id":"global_leaderboard"})");
        // The reply is const, and operator[] on a const json with a missing key is undefined, so a
        // refusal has to end the test before the score is read.
        ASSERT_TRUE(reply.value("success", false)) << row.name << " " << reply.dump();
        EXPECT_EQ(reply["score"].get<std::int64_t>(), PlayerScoreCalculator::Calculate(profile.get())) << row.name;
    }
}

TEST_F(ServerRules, NameTheSameSeasonsAsTheGame) {
    // Besides the season edges there are two distant instants whose day changes in Tehran: at
    // +03:30, 1999-12-31 23:00 UTC is 02:30 on 1 January 2000, and 2100-02-28 21:00 UTC is 00:30
    // on 1 March, as 2100 is no leap year.
    const std::vector<DateTime> instants{
        DateTime(2025, 3, 21, 12, 0, 0, DateTimeKind::Utc),  DateTime(2025, 3, 20, 12, 0, 0, DateTimeKind::Utc),
        DateTime(2025, 6, 21, 12, 0, 0, DateTimeKind::Utc),  DateTime(2025, 6, 22, 12, 0, 0, DateTimeKind::Utc),
        DateTime(2025, 3, 20, 20, 30, 0, DateTimeKind::Utc), DateTime(2025, 3, 20, 20, 29, 59, DateTimeKind::Utc),
        DateTime(2024, 3, 20, 12, 0, 0, DateTimeKind::Utc),  DateTime(2025, 9, 23, 12, 0, 0, DateTimeKind::Utc),
        DateTime(2025, 12, 22, 12, 0, 0, DateTimeKind::Utc), DateTime(2026, 3, 20, 12, 0, 0, DateTimeKind::Utc),
        DateTime(1999, 12, 31, 23, 0, 0, DateTimeKind::Utc), DateTime(2100, 2, 28, 21, 0, 0, DateTimeKind::Utc)};
    StoreProfile("{}");
    for (const DateTime& at : instants) {
        // The server's clock is moved while the game side is handed the instant directly, so both
        // work from the same second. The list is not in time order, so the clock also runs
        // backwards.
        server.Core().SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(at.ToUnixTimeSeconds())));
        int y = 0, m = 0, d = 0;
        LeaderboardConstants::GetPersianDateAt(at, y, m, d);
        const std::string key(LeaderboardConstants::GetSeasonKeyForPersianMonth(m));
        const Json info = Call("leaderboard_multiplayer_info", "{}");
        EXPECT_EQ(info.value("seasonId", ""), LeaderboardConstants::GetSeasonMultiplayerLeaderboardId(y, key)) << at.ToString();
        EXPECT_EQ(info.value("globalId", ""), "multiplayer_leaderboard");
        // The sync writes the global board of that season, made at the first call after it turned.
        const std::string season = LeaderboardConstants::GetSeasonLeaderboardId(y, key);
        EXPECT_TRUE(Call("leaderboard_sync", "{}").value("success", false));
        EXPECT_TRUE(server.Core().Data().FindLeaderboard(season)) << season;
        // Several instants share a season: 2025-03-21 12:00 and 2025-03-20 20:30 UTC are both 1404
        // spring. A repeated sync must still leave the player one record there.
        EXPECT_EQ(server.Core().Data().ListRecords(season, {userId}, 1, "").ownerRecords.size(), 1u) << season;
    }
}

}  // namespace
