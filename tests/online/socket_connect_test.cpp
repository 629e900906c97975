// The match socket's connect, create and join paths against the local server on loopback,
// running the scripted match: retries and their log lines, the "match3_create" request and its
// replies, the entry payment before every join, refused and failed joins.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/online/socket_fixture.h"
#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "core/logging/log_export.h"
#include "platform/nakama/transports.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "tokens.h"

namespace Quillmoor::Online::Testing {
namespace {

using Platform::Nakama::MatchmakerMatched;

// Each test makes a client through the fixture, starts an asynchronous call on it, and runs frames
// with Await until the task ends. The outcome is then read from several sides: the task's result,
// the record of raised errors and events, the captured log lines, and the requests and envelopes
// the server received. Server replies are steered by script RPCs, which have to be set before the
// call they shape. SocketConnectTest stays with the connection, SocketCreateTest follows create,
// payment and join in that order, and SocketJoinTest starts from a match that already exists on
// the server.
class SocketConnectTest : public SocketFixture {};

TEST_F(SocketConnectTest, ConnectsOnceAndKeepsTheConnectedSocket) {
    Client& c = MakeClient();
    auto first = c.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(first));
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connected"), 1u);
    // Kept so the second call can be shown to leave the same socket object in place, not merely
    // another connected one.
    auto* socket = c.Socket();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(Platform::SceneObject::Find(Client::SocketObjectName));

    // With a live socket the call succeeds without connecting again: the pointer, the server's
    // session count and the log count below all stay as they were.
    auto again = c.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(again));
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(c.Socket(), socket);
    EXPECT_TRUE(socket->IsConnected());
    // The server registers the session on its own thread, maybe after the client saw the open.
    for (int i = 0; i < 500 && server->Core().SessionsOf(session.UserId()).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above ends at the first session or after about five seconds (500 sleeps of 10 ms).
    // Zero here means the session was not registered in that time; two would mean the repeated
    // call had opened another connection.
    EXPECT_EQ(server->Core().SessionsOf(session.UserId()).size(), 1u);
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connected"), 1u);
}

TEST_F(SocketConnectTest, ARefusingServerGetsThreeAttemptsAndOneError) {
    // A token the server did not sign: every upgrade is refused.
    GlimmarkServer::TokenClaims claims;
    // The user is real and the expiry lies an hour ahead, so the signing key is what the server
    // has to object to.
    claims.userId = session.UserId();
    claims.username = "player";
    claims.expiresAt = server->Core().NowSeconds() + 3600;
    const std::string token = GlimmarkServer::SignToken(claims, "another-key");
    // Restoring works although the signature is wrong, so the refusal can only come from the
    // server during the upgrade.
    auto forged = Session::Restore(token, "");
    ASSERT_TRUE(forged);
    // The game clock runs a frame per pump step, also while a refused upgrade takes its wall
    // time, so the pauses are read between a failure's line and the next attempt's start.
    auto starts = std::make_shared<std::vector<double>>();
    // Shared ownership, because the log sink and the transport factory hold these lists beyond the
    // statement that installs them.
    auto failures = std::make_shared<std::vector<double>>();
    // This sink takes the place of the current one, so it must keep appending to logLines under
    // logMutex, or the log counts further down would find nothing.
    Platform::Diag::SetSink([this, failures](Platform::Diag::Level, std::string_view, std::string_view m) {
        std::lock_guard lock(logMutex);
        logLines.emplace_back(m);
        // The lines for attempts 1 and 2 contain this text and the closing "Socket connect failed"
        // line does not, so three attempts leave two entries.
        if (m.find("Socket connect attempt") != std::string_view::npos)
            failures->push_back(Platform::Time::realtimeSinceStartup());
    });
    Client::Options options;
    // The factory is called once per attempt, which makes the moment of its call the attempt's
    // start time.
    options.transport = [starts](const Platform::Nakama::SocketOptions& socket) {
        starts->push_back(Platform::Time::realtimeSinceStartup());
        Platform::Net::WebSocketOptions ws;
        // A custom factory replaces the default transport, so the client's message limit has to be
        // carried over by hand.
        ws.maxMessageBytes = socket.maxMessageBytes;
        return std::make_shared<Platform::Nakama::BeastWebSocketTransport>(ws);
    };
    Client& c = MakeClient(std::nullopt, options);
    const double started = Platform::Time::realtimeSinceStartup();
    auto connect = c.EnsureSocketConnectedAsync(api, *forged);
    ASSERT_TRUE(Await(connect));
    const double elapsed = Platform::Time::realtimeSinceStartup() - started;
    EXPECT_FALSE(connect.Result());
    ASSERT_EQ(starts->size(), 3u);
    ASSERT_EQ(failures->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Failure i is followed by start i + 1: the first pause runs from failures[0] to
        // starts[1], and starts[0] has no pause before it.
        const double pause = (*starts)[i + 1] - (*failures)[i];
        // The tiny allowance covers rounding when two clock readings are subtracted.
        EXPECT_GE(pause, 0.35 - 1e-9) << "pause " << i;
        // A pause can only end on a frame, so it may overrun 0.35 s a little; 0.1 s is the room
        // given for that.
        EXPECT_LT(pause, 0.35 + 0.1) << "pause " << i;
    }
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connect attempt 1/3 failed: "), 1u);
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connect attempt 2/3 failed: "), 1u);
    // The last attempt gets no numbered line. Its failure is reported by the general line counted
    // next, and that is also the one error raised.
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connect attempt 3/3"), 0u);
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connect failed: "), 1u);
    EXPECT_EQ(RecordOf().errors.size(), 1u);
    // Two pauses of 0.35 s make 0.7 s; whatever the refused upgrades themselves take comes on top,
    // so there is only a lower bound.
    EXPECT_GE(elapsed, 0.7);
    EXPECT_FALSE(c.Socket());
    EXPECT_FALSE(c.IsConnected());
    // The failure texts keep the token and any header out.
    const std::string log = LogText();
    EXPECT_EQ(log.find(token), std::string::npos) << log;
    EXPECT_EQ(log.find("Authorization"), std::string::npos) << log;
    EXPECT_EQ(log.find("token="), std::string::npos) << log;
}

TEST_F(SocketConnectTest, MissingClientOrSessionIsRefusedAtOnce) {
    Client& c = MakeClient();
    auto noSession = c.EnsureSocketConnectedAsync(api, std::nullopt);
    ASSERT_TRUE(Await(noSession));
    auto noClient = c.EnsureSocketConnectedAsync(nullptr, session);
    ASSERT_TRUE(Await(noClient));
    EXPECT_FALSE(noSession.Result());
    EXPECT_FALSE(noClient.Result());
    // Either missing argument gives the same text, and each call raises its own error, so two
    // calls leave two entries.
    EXPECT_EQ(RecordOf().errors,
              (std::vector<std::string>{"Nakama client or session is missing.", "Nakama client or session is missing."}));
}

TEST_F(SocketConnectTest, DisconnectDuringAConnectEndsItAndCleansUp) {
    Client& c = MakeClient();
    auto connect = c.EnsureSocketConnectedAsync(api, session);
    // Started while the connect is still pending, with no Await in between; waiting first would
    // only test the disconnect of a finished connection.
    auto disconnect = c.DisconnectAsync();
    ASSERT_TRUE(Await(connect));
    ASSERT_TRUE(Await(disconnect));
    // The interrupted connect completes with false instead of hanging or faulting, so a caller
    // waiting on it goes on.
    EXPECT_FALSE(connect.Result());
    EXPECT_FALSE(c.Socket());
    // The client ended the connection itself, so this counts neither as an error nor as a lost
    // connection.
    EXPECT_TRUE(RecordOf().errors.empty());
    EXPECT_TRUE(RecordOf().lost.empty());
    Step();  // the socket's scene object goes at the end of the frame
    EXPECT_FALSE(Platform::SceneObject::Find(Client::SocketObjectName));
    // The server drops the session on its own thread, so its list is polled and not read once.
    EXPECT_TRUE(Pump([&] { return server->Core().SessionsOf(session.UserId()).empty(); }));
}

// Every failure path's log lines, as the game's log exports them, hold no token and no header.
TEST_F(SocketConnectTest, FailureTextsKeepSecretsOutOfTheExport) {
    // The buffer is shared by the whole process; lines left by earlier tests could otherwise
    // satisfy or spoil the searches in the export.
    Tolme::Logging::LogBuffer::Clear();
    Tolme::Logging::GameLog::InstallEngineDiagnostics();
    GlimmarkServer::TokenClaims claims;
    claims.userId = session.UserId();
    claims.expiresAt = server->Core().NowSeconds() + 3600;
    const std::string forgedToken = GlimmarkServer::SignToken(claims, "another-key");
    auto forged = Session::Restore(forgedToken, "");
    ASSERT_TRUE(forged);
    // The forged session gets a client of its own, so the failures after it start from a client
    // that has not been refused.
    Client& refused = MakeClient();
    auto connect = refused.EnsureSocketConnectedAsync(api, *forged);
    ASSERT_TRUE(Await(connect));
    Client& c = MakeClient();
    // Two ways for a create to fail after a good connect: a reply that is not JSON, and a match
    // that is made but refuses the join.
    for (const char* script : {R"({"reply":"<html>oops</html>"})", R"({"refuseJoin":"full"})"}) {
        Rpc("test_create_script", Json::parse(script));
        auto created = c.ConnectAndCreateMatchAsync(api, session);
        ASSERT_TRUE(Await(created));
        EXPECT_FALSE(created.Result());
    }
    // The empty script takes the join refusal back, so the next create gets through to the
    // payment, which is then the step that fails.
    Rpc("test_create_script", Json::object());
    Rpc("test_pay_script", Json{{"reply", "not json"}});
    auto unpaid = c.ConnectAndCreateMatchAsync(api, session);
    ASSERT_TRUE(Await(unpaid));
    EXPECT_FALSE(unpaid.Result());
    const std::string exported = Tolme::Logging::LogExport::ExportLogs();
    // The three failure lines are looked for first. Without them an empty export would pass the
    // search for secrets below.
    EXPECT_NE(exported.find("[OnlineMatch3] Socket connect failed: "), std::string::npos) << exported;
    EXPECT_NE(exported.find("[OnlineMatch3] Create match failed: "), std::string::npos) << exported;
    EXPECT_NE(exported.find("[OnlineMatch3] Entry fee RPC failed: "), std::string::npos) << exported;
    // Both tokens are searched for by value, and the other three strings catch a header or a query
    // parameter whatever value it carries.
    for (const std::string& secret : {forgedToken, session.AuthToken(), std::string("Authorization"),
                                      std::string("Bearer"), std::string("token=")})
        EXPECT_EQ(exported.find(secret), std::string::npos) << secret;
    // Takes the diagnostics sink down again, so later output no longer goes where this test
    // directed it.
    Platform::Diag::SetSink(nullptr);
}

class SocketCreateTest : public SocketFixture {};

TEST_F(SocketCreateTest, CreatePaysThenJoinsAndKeepsTheJoinBroadcast) {
    // These arena values should come back unchanged in the client's Last... fields and, for level
    // and number, in the join line of the log.
    Rpc("test_create_script",
        Json{{"arena", {{"levelId", "Match3Level_0001"}, {"arenaId", "arena_7"}, {"arenaDisplayNumber", 7},
                        {"arenaDisplayName", "Seventh"}}}});
    Client& c = Joined();
    ASSERT_FALSE(c.MatchId().empty());
    EXPECT_EQ(c.AcceptedMatchId(), c.MatchId());
    // The payload travels as a JSON string that itself holds JSON, hence the string wrapped in
    // Json and dumped. The comparison is on text, so member order counts too.
    EXPECT_EQ(RpcBodies("match3_create"),
              std::vector<std::string>{Json(std::string(R"({"playerCount":2,"fillBots":false,"targetScore":1500})")).dump()});
    // Paid for this match before the join reached the server.
    const auto paid = RpcBodies("online_match3_pay_entry");
    ASSERT_EQ(paid.size(), 1u);
    // The inner parse unwraps the JSON string, the outer one reads the object inside it.
    const Json payment = Json::parse(Json::parse(paid[0]).get<std::string>());
    // Built from match, user and purpose: match "m" and user "u" give "m:u:entry". Paying again
    // for the same match and user therefore yields the same id.
    EXPECT_EQ(payment["settlementId"], c.MatchId() + ":" + session.UserId() + ":entry");
    EXPECT_EQ(payment["matchId"], c.MatchId());
    EXPECT_EQ(Envelopes("match_join").size(), 1u);
    // What the handler broadcast on join came before the join reply, and still arrived.
    ASSERT_TRUE(Pump([&] { return !RecordOf().events.empty(); }));
    EXPECT_EQ(RecordOf().events[0]["type"], "player_joined");
    EXPECT_EQ(c.LastCreatedLevelId, "Match3Level_0001");
    EXPECT_EQ(c.LastArenaId, "arena_7");
    EXPECT_EQ(c.LastArenaDisplayNumber, 7);
    EXPECT_EQ(c.LastArenaDisplayName, "Seventh");
    EXPECT_EQ(Logged("[OnlineMatch3] Joined match " + c.MatchId() + " level=Match3Level_0001 arena=7"), 1u);
}

TEST_F(SocketCreateTest, TargetScoreBelowOneGoesAsNull) {
    Client::Options options;
    options.levelConfig = [] {
        OnlineMatch3LevelConfig config;
        // Zero is the highest whole number below one, so it sits right at the edge of the rule.
        config.targetScore = 0;
        return std::optional<OnlineMatch3LevelConfig>(config);
    };
    Client& c = MakeClient(std::nullopt, options);
    auto created = c.CreateMatchWithBotsAsync(api, session, 3, true);
    ASSERT_TRUE(Await(created));
    EXPECT_TRUE(created.Result());
    // The member is sent with an explicit null, not left out, while player count and bots come
    // straight from the call's arguments.
    EXPECT_EQ(RpcBodies("match3_create"),
              std::vector<std::string>{Json(std::string(R"({"playerCount":3,"fillBots":true,"targetScore":null})")).dump()});
}

// Replies of "match3_create" that refuse or cannot be used: what is raised, and the arena kept.
TEST_F(SocketCreateTest, RepliesThatDoNotMakeAMatch) {
    // The reply is sent to the client verbatim. Since the arena number is preset to 3, a 3 in the
    // table means "left alone" and a 7 means "taken from the reply", there from the string "7".
    // Level and number are kept even when the missing match id fails the create.
    struct Row {
        const char* name;
        std::string reply;
        std::string raised;
        std::int32_t arenaNumber;
        std::string levelId;
    } rows[] = {
        {"error alone", R"({"error":"no_arena"})", "no_arena", 3, ""},
        {"error and message", R"({"error":"no_arena","message":"هیچ میدانی باز نیست"})", "هیچ میدانی باز نیست", 3, ""},
        {"error and null message", R"({"error":"no_arena","message":null})", "no_arena", 3, ""},
        {"no match id", R"({"levelId":"L2","arenaId":"a2","arenaDisplayNumber":"7","arenaDisplayName":"N"})",
         "Failed to create match: empty matchId", 7, "L2"},
        {"null number keeps it", R"({"levelId":"L3","arenaDisplayNumber":null})", "Failed to create match: empty matchId",
         3, "L3"},
        {"number that is no number", R"({"arenaDisplayNumber":"seven"})", "Failed to create match: empty matchId", 3, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Client& c = MakeClient();
        // The newest client's record is the last one; every row makes a new client, so errors of
        // earlier rows do not mix in.
        ClientRecord& r = *records.back();
        c.LastArenaDisplayNumber = 3;
        Rpc("test_create_script", Json{{"reply", row.reply}});
        auto created = c.CreateMatchWithBotsAsync(api, session, 2, false);
        ASSERT_TRUE(Await(created));
        EXPECT_FALSE(created.Result());
        // Comparing the whole list also shows that a failure is raised once.
        EXPECT_EQ(r.errors, std::vector<std::string>{row.raised});
        EXPECT_EQ(c.LastArenaDisplayNumber, row.arenaNumber);
        EXPECT_EQ(c.LastCreatedLevelId, row.levelId);
        EXPECT_TRUE(c.MatchId().empty());
    }
    // Checked after the loop for all six rows together: none of them got as far as paying or
    // joining.
    EXPECT_TRUE(Envelopes("match_join").empty());
    EXPECT_TRUE(RpcBodies("online_match3_pay_entry").empty());
}

TEST_F(SocketCreateTest, AReplyThatIsNotJsonFailsTheCreate) {
    Rpc("test_create_script", Json{{"reply", "<html>oops</html>"}});
    Client& c = MakeClient();
    auto created = c.CreateMatchWithBotsAsync(api, session, 2, false);
    ASSERT_TRUE(Await(created));
    EXPECT_FALSE(created.Result());
    // Only the number of errors is checked, because the text comes from the failed parse.
    EXPECT_EQ(RecordOf().errors.size(), 1u);
    EXPECT_EQ(Logged("[OnlineMatch3] Create match failed: "), 1u);
    EXPECT_EQ(LogText().find(session.AuthToken()), std::string::npos);
}

TEST_F(SocketCreateTest, ASocketClosedDuringTheCallEndsTheCreateQuietly) {
    Client& c = MakeClient();
    auto connect = c.EnsureSocketConnectedAsync(api, session);
    // Connecting first gives the handler below a socket to close while the create call is still
    // waiting for its reply.
    ASSERT_TRUE(Await(connect) && connect.Result());
    auto* core = &server->Core();
    const std::string user = session.UserId();
    // The reply waits until the client has seen the close, however busy the machine is.
    auto closeSeen = std::make_shared<std::atomic<bool>>(false);
    // Set while the test runs frames and read by the server's handler, so the flag is atomic.
    auto seen = c.ConnectionLost.Subscribe([closeSeen](const std::string&) { *closeSeen = true; });
    server->SetRpc("match3_create", [core, user, closeSeen](const GlimmarkServer::RpcContext&, const std::string&) {
        core->CloseSocketsOf(user);
        // The ten-second cap lets the handler return even if the close goes unnoticed, so a
        // failing test ends instead of hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*closeSeen && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The reply names a match, so a client that ignored the close would go on to pay; the
        // empty payment list below shows that it stops.
        return std::string(R"({"matchId":"00000000-0000-4000-8000-000000000001.glimmark"})");
    });
    auto created = c.CreateMatchWithBotsAsync(api, session, 2, false);
    ASSERT_TRUE(Await(created));
    EXPECT_FALSE(created.Result());
    EXPECT_TRUE(RecordOf().errors.empty());
    // The close is reported once as a lost connection, and the abandoned create adds no error of
    // its own.
    EXPECT_EQ(RecordOf().lost.size(), 1u);
    EXPECT_TRUE(RpcBodies("online_match3_pay_entry").empty());
}

TEST_F(SocketCreateTest, ARefusedPaymentStopsTheJoin) {
    Rpc("test_pay_script", Json{{"reply", R"({"success":false,"error":"سکه کافی نیست."})"}});
    Client& c = MakeClient();
    auto created = c.ConnectAndCreateMatchAsync(api, session);
    ASSERT_TRUE(Await(created));
    EXPECT_FALSE(created.Result());
    // The server's own message is passed on unchanged, without a prefix.
    EXPECT_EQ(RecordOf().errors, std::vector<std::string>{"سکه کافی نیست."});
    // One request: a refused payment is not tried again.
    EXPECT_EQ(RpcBodies("online_match3_pay_entry").size(), 1u);
    EXPECT_TRUE(Envelopes("match_join").empty());
    EXPECT_TRUE(c.MatchId().empty());
}

TEST_F(SocketCreateTest, AJoinTheHandlerRefusesFailsWithItsReason) {
    Rpc("test_create_script", Json{{"refuseJoin", "arena is full"}});
    Client& c = MakeClient();
    auto created = c.ConnectAndCreateMatchAsync(api, session);
    ASSERT_TRUE(Await(created));
    EXPECT_FALSE(created.Result());
    // The payment script is untouched here, so the create gets as far as the join and the
    // handler's reason becomes the error text.
    EXPECT_EQ(RecordOf().errors, std::vector<std::string>{"arena is full"});
    EXPECT_TRUE(c.MatchId().empty());
    EXPECT_EQ(LogText().find(session.AuthToken()), std::string::npos);
}

class SocketJoinTest : public SocketFixture {
protected:
    // Goes straight to the server's RPC, so the match exists without any client having seen its
    // create reply. A reply without "matchId" gives an empty string.
    std::string CreateMatch() {
        return Json::parse(Rpc("match3_create", Json::object())).value("matchId", "");
    }
};

TEST_F(SocketJoinTest, JoinByIdPaysAndTakesTheArenaFromTheLabel) {
    Rpc("test_create_script", Json{{"arena", {{"levelId", "Lx"}, {"arenaDisplayNumber", 4}}}});
    const std::string matchId = CreateMatch();
    ASSERT_FALSE(matchId.empty());
    Client& c = MakeClient();
    // This client has not created anything, so the level and arena number checked below can only
    // come with the joined match.
    auto join = c.JoinMatchAsync(api, session, matchId);
    ASSERT_TRUE(Await(join));
    ASSERT_TRUE(join.IsCompletedSuccessfully());
    EXPECT_EQ(c.MatchId(), matchId);
    EXPECT_EQ(c.LastCreatedLevelId, "Lx");
    EXPECT_EQ(c.LastArenaDisplayNumber, 4);
    EXPECT_EQ(RpcBodies("online_match3_pay_entry").size(), 1u);
    EXPECT_EQ(Logged("[OnlineMatch3] Joined match " + matchId), 1u);
}

TEST_F(SocketJoinTest, JoinFailuresReachTheCaller) {
    Rpc("test_create_script", Json{{"refuseJoin", "not now"}});
    // A match keeps the script it was created under: this one goes on refusing after the script is
    // emptied for the next.
    const std::string refusing = CreateMatch();
    Rpc("test_create_script", Json::object());
    const std::string ended = CreateMatch();
    Script(ended, Json{{"end", true}});
    // The end takes effect on the server's side; joining earlier could still find the match alive.
    ASSERT_TRUE(Pump([&] { return !MatchLive(ended); }));
    struct Row {
        std::string matchId, message;
    } rows[] = {{refusing, "not now"}, {ended, "Match not found"}, {"not-a-match-id", "Invalid match ID"}};
    Client& c = MakeClient();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.matchId);
        auto join = c.JoinMatchAsync(api, session, row.matchId);
        ASSERT_TRUE(Await(join));
        // A join by id faults its task with the reason, where a failed create returns false and
        // raises an error. That is why the error list is still empty after the loop.
        ASSERT_TRUE(join.IsFaulted());
        try {
            // The task holds an exception pointer; rethrowing is how its type is recovered.
            // Anything but a SocketError is reported as a failure with its text.
            std::rethrow_exception(join.Exception());
        } catch (const Platform::Nakama::SocketError& e) {
            EXPECT_EQ(e.Message(), row.message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(c.MatchId().empty());
    }
    EXPECT_TRUE(RecordOf().errors.empty());
}

TEST_F(SocketJoinTest, MatchmakerResults) {
    const std::string matchId = CreateMatch();
    Client& c = MakeClient();
    // No match id: refused before anything is paid.
    MatchmakerMatched tokenOnly;
    // A token without a match id does not count as a usable result here.
    tokenOnly.token = "relayed-token";
    auto bad = c.JoinMatchmakerResultAsync(tokenOnly, api, session);
    ASSERT_TRUE(Await(bad));
    EXPECT_FALSE(bad.Result());
    auto none = c.JoinMatchmakerResultAsync(std::nullopt, api, session);
    ASSERT_TRUE(Await(none));
    EXPECT_FALSE(none.Result());
    const std::string invite = "دعوت معتبر نیست یا ساخت مسابقه ناموفق بود؛ دوباره دعوت بفرستید.";
    // A result without a match id and no result at all give the same message, one for each call.
    EXPECT_EQ(RecordOf().errors, (std::vector<std::string>{invite, invite}));
    EXPECT_TRUE(RpcBodies("online_match3_pay_entry").empty());

    MatchmakerMatched matched;
    matched.matchId = matchId;
    auto join = c.JoinMatchmakerResultAsync(matched, api, session);
    ASSERT_TRUE(Await(join));
    EXPECT_TRUE(join.Result());
    EXPECT_EQ(c.MatchId(), matchId);
    const auto paid = RpcBodies("online_match3_pay_entry");
    // Three calls, one payment: only the result that names a match is charged.
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(Json::parse(Json::parse(paid[0]).get<std::string>())["settlementId"],
              matchId + ":" + session.UserId() + ":entry");
    EXPECT_EQ(Logged("[OnlineMatch3] Joined matchmaker match " + matchId), 1u);
}

TEST_F(SocketJoinTest, ResumeInfoIsTheServersAnswer) {
    Rpc("test_resume_script", Json{{"reply", R"({"matchId":"m-1","result":{"type":"state_sync"}})"}});
    Client& c = MakeClient();
    auto info = c.GetResumeInfoAsync(api, session);
    ASSERT_TRUE(Await(info));
    ASSERT_TRUE(info.IsCompletedSuccessfully());
    // The reply is handed on as parsed JSON, nested members included, without a socket being
    // connected first.
    EXPECT_EQ(info.Result()["matchId"], "m-1");
    EXPECT_EQ(info.Result()["result"]["type"], "state_sync");
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
