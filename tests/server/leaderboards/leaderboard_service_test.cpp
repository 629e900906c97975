// The leaderboard service on the in-memory game server: the resync's payload and verdicts, page
// limits and cursors, the reads' fallbacks, the multiplayer board check, record mapping and the
// names taken from the players' accounts.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/time/clock.h"
#include "server/leaderboards/nakama_leaderboard_service.h"

namespace {

using namespace HubTest;
using Json = nlohmann::json;
using Platform::DateTime;
using Platform::DateTimeKind;
using Server::LeaderboardEntry;
using Server::LeaderboardError;
using Server::NakamaLeaderboardService;
namespace PN = Platform::Nakama;

// Builds a reply of count records with scores falling from 1000 and ranks rising from 1, so record
// 0 has rank 1 and score 1000. Scores and ranks are sent as text, the way 64-bit numbers travel in
// Nakama's JSON. The cursor key is left out altogether when there is none.
std::string Records(int count, const std::string& nextCursor = "") {
    Json records = Json::array();
    for (int i = 0; i < count; ++i)
        records.push_back({{"leaderboard_id", "global_leaderboard"}, {"owner_id", "owner-" + std::to_string(i)},
                           {"username", "user" + std::to_string(i)}, {"score", std::to_string(1000 - i)},
                           {"rank", std::to_string(i + 1)}, {"update_time", "2025-01-02T03:04:05Z"}});
    Json reply{{"records", records}};
    if (!nextCursor.empty()) reply["next_cursor"] = nextCursor;
    return reply.dump();
}

// Tests replace single routes or rpcs with canned replies. Whatever they do not replace is still
// answered by the loaded runtime and the fake server.
class LeaderboardServiceTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    }
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        EXPECT_TRUE(c.Result());
        // Drops the requests made while connecting, so that a test counts only its own.
        server.ClearRequests();
        return h;
    }
    template <class T>
    T Await(const Platform::Task<T>& task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // Turns the outcome into text so that one comparison covers both the type and the message.
    // LeaderboardError must be caught before std::exception, or its handler would never be reached
    // and every error would carry the "other: " prefix.
    std::string ErrorOf(const Platform::Task<Server::LeaderboardPageResult>& task) {
        EXPECT_TRUE(Finish(task));
        try {
            task.Result();
        } catch (const LeaderboardError& e) {
            return e.what();
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        return "no error";
    }
    // Keeps only paths that start with the board prefix; rfind with position 0 matches nowhere
    // else. A page read may also look up accounts under /v2/user, and those requests must not
    // disturb the counts.
    std::vector<Testing::FakeRequest> BoardReads() {
        std::vector<Testing::FakeRequest> out;
        for (auto& r : server.Requests("http", "GET"))
            if (r.path.rfind("/v2/leaderboard/", 0) == 0) out.push_back(r);
        return out;
    }
    // The mode is set before the notice goes out, so anything that reacts to the notice already
    // finds the game offline.
    void GoOffline() {
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
        Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    }
};

TEST_F(LeaderboardServiceTest, ABlankBoardIdIsTheGlobalBoard) {
    EXPECT_EQ(NakamaLeaderboardService().LeaderboardId(), "global_leaderboard");
    // An id of spaces alone counts as blank too, not as a board of that name.
    EXPECT_EQ(NakamaLeaderboardService("  ").LeaderboardId(), "global_leaderboard");
    EXPECT_EQ(NakamaLeaderboardService("multiplayer_leaderboard").LeaderboardId(), "multiplayer_leaderboard");
}

TEST_F(LeaderboardServiceTest, TheResyncSendsOnlyTheBoardIdAndTakesTheRepliesVerdict) {
    Connected();
    std::string sent;
    std::string answer;
    // The handler holds references to sent and answer, so the loop changes the reply without
    // registering it again. The word "throw" makes the call itself fail, with gRPC's code 13,
    // INTERNAL.
    server.SetRpc("leaderboard_sync", [&](const GlimmarkServer::RpcContext&, const std::string& payload) {
        sent = payload;
        if (answer == "throw") throw GlimmarkServer::ApiError(13, "db down");
        return answer;
    });
    // Only a JSON object whose success is the boolean true passes. The text "yes" does not count,
    // a missing field does not count, and a score of the wrong type spoils a reply that claims
    // success.
    const std::vector<std::pair<std::string, bool>> rows{
        {R"({"success":true,"score":120030,"rank":1})", true},
        {R"({"success":false,"error":"No stored profile."})", false},
        {"", false},
        {"   ", false},
        {"not json", false},
        {"[true]", false},
        {R"({"success":"yes"})", false},
        {R"({"success":true,"score":"lots"})", false},
        {R"({"score":5})", false},
        {"throw", false},
    };
    for (const auto& [reply, verdict] : rows) {
        answer = reply;
        // Cleared so that a call that never reached the server cannot pass on the payload of the
        // row before.
        sent.clear();
        EXPECT_EQ(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()), verdict) << reply;
        EXPECT_EQ(sent, R"({"leaderboard_id":"global_leaderboard"})");
    }
}

TEST_F(LeaderboardServiceTest, TheResyncConnectsFirstAndIsFalseWithTheGateClosed) {
    // The hub is made but not connected: the submit has to log in by itself, which is the single
    // device login counted below.
    MakeHub();
    server.SetRpc("leaderboard_sync", [](const GlimmarkServer::RpcContext&, const std::string&) {
        return std::string(R"({"success":true})");
    });
    EXPECT_TRUE(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()));
    EXPECT_EQ(DeviceLogins(), 1u);

    GoOffline();
    // Forgets the login and the rpc of the first half, so the empty list below proves that the
    // offline submit posted nothing, not even a new login.
    server.ClearRequests();
    EXPECT_FALSE(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()));
    EXPECT_TRUE(server.Requests("http", "POST").empty());
}

TEST_F(LeaderboardServiceTest, PageLimitsAndCursors) {
    Connected();
    // The route returns 120 records whatever limit is asked for, so the entry counts show that the
    // service also cuts the list itself.
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200, Records(120, "next-page"));
    struct Row {
        int limit;
        std::string cursor;
        std::string query;
        std::size_t entries;
    };
    // A limit of zero or less becomes 50 and one above 100 becomes 100; 20 is kept. A blank cursor
    // is left out of the query, and a real one is escaped, so "abc=" is sent as abc%3D.
    for (const Row& r : std::vector<Row>{{0, "", "limit=50", 50},
                                         {-3, "  ", "limit=50", 50},
                                         {500, "", "limit=100", 100},
                                         {20, "abc=", "limit=20&cursor=abc%3D", 20}}) {
        server.ClearRequests();
        auto page = Await(NakamaLeaderboardService().GetLeaderboardPage(r.limit, r.cursor));
        EXPECT_EQ(page.Entries.size(), r.entries) << r.limit;
        EXPECT_TRUE(page.HasMore);
        EXPECT_EQ(page.NextCursor.value_or(""), "next-page");
        auto reads = BoardReads();
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].query, r.query);
    }
    // The last page is known by the cursor, not by the number of entries: both a missing cursor
    // and one of spaces mean there is nothing more.
    for (const std::string& cursor : {std::string(), std::string("   ")}) {
        server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200,
                        cursor.empty() ? Records(3) : Json{{"records", Json::array()}, {"next_cursor", cursor}}.dump());
        auto last = Await(NakamaLeaderboardService().GetLeaderboardPage(50, ""));
        EXPECT_FALSE(last.HasMore) << '"' << cursor << '"';
    }
}

TEST_F(LeaderboardServiceTest, PageFailuresAreLeaderboardUnavailable) {
    Connected();
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 500, R"({"code":13,"message":"db down"})");
    // A server error, an unreadable body and being offline all reach the caller as the same
    // LeaderboardError, so a screen has one case to handle.
    EXPECT_EQ(ErrorOf(NakamaLeaderboardService().GetLeaderboardPage(10, "")), "Leaderboard unavailable");
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200, "not json");
    EXPECT_EQ(ErrorOf(NakamaLeaderboardService().GetLeaderboardPage(10, "")), "Leaderboard unavailable");
    // Top reads give an empty list instead.
    EXPECT_TRUE(Await(NakamaLeaderboardService().GetTopLeaderboard(10)).empty());
    GoOffline();
    EXPECT_EQ(ErrorOf(NakamaLeaderboardService().GetLeaderboardPage(10, "")), "Leaderboard unavailable");
    EXPECT_TRUE(Await(NakamaLeaderboardService().GetTopLeaderboard(10)).empty());
    // The rank read does not throw either; offline it gives an empty optional.
    EXPECT_FALSE(Await(NakamaLeaderboardService().GetPlayerRank("someone")));
}

TEST_F(LeaderboardServiceTest, BadRepliesGiveWhatTheyCan) {
    Connected();
    // Bad input costs as little as possible. Records that is no list counts as empty; inside a
    // list null, 5 and "x" are dropped while the object with broken metadata stays, giving 1. An
    // owner_id that is a number does not drop its record, so the last row gives 2.
    const std::vector<std::pair<std::string, std::size_t>> rows{
        {"{}", 0},
        {R"({"records":null})", 0},
        {R"({"records":{"a":1}})", 0},
        {R"({"records":[null, 5, "x", {"owner_id":"a","score":"7","metadata":"{not json"}]})", 1},
        {R"({"records":[{"owner_id":"b","metadata":{"age":"old","avatar_id":3}}, {"owner_id":7}]})", 2},
    };
    for (const auto& [body, count] : rows) {
        server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200, body);
        EXPECT_EQ(Await(NakamaLeaderboardService().GetLeaderboardPage(10, "")).Entries.size(), count) << body;
    }
}

TEST_F(LeaderboardServiceTest, AroundOwnerAndOwnRankLimits) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    const std::string path = "/v2/leaderboard/global_leaderboard/owner/" + me;
    server.SetRoute("GET", path, 200, Records(3));
    EXPECT_EQ(Await(NakamaLeaderboardService().GetRecordsAroundOwner(me, 0)).size(), 3u);
    ASSERT_EQ(BoardReads().size(), 1u);
    // A limit of 0 does not go out as it is: the read asks for 11 records.
    EXPECT_EQ(BoardReads()[0].query, "limit=11");
    EXPECT_TRUE(Await(NakamaLeaderboardService().GetRecordsAroundOwner(" ", 5)).empty());
    // Still one read: a blank owner is answered with an empty list before any request is made.
    EXPECT_EQ(BoardReads().size(), 1u);

    server.ClearRequests();
    auto rank = Await(NakamaLeaderboardService().GetPlayerRank(me));
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->Rank, 1);
    // The rank read asks for a single record, but the route still sends three. The first is taken,
    // with rank 1 and score 1000.
    EXPECT_EQ(rank->Score, 1000);
    ASSERT_EQ(BoardReads().size(), 1u);
    EXPECT_EQ(BoardReads()[0].query, "limit=1");

    server.SetRoute("GET", path, 200, R"({"records":[]})");
    // No records, a blank id and a 404 from the server all give an empty optional, so a caller
    // cannot tell an unranked player from a missing board.
    EXPECT_FALSE(Await(NakamaLeaderboardService().GetPlayerRank(me)));
    EXPECT_FALSE(Await(NakamaLeaderboardService().GetPlayerRank("")));
    server.SetRoute("GET", path, 404, R"({"code":5,"message":"Leaderboard not found."})");
    EXPECT_FALSE(Await(NakamaLeaderboardService().GetPlayerRank(me)));
    EXPECT_TRUE(Await(NakamaLeaderboardService().GetRecordsAroundOwner(me, 3)).empty());
}

TEST_F(LeaderboardServiceTest, TheMultiplayerBoardMustBeAMultiplayerBoard) {
    Connected();
    std::string answer;
    server.SetRpc("leaderboard_multiplayer_info", [&](const GlimmarkServer::RpcContext&, const std::string&) { return answer; });
    // Reduces each outcome to text and keeps LeaderboardError apart from other exceptions, since
    // the cases below differ in exactly that.
    auto resolve = [&](bool seasonal) -> std::string {
        auto task = NakamaLeaderboardService().ResolveMultiplayerBoardAsync(seasonal);
        EXPECT_TRUE(Finish(task));
        try {
            return task.Result();
        } catch (const LeaderboardError& e) {
            return std::string("error: ") + e.what();
        } catch (const std::exception&) {
            return "other error";
        }
    };
    answer = R"({"seasonId":"multiplayer_leaderboard_s1404_spring","globalId":"multiplayer_leaderboard"})";
    EXPECT_EQ(resolve(true), "multiplayer_leaderboard_s1404_spring");
    EXPECT_EQ(resolve(false), "multiplayer_leaderboard");
    // The seasonal id is well formed but belongs to the global board, and the global id is blank.
    // Each call checks the id it was asked for, so both are refused.
    answer = R"({"seasonId":"global_leaderboard_s1404_spring","globalId":""})";
    EXPECT_EQ(resolve(true), "error: Invalid multiplayer leaderboard ID");
    EXPECT_EQ(resolve(false), "error: Invalid multiplayer leaderboard ID");
    answer = "not json";
    // An unreadable reply is not turned into a LeaderboardError here, unlike in the page reads, so
    // callers must be ready for other exceptions.
    EXPECT_EQ(resolve(true), "other error");
    GoOffline();
    // Being offline has its own message, distinct from that of a bad id.
    EXPECT_EQ(resolve(true), "error: Not connected to leaderboard");
}

TEST_F(LeaderboardServiceTest, TheServersOwnMultiplayerInfoPasses) {
    Connected();
    const std::string season = Await(NakamaLeaderboardService().ResolveMultiplayerBoardAsync(true));
    // The rpc is answered by the server's own rules here. Only the prefix is compared, because the
    // year and season that follow depend on the day the test runs.
    EXPECT_EQ(season.rfind("multiplayer_leaderboard_s", 0), 0u) << season;
}

// ---- mapping, one table ----

TEST(LeaderboardMapping, RecordsMapFieldByField) {
    // The clock is fixed because a record without any time takes the current one, and the "no
    // times" row compares it to the tick.
    auto clock = Platform::Clock::InstallFake(DateTime(2025, 5, 1, 8, 0, 0, DateTimeKind::Utc));
    const DateTime now = clock->UtcNow();
    struct Row {
        const char* name;
        Json record;
        std::function<void(const LeaderboardEntry&)> check;
    };
    // The time comes from update_time, then create_time, then the clock; "0" and "soon" both count
    // as no update time. Offsets are converted to UTC: midnight on 2024-01-01 at +03:30 is 20:30
    // the day before. Metadata is taken whole or not at all, so an age of "thirty" also loses the
    // valid avatar 3 beside it. A negative avatar id becomes 0.
    const std::vector<Row> rows{
        {"max int64 texts", {{"owner_id", "u1"}, {"username", "ali"}, {"rank", "9223372036854775807"}, {"score", "9223372036854775807"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.Rank, INT64_MAX); EXPECT_EQ(e.Score, INT64_MAX); }},
        {"blank texts", {{"owner_id", "u1"}, {"rank", ""}, {"score", ""}}, [](const LeaderboardEntry& e) { EXPECT_EQ(e.Rank, 0); EXPECT_EQ(e.Score, 0); }},
        {"unreadable texts", {{"owner_id", "u1"}, {"rank", "x"}, {"score", "x"}}, [](const LeaderboardEntry& e) { EXPECT_EQ(e.Rank, 0); EXPECT_EQ(e.Score, 0); }},
        {"no user name", {{"owner_id", "u-9"}, {"username", "  "}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.UserId, "u-9"); EXPECT_EQ(e.Username, "u-9"); EXPECT_EQ(e.DisplayName, "u-9"); }},
        {"update time in seconds", {{"owner_id", "u"}, {"update_time", "1700000000"}, {"create_time", "1600000000"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.LastUpdated.ToUnixTimeSeconds(), 1700000000); }},
        {"create time in seconds", {{"owner_id", "u"}, {"update_time", "0"}, {"create_time", 1600000000}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.LastUpdated.ToUnixTimeSeconds(), 1600000000); }},
        {"update time as a date", {{"owner_id", "u"}, {"update_time", "2025-01-02T03:04:05Z"}, {"create_time", "2024-01-01T00:00:00Z"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.LastUpdated.ToString("yyyy-MM-dd HH:mm:ss"), "2025-01-02 03:04:05"); }},
        {"create time as a date", {{"owner_id", "u"}, {"update_time", "soon"}, {"create_time", "2024-01-01T00:00:00+03:30"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.LastUpdated.ToString("yyyy-MM-dd HH:mm"), "2023-12-31 20:30"); }},
        {"no times", {{"owner_id", "u"}}, [now](const LeaderboardEntry& e) { EXPECT_EQ(e.LastUpdated.Ticks(), now.Ticks()); }},
        {"metadata fields",
         {{"owner_id", "u"}, {"username", "ali"},
          {"metadata", R"({"instagram":"  my.page ","age":30,"match3_level":12,"display_name":" Ali R ","avatar_id":4})"}},
         [](const LeaderboardEntry& e) {
             // Texts in the metadata are trimmed, so the spaces around the page name and the
             // display name are gone.
             EXPECT_EQ(e.InstagramPageName.value_or("-"), "my.page");
             EXPECT_EQ(e.Age, 30);
             EXPECT_EQ(e.Match3Level, 12);
             EXPECT_EQ(e.DisplayName, "Ali R");
             // The display name from the metadata does not touch the user name, which stays as the
             // record had it.
             EXPECT_EQ(e.Username, "ali");
             EXPECT_EQ(e.AvatarId, 4);
         }},
        {"metadata zeros and blanks", {{"owner_id", "u"}, {"username", "ali"}, {"metadata", R"({"instagram":" ","age":0,"avatar_id":-2,"display_name":""})"}},
         [](const LeaderboardEntry& e) { EXPECT_FALSE(e.InstagramPageName); EXPECT_EQ(e.AvatarId, 0); EXPECT_EQ(e.DisplayName, "ali"); }},
        {"metadata not JSON", {{"owner_id", "u"}, {"username", "ali"}, {"metadata", "{age:3"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.Age, 0); EXPECT_EQ(e.DisplayName, "ali"); }},
        {"metadata of wrong types", {{"owner_id", "u"}, {"username", "ali"}, {"metadata", R"({"age":"thirty","avatar_id":3})"}},
         [](const LeaderboardEntry& e) { EXPECT_EQ(e.Age, 0); EXPECT_EQ(e.AvatarId, 0); }},
    };
    for (const Row& r : rows) {
        // The checks run inside the lambdas and do not know their row, so the trace adds its name
        // to any failure.
        SCOPED_TRACE(r.name);
        auto entry = NakamaLeaderboardService::MapRecord(r.record);
        ASSERT_TRUE(entry);
        r.check(*entry);
    }
    // A JSON null is no record and gives an empty optional rather than an entry with blank fields.
    EXPECT_FALSE(NakamaLeaderboardService::MapRecord(Json()));
    // Gives the process its real clock back for the tests that follow.
    Platform::Clock::ResetForTests();
}

TEST(LeaderboardMapping, NamesComeFromTheAccounts) {
    // Sets the display name only when one is given; otherwise the entry keeps what its constructor
    // put there.
    auto entry = [](std::string id, std::string username, std::string display) {
        LeaderboardEntry e(std::move(id), std::move(username), 0, 0, {});
        if (!display.empty()) e.DisplayName = std::move(display);
        return e;
    };
    std::vector<LeaderboardEntry> entries{entry("AB-1", "rec_user", "meta name"), entry("cd-2", " rec2 ", ""),
                                          entry("ef-3", "", ""), entry("", "", "")};
    // Both names are blanked after construction, so the "ef-3" expected below can only come from
    // ApplyUserNames falling back to the user id.
    entries[2].Username = "";
    entries[2].DisplayName = "";
    PN::User account;
    // Account ids match whatever their letter case: ab-1 finds the entry AB-1, and CD-2 below
    // finds cd-2. The spaces around the names are there to be trimmed.
    account.id = "ab-1";
    account.username = " acct_user ";
    account.displayName = " Account Name ";
    // Has no display name, so the entry keeps its own, trimmed to "rec2", while its user name is
    // still replaced by the account's.
    PN::User quiet;
    quiet.id = "CD-2";
    quiet.username = "acct2";
    NakamaLeaderboardService::ApplyUserNames(entries, {account, quiet});
    EXPECT_EQ(entries[0].DisplayName, "Account Name");  // the account wins over the metadata
    EXPECT_EQ(entries[0].Username, "acct_user");
    EXPECT_EQ(entries[1].DisplayName, "rec2");
    EXPECT_EQ(entries[1].Username, "acct2");
    EXPECT_EQ(entries[2].DisplayName, "ef-3");
    // With no names and no id there is nothing to fall back on, and only the label supplies a word
    // to show.
    EXPECT_EQ(entries[3].GetDisplayLabel(), "Player");

    // A failed lookup: the records' own names.
    std::vector<LeaderboardEntry> offline{entry("u1", " name1 ", ""), entry("u2", "", "")};
    offline[1].Username = "";
    offline[1].DisplayName = "";
    // An empty account list must still tidy the entries: " name1 " is trimmed, and the entry
    // without names takes its id, "u2".
    NakamaLeaderboardService::ApplyUserNames(offline, {});
    EXPECT_EQ(offline[0].DisplayName, "name1");
    EXPECT_EQ(offline[1].DisplayName, "u2");
    LeaderboardEntry blank;
    EXPECT_EQ(blank.GetDisplayLabel(), "Player");
}

TEST_F(LeaderboardServiceTest, APageTakesDisplayNamesFromTheServersAccounts) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    // Stores the name on the server's account before the page is read. The record itself carries
    // only "rec", so seeing "Shirin" proves that the lookup took place.
    auto update = h.Names().TryUpdateDisplayNameOnServerAsync("Shirin");
    ASSERT_TRUE(Await(update));
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200,
                    Json{{"records", {{{"owner_id", me}, {"username", "rec"}, {"score", "5"}},
                                      {{"owner_id", "0f0f0f0f-0000-4000-8000-000000000000"}, {"username", " ghost "}}}}}
                        .dump());
    auto page = Await(NakamaLeaderboardService().GetLeaderboardPage(10, ""));
    ASSERT_EQ(page.Entries.size(), 2u);
    EXPECT_EQ(page.Entries[0].DisplayName, "Shirin");
    // This owner has no account on the server, so the record's own user name is used, with its
    // spaces trimmed.
    EXPECT_EQ(page.Entries[1].DisplayName, "ghost");
    // The lookup failing leaves the records' names.
    server.SetRoute("GET", "/v2/user", 500, R"({"code":13,"message":"db down"})");
    page = Await(NakamaLeaderboardService().GetLeaderboardPage(10, ""));
    // A failed lookup must not fail the page: both entries are still there. The first goes back to
    // "rec", so the name found by the earlier read is not reused.
    ASSERT_EQ(page.Entries.size(), 2u);
    EXPECT_EQ(page.Entries[0].DisplayName, "rec");
}

}  // namespace
