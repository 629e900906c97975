// The HTTP side of the game-server client against the in-memory fake, on a virtual clock: the
// shape of every request, what replies and sessions read, and each kind of failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "nakama_test_util.h"
#include "platform/nakama/client.h"
#include "platform/nakama/errors.h"
#include "platform/net/http_client.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using namespace NakamaTest;
using Quillmoor::Testing::FakeNakamaServer;
using Quillmoor::Testing::FakeRequest;

// Drives a Client through the transport its in-process fake server hands out, with a clock the
// tests move by hand. The usual path is to start a Task, pump it with Finish, then read its
// result, its exception or the requests the fake recorded. Canned replies are set on the fake
// before the call that should meet them. The log and transport tests build clients of their own,
// with a recording logger or a counting transport, and the session test needs neither client nor
// server.
const char* kEchoModule = R"(local nk = require("nakama")
nk.register_rpc(function(context, payload) return payload end, "echo")
nk.leaderboard_create("board", false, "desc", "best")
)";

// googletest builds a new fixture for each test, so routes, recorded requests and clock time set
// by one test do not reach the next.
class ClientTest : public ::testing::Test {
protected:
    // Must stay declared before client, whose initializer takes its options and transport from the
    // fake and also uses the clock. Members are built in this order and destroyed in reverse.
    FakeNakamaServer fake{{{"echo.lua", kEchoModule}}};
    std::shared_ptr<ManualTimerClock> clock = std::make_shared<ManualTimerClock>();
    Client client{fake.MemoryOptions(), fake.HttpTransport(), clock};

    // Pumps the task to its end and drops the outcome, success or failure, because the request
    // table checks only what was sent. Some of its calls, such as the RPC id `a b/c`, name nothing
    // that the Lua module registers.
    template <typename T>
    void Settle(Task<T> task) {
        Finish(task, false);
        task.Exception();
    }
    // For calls expected to succeed: the result is read with no look at a failure first. Tests
    // that expect an error call Finish themselves and then ErrorOf.
    template <typename T>
    T Run(Task<T> task) {
        Finish(task, false);
        return task.Result();
    }
    Session Login(const std::string& device = "device-0001-abcdef") {
        auto task = client.AuthenticateDeviceAsync(device);
        return Run(task);
    }
    // Calling back() on an empty vector is undefined, so with no recorded request the test is
    // marked failed and an empty request is returned for the caller's checks to run on.
    FakeRequest Last() {
        auto all = fake.Requests();
        EXPECT_FALSE(all.empty());
        return all.empty() ? FakeRequest{} : all.back();
    }
};

TEST_F(ClientTest, RequestShapes) {
    Session s = Login();
    FakeRequest auth = fake.Requests().front();
    EXPECT_EQ(auth.method, "POST");
    EXPECT_EQ(auth.path, "/v2/account/authenticate/device");
    EXPECT_EQ(auth.query, "create=true");
    // Before there is a session, the login uses HTTP Basic with the server key as user name and an
    // empty password, hence the trailing colon inside the encoded text. The calls in the table
    // below carry the session's token as Bearer instead.
    EXPECT_EQ(auth.Header("Authorization"), "Basic " + Base64(fake.ServerKey() + ":"));
    EXPECT_EQ(nlohmann::json::parse(auth.body), (nlohmann::json{{"id", "device-0001-abcdef"}}));

    auto named = client.AuthenticateDeviceAsync("device-0002-abcdef", std::string("Nima K/1"), {{"k", "v"}});
    Run(named);
    // The user name travels in the query and is percent-encoded: the space becomes %20 and the
    // slash %2F. The vars go into the JSON body instead, next to the id.
    EXPECT_EQ(Last().query, "create=true&username=Nima%20K%2F1");
    EXPECT_EQ(nlohmann::json::parse(Last().body),
              (nlohmann::json{{"id", "device-0002-abcdef"}, {"vars", {{"k", "v"}}}}));

    // One call with the single request it must produce. Query, method and path are compared for
    // each row, so an empty query means that none may be sent.
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* method;
        std::string path, query, body;  // body "" means not checked
    };
    // The lambdas below capture this and the session by reference and run only in the loop, so
    // both have to outlive the rows.
    const std::string me = s.UserId();
    // Bodies are compared as exact text, so key order and spacing count; the expected keys are in
    // alphabetical order. An RPC payload is sent as a JSON string, not as an object: {"a":1} gains
    // outer quotes and escaped inner ones, and an empty payload becomes a pair of quotes rather
    // than an empty body.
    std::vector<Row> rows = {
        {"rpc", [&] { Settle(client.RpcAsync(s, "profile_cloud_save", R"({"a":1})")); }, "POST",
         "/v2/rpc/profile_cloud_save", "", R"("{\"a\":1}")"},
        {"rpc id", [&] { Settle(client.RpcAsync(s, "a b/c", "")); }, "POST", "/v2/rpc/a%20b%2Fc", "",
         R"("")"},
        {"storage write",
         [&] {
             // The value is JSON text inside a JSON string, so its quotes are escaped in the body.
             // The empty string after the value leaves no field behind, while both permissions are
             // written out.
             Settle(client.WriteStorageObjectsAsync(s, {{"saves", "slot", R"({"coins":5})", "", 1, 1}}));
         },
         "PUT", "/v2/storage", "",
         R"({"objects":[{"collection":"saves","key":"slot","permission_read":1,"permission_write":1,"value":"{\"coins\":5}"}]})"},
        {"storage read",
         [&] {
             // Here the user id is given and the last field is empty, so the body has user_id and
             // no version.
             Settle(client.ReadStorageObjectsAsync(s, {{"saves", "slot", me, ""}}));
         },
         "POST", "/v2/storage", "",
         R"({"object_ids":[{"collection":"saves","key":"slot","user_id":")" + me + R"("}]})"},
        {"storage delete",
         [&] {
             // The reverse of the read row: the empty user id is left out and v1 is sent as the
             // version.
             Settle(client.DeleteStorageObjectsAsync(s, {{"saves", "slot", "", "v1"}}));
         },
         "PUT", "/v2/storage/delete", "",
         R"({"object_ids":[{"collection":"saves","key":"slot","version":"v1"}]})"},
        {"storage list", [&] { Settle(client.ListStorageObjectsAsync(s, "saves", me, 5, "c1")); }, "GET",
         "/v2/storage/saves", "user_id=" + me + "&limit=5&cursor=c1", ""},
        {"users",
         [&] {
             Settle(client.GetUsersAsync(s, {"a", "b"}));
         },
         "GET", "/v2/user", "ids=a&ids=b", ""},
        {"records",
         [&] {
             // The same owner is passed twice and must appear twice, so the client may not merge
             // duplicates. The zero is sent as expiry=0 because it is a real value, whereas the
             // empty cursor is left out of the query.
             Settle(client.ListLeaderboardRecordsAsync(s, "board", {me, me}, 0, 3, ""));
         },
         "GET", "/v2/leaderboard/board", "limit=3&owner_ids=" + me + "&owner_ids=" + me + "&expiry=0", ""},
        {"records around", [&] { Settle(client.ListLeaderboardRecordsAroundOwnerAsync(s, "board", me, 2)); },
         "GET", "/v2/leaderboard/board/owner/" + me, "limit=2", ""},
        {"account update",
         [&] {
             AccountUpdate update;
             update.displayName = "نیما";
             Settle(client.UpdateAccountAsync(s, update));
         },
         "PUT", "/v2/account", "", R"({"display_name":"نیما"})"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the logins and the earlier rows' requests, so that the count of one below speaks
        // of this row alone.
        fake.ClearRequests();
        row.call();
        // The condition is never true, so the pump cannot stop early on it. A second request sent
        // late by the same call would still be recorded and break the count.
        PumpUntil([] { return false; }, false);
        auto all = fake.Requests("http", "");
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].method, row.method);
        EXPECT_EQ(all[0].path, row.path);
        EXPECT_EQ(all[0].query, row.query);
        EXPECT_EQ(all[0].Header("Authorization"), "Bearer " + s.AuthToken());
        if (!row.body.empty()) {
            EXPECT_EQ(all[0].body, row.body);
        }
    }
}

TEST_F(ClientTest, RepliesAreReadAndTheRpcPayloadUnwrapped) {
    Session s = Login();
    EXPECT_TRUE(s.Created());
    EXPECT_FALSE(Login().Created());  // the same device again
    // The module returns its payload untouched, so the text must come back exactly as sent,
    // non-Latin letters included, with the string quoting of the transport removed.
    EXPECT_EQ(Run(client.RpcAsync(s, "echo", R"({"a":1,"t":"سلام"})")).payload, R"({"a":1,"t":"سلام"})");

    // Score and rank arrive as JSON strings, num_score as a number. The score is the largest
    // 64-bit value because a detour through double would round 9223372036854775807 up to
    // 9223372036854775808, so only an exact integer read passes.
    fake.SetRoute(
        "GET", "/v2/leaderboard/board", 200,
        R"({"records":[{"leaderboard_id":"board","owner_id":"u","score":"9223372036854775807","rank":"1",)"
        R"("num_score":1}],"next_cursor":"n"})");
    auto list = Run(client.ListLeaderboardRecordsAsync(s, "board"));
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0].score, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(list.records[0].rank, 1);
    EXPECT_EQ(list.nextCursor, "n");

    auto acks = Run(client.WriteStorageObjectsAsync(s, {{"saves", "slot", R"({"coins":5})", "", 1, 1}}));
    ASSERT_EQ(acks.size(), 1u);
    auto objects = Run(client.ReadStorageObjectsAsync(s, {{"saves", "slot", s.UserId(), ""}}));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(objects[0].value), (nlohmann::json{{"coins", 5}}));
    // The version acknowledged by the write and the one returned by the read have to agree.
    EXPECT_EQ(objects[0].version, acks[0].version);
    // An object that does not exist is no error: the reply has no list at all, and that reads as
    // an empty vector.
    EXPECT_TRUE(Run(client.ReadStorageObjectsAsync(s, {{"saves", "none", s.UserId(), ""}})).empty());  // "{}"

    Account account = Run(client.GetAccountAsync(s));
    EXPECT_EQ(account.user.id, s.UserId());
    EXPECT_EQ(account.deviceIds, std::vector<std::string>{"device-0001-abcdef"});

    Session refreshed = Run(client.SessionRefreshAsync(s));
    EXPECT_EQ(refreshed.UserId(), s.UserId());

    // Moves the fake's date a year ahead, so the date read from the health check can be told from
    // one taken from the local clock.
    fake.ShiftDate(std::chrono::hours(24 * 365));
    HealthCheck health = Run(client.HealthCheckAsync());
    EXPECT_EQ(health.status, 200);
    // The same shift applied to the local time gives the expected year. HTTP dates are in GMT, so
    // it is broken down as UTC; tm_year counts from 1900, and the spaces around the number make it
    // match as a whole word.
    const std::time_t shifted = std::time(nullptr) + 365 * 24 * 3600;
    std::tm utc{};
    gmtime_r(&shifted, &utc);
    EXPECT_NE(health.date.find(" " + std::to_string(1900 + utc.tm_year) + " "), std::string::npos)
        << health.date;
}

// Restore works from the token texts alone. The user, name, vars and expiry come from the first
// token, and the second supplies only the refresh expiry, 600 seconds later here, so mixing up the
// two would show.
TEST(SessionTest, RestoresClaimsAndExpiry) {
    const std::string token = MakeToken({{"uid", "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
                                         {"usn", "nima"},
                                         {"exp", 1900000000},
                                         {"vrs", {{"market", "bazaar"}}}});
    std::string error;
    auto s = Session::Restore(token, MakeToken({{"exp", 1900000600}}), &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->UserId(), "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(s->Username(), "nima");
    EXPECT_EQ(s->ExpireTime(), 1900000000);
    EXPECT_EQ(s->RefreshExpireTime(), 1900000600);
    EXPECT_EQ(s->Vars().at("market"), "bazaar");
    // The expiry second itself already counts as expired: 1899999999 is still valid and 1900000000
    // is not. The time_point overload has to agree with the one taking seconds.
    EXPECT_FALSE(s->IsExpired(1900000000 - 1));
    EXPECT_TRUE(s->IsExpired(1900000000));
    EXPECT_FALSE(s->IsExpired(std::chrono::system_clock::from_time_t(1900000000 - 1)));

    const std::string header = Base64Url(R"({"alg":"HS256"})");
    // Each row breaks one thing and names a piece of the expected error: a missing signature part,
    // a `*` outside the base64url alphabet, claims without exp, text that is not JSON, JSON that
    // is an array rather than an object, an expiry of 1e300 that no 64-bit integer can hold, and
    // an empty token.
    const std::pair<std::string, const char*> malformed[] = {
        {header + "." + Base64Url(R"({"exp":1})"), "three parts"},
        {header + ".e30*.sig", "base64url"},
        {header + "." + Base64Url(R"({"uid":"u"})") + ".sig", "expiry"},
        {header + "." + Base64Url("not json") + ".sig", "JSON"},
        {header + "." + Base64Url("[1]") + ".sig", "JSON"},
        {header + "." + Base64Url(R"({"exp":1e300})") + ".sig", "out of range"},
        {"", "three parts"},
    };
    // The reason is checked as well as the refusal, otherwise a row could pass by failing at an
    // earlier step than the one it is about.
    for (const auto& [bad, why] : malformed) {
        std::string e;
        EXPECT_FALSE(Session::Restore(bad, "", &e)) << bad;
        EXPECT_NE(e.find(why), std::string::npos) << bad << ": " << e;
    }
}

// The blocks share one fake and one session. /v2/account gets three different replies along the
// way, so each of those blocks sets its route before calling.
TEST_F(ClientTest, Errors) {
    Session s = Login();
    {
        // Two codes are kept apart: Status is the HTTP one, 401, while GrpcCode and Message come
        // from the JSON body, 16 and its text.
        fake.SetRoute("GET", "/v2/account", 401, R"({"code":16,"message":"Auth token invalid"})");
        auto task = client.GetAccountAsync(s);
        Finish(task, false);
        auto e = ErrorOf<ApiError>(task);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Status(), 401);
        EXPECT_EQ(e->GrpcCode(), 16);
        EXPECT_EQ(e->Message(), "Auth token invalid");
    }
    {
        // Fails a single login. The first call must surface the body's code and message in what(),
        // and the second call must get through and return the same user as before.
        fake.FailNextDeviceLogins(1);
        auto task = client.AuthenticateDeviceAsync("device-0001-abcdef");
        Finish(task, false);
        auto e = ErrorOf<ApiError>(task);
        ASSERT_TRUE(e);
        EXPECT_NE(std::string(e->what()).find("\"code\":13"), std::string::npos) << e->what();
        EXPECT_NE(std::string(e->what()).find("user account"), std::string::npos);
        EXPECT_TRUE(Run(client.AuthenticateDeviceAsync("device-0001-abcdef")).UserId() ==
                    s.UserId());  // only one
    }
    {
        auto task = client.AuthenticateDeviceAsync("short");
        Finish(task, false);
        auto e = ErrorOf<ApiError>(task);
        ASSERT_TRUE(e);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check: the status and its name come first and the JSON body follows.
        EXPECT_EQ(std::string(e->what()).rfind("HTTP 400 status=BadRequest {", 0), 0u) << e->what();
        EXPECT_EQ(e->GrpcCode(), 3);
    }
    {
        // An HTML body, as a proxy might send, has no code to read. The call still fails as an
        // ApiError with its HTTP status, and -1 stands for the absent code.
        fake.SetRoute("GET", "/v2/user", 502, "<html><body>Bad gateway</body></html>");
        auto task = client.GetUsersAsync(s, {"a"});
        Finish(task, false);
        auto e = ErrorOf<ApiError>(task);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Status(), 502);
        EXPECT_EQ(e->GrpcCode(), -1);
    }
    {
        // The reply is held back, so only the clock can end this call.
        fake.HoldRequests("POST", "/v2/rpc/echo");
        auto task = client.RpcAsync(s, "echo", "x");
        PumpUntil([] { return false; }, false);
        // The limit is ten seconds: at 9999 ms the call must still be waiting, and one more
        // millisecond ends it. The pump after the first step gives a timeout that fires too early
        // the chance to complete the task before the check.
        clock->Advance(std::chrono::milliseconds(9999));
        PumpUntil([] { return false; }, false);
        EXPECT_FALSE(task.IsCompleted());
        clock->Advance(std::chrono::milliseconds(1));
        Finish(task, false);
        auto e = ErrorOf<TimeoutError>(task);
        ASSERT_TRUE(e);
        EXPECT_NE(std::string(e->what()).find("timed out"), std::string::npos);
        fake.ReleaseHeld();  // the late answer changes nothing
        PumpUntil([] { return false; }, false);
        EXPECT_TRUE(task.IsFaulted());
    }
    {
        // With the reply held, cancellation is the only thing that can end the call, so a quick
        // answer cannot win the race.
        fake.HoldRequests("POST", "/v2/rpc/echo");
        CancellationTokenSource cancel;
        auto task = client.RpcAsync(s, "echo", "x", cancel.Token());
        cancel.Cancel();
        EXPECT_FALSE(task.IsCompleted());  // never inside the caller's Cancel
        Finish(task, false);
        EXPECT_TRUE(ErrorOf<CancelledError>(task));
        fake.ReleaseHeld();
    }
    {
        // The body is 4096 filler bytes plus 10 of JSON around them, 4106 against a limit of 1024.
        // It is valid JSON with status 200, so size is the only ground for failure, and it is
        // reported as a TransportError rather than a ReplyError.
        ClientOptions small = fake.MemoryOptions();
        small.maxReplyBytes = 1024;
        Client capped(small, fake.HttpTransport(), clock);
        fake.SetRoute("GET", "/v2/account", 200, "{\"pad\":\"" + std::string(4096, 'x') + "\"}");
        auto task = capped.GetAccountAsync(s);
        Finish(task, false);
        auto e = ErrorOf<TransportError>(task);
        ASSERT_TRUE(e);
        EXPECT_NE(std::string(e->what()).find("over the limit of 1024 bytes"), std::string::npos)
            << e->what();
    }
    {
        // A success status with an unreadable body is a ReplyError, unlike the 502 above, where
        // the status decides the type.
        fake.SetRoute("GET", "/v2/account", 200, "not json");
        auto task = client.GetAccountAsync(s);
        Finish(task, false);
        EXPECT_TRUE(ErrorOf<ReplyError>(task));
    }
}

// Everything the client hands its logger, filled in.
class RecordingLogger final : public ILogger {
public:
    void DebugFormat(std::string_view f, const std::vector<std::string>& a) override { Add(f, a); }
    void ErrorFormat(std::string_view f, const std::vector<std::string>& a) override { Add(f, a); }
    void InfoFormat(std::string_view f, const std::vector<std::string>& a) override { Add(f, a); }
    void WarnFormat(std::string_view f, const std::vector<std::string>& a) override { Add(f, a); }
    std::vector<std::string> lines;

private:
    // Keeps the format as it is and appends the arguments, so `Send: {0} {1}` with POST and a path
    // becomes `Send: {0} {1} | POST | /v2/rpc/missing`. The level is not recorded; tests tell
    // lines apart by their text.
    void Add(std::string_view f, const std::vector<std::string>& a) {
        std::string line(f);
        for (const auto& arg : a) line += " | " + arg;
        lines.push_back(line);
    }
};

// Gathers error texts and log lines from one client, its own login included, and searches them all
// for both tokens, the server key, its Basic form and the header name.
TEST_F(ClientTest, NoTokenOrServerKeyInLogLinesOrErrorTexts) {
    auto logger = std::make_shared<RecordingLogger>();
    Client logged(fake.MemoryOptions(), fake.HttpTransport(), clock, logger);
    auto login = logged.AuthenticateDeviceAsync("device-0009-abcdef");
    Finish(login, false);
    const Session s = login.Result();
    std::vector<std::string> texts;
    // Takes auto because the calls return tasks of different result types. Rethrowing the stored
    // exception is the way to reach its what(); a task that succeeded adds nothing.
    auto collect = [&](auto task) {
        Finish(task, false);
        if (task.IsFaulted()) {
            try {
                std::rethrow_exception(task.Exception());
            } catch (const std::exception& e) {
                texts.push_back(e.what());
            }
        }
    };
    collect(logged.RpcAsync(s, "missing", "x"));
    fake.SetRoute("GET", "/v2/account", 401, R"({"code":16,"message":"Auth token invalid"})");
    collect(logged.GetAccountAsync(s));
    fake.FailNextDeviceLogins(1);
    collect(logged.AuthenticateDeviceAsync("device-0009-abcdef"));
    collect(logged.SessionRefreshAsync(s));
    // Four calls were made and three must fail: the unknown RPC, the 401 and the failed login; the
    // refresh succeeds. Without this count the search below could pass on too few texts.
    EXPECT_EQ(texts.size(), 3u);
    // Proves that the logger really receives the request and reply lines, since a search through
    // an empty log would find nothing and pass.
    EXPECT_TRUE(std::find(logger->lines.begin(), logger->lines.end(),
                          "Send: {0} {1} | POST | /v2/rpc/missing") != logger->lines.end());
    EXPECT_TRUE(std::find(logger->lines.begin(), logger->lines.end(),
                          "Received: {0} {1} | 404 | /v2/rpc/missing") != logger->lines.end());
    texts.insert(texts.end(), logger->lines.begin(), logger->lines.end());
    // The encoded form has to be searched for separately, because the plain key does not appear as
    // a substring of its base64 text.
    const std::string basic = Base64(fake.ServerKey() + ":");
    for (const auto& text : texts) {
        // Finding an empty string succeeds at position 0, so a session with an empty token would
        // fail here instead of passing unnoticed.
        EXPECT_EQ(text.find(s.AuthToken()), std::string::npos) << text;
        EXPECT_EQ(text.find(s.RefreshToken()), std::string::npos) << text;
        EXPECT_EQ(text.find(fake.ServerKey()), std::string::npos) << text;
        EXPECT_EQ(text.find(basic), std::string::npos) << text;
        EXPECT_EQ(text.find("Authorization"), std::string::npos) << text;
    }
}

// A failed server function gives one warning per call with its id, the status and code and the
// server's message; a success or a cancelled call gives none. The client also remembers whether
// the server answered at all, which tells a refusal from an unreachable server.
TEST_F(ClientTest, FailedRpcsLogOneWarningEachAndTheContactIsKept) {
    auto logger = std::make_shared<RecordingLogger>();
    Client logged(fake.MemoryOptions(), fake.HttpTransport(), clock, logger);
    auto login = logged.AuthenticateDeviceAsync("device-0010-abcdef");
    Finish(login, false);
    const Session s = login.Result();
    EXPECT_EQ(logged.LastContact(), ServerContact::Answered);
    // Returns the lines that start with `RPC ` and then empties the whole log, so each row sees
    // only what its own call wrote.
    auto warnings = [&] {
        std::vector<std::string> out;
        for (const auto& l : logger->lines)
            if (l.rfind("RPC ", 0) == 0) out.push_back(l);
        logger->lines.clear();
        return out;
    };
    const std::string luaError = "attempt to index a non-table object(string) with key 'match'";
    fake.SetRoute("POST", "/v2/rpc/economy_publish_wallet", 500,
                  R"({"code":13,"error":{},"message":")" + luaError + R"("})");
    struct Row {
        const char* name;
        std::function<Task<RpcResult>()> call;
        std::vector<std::string> logged;
        ServerContact contact;
    };
    // Belongs to the last row only: once cancelled it stays cancelled, and a row sharing its token
    // afterwards could not run normally.
    CancellationTokenSource cancel;
    // The rows share one client, so their order matters: the row without an answer follows a
    // success, which makes its NoAnswer a change from Answered and not a value left over.
    const std::vector<Row> rows = {
        {"refused", [&] { return logged.RpcAsync(s, "economy_publish_wallet", "{}"); },
         {"RPC {0} failed: HTTP {1} code {2}: {3} | economy_publish_wallet | 500 | 13 | " + luaError},
         ServerContact::Answered},
        {"succeeded", [&] { return logged.RpcAsync(s, "echo", "x"); }, {}, ServerContact::Answered},
        {"no answer",
         [&] {
             // The pump lets the request reach the fake before the connection is dropped; dropping
             // first would leave nothing held to fail.
             fake.HoldRequests("POST", "/v2/rpc/echo");
             auto t = logged.RpcAsync(s, "echo", "x");
             PumpUntil([] { return false; }, false);
             fake.DropHeld();
             return t;
         },
         {"RPC {0} failed: {1} | echo | network error: Other: the connection was reset"}, ServerContact::NoAnswer},
        {"cancelled",
         [&] {
             fake.HoldRequests("POST", "/v2/rpc/echo");
             auto t = logged.RpcAsync(s, "echo", "x", cancel.Token());
             cancel.Cancel();
             return t;
         },
         {}, ServerContact::NoAnswer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto task = row.call();
        Finish(task, false);
        task.Exception();
        // Comparing whole lists catches a doubled warning as well as a missing one, and an empty
        // list demands silence.
        EXPECT_EQ(warnings(), row.logged);
        EXPECT_EQ(logged.LastContact(), row.contact);
    }
    // Lets go of the request that the cancelled row left held.
    fake.ReleaseHeld();
}

// No transport is passed, so the client makes a real connection attempt and the failure comes from
// the network layer.
TEST(ClientTransportTest, RefusedConnectionIsATransportError) {
    ClientOptions options;
    options.port = 1;  // nothing listens there
    Client client(options);
    auto task = client.HealthCheckAsync();
    Finish(task);
    auto e = ErrorOf<TransportError>(task);
    ASSERT_TRUE(e);
    EXPECT_NE(std::string(e->what()).find("network"), std::string::npos);
    EXPECT_EQ(e->Kind(), Net::HttpTransportError::CouldNotConnect);
}

// Counts what reaches the transport.
class CountingTransport final : public IHttpTransport {
public:
    // Answers 200 with an empty body, but through the main thread queue, so the task is still open
    // when Send returns. The posted copy of the completion source finishes the task handed out
    // here, which works because copies share one state.
    Task<Net::HttpResponse> Send(Net::HttpRequest) override {
        ++sent;
        TaskCompletionSource<Net::HttpResponse> done;
        Net::HttpResponse r;
        r.status = 200;
        MainThread::Post([done, r]() mutable { done.TrySetResult(r); });
        return done.GetTask();
    }
    int sent = 0;
};

TEST(ClientTransportTest, PlainHttpGoesOnlyToThisMachineUnlessAllowed) {
    struct Row {
        const char* scheme;
        const char* host;
        bool allow;
        bool sent;
    };
    // Plain http passes for loopback by name, IPv4 or IPv6, and upper case does not turn a remote
    // host into a local one. https may go anywhere. The allow flag opens http to other hosts but
    // does not admit another scheme: ftp is refused even to loopback.
    const Row rows[] = {
        {"http", "game.example.test", false, false},
        {"http", "GAME.example.test", false, false},
        {"http", "localhost", false, true},
        {"http", "127.0.0.1", false, true},
        {"http", "::1", false, true},
        {"https", "game.example.test", false, true},
        {"http", "game.example.test", true, true},
        {"ftp", "127.0.0.1", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.scheme) + "://" + row.host);
        auto transport = std::make_shared<CountingTransport>();
        ClientOptions options;
        options.scheme = row.scheme;
        options.host = row.host;
        options.allowInsecure = row.allow;
        Client client(options, transport, std::make_shared<ManualTimerClock>());
        auto task = client.HealthCheckAsync();
        // Holds for refused rows too: the refusal arrives with a later pump, not inside the call,
        // so callers meet one order of events.
        EXPECT_FALSE(task.IsCompleted());
        Finish(task, false);
        // The transport is new for each row, so the count starts at zero. A refused row must not
        // reach it at all, which a check of the error alone would not show.
        EXPECT_EQ(transport->sent, row.sent ? 1 : 0);
        if (!row.sent) {
            EXPECT_TRUE(ErrorOf<TransportError>(task));
        }
    }
}

}  // namespace
