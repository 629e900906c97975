// Authoritative matches through the socket's callbacks: join order, errors, sessions, data,
// frame sizes, handler failures and registrations made by match states.
#include "match_support.h"

namespace GlimmarkServerTest {
namespace {

using namespace std::chrono_literals;

// The kinds of what a socket got, in order: "data:<op>", "match", "event", "error:<code>".
std::vector<std::string> Kinds(const std::vector<Json>& sent) {
    std::vector<std::string> out;
    for (const Json& j : sent) {
        // A missing op_code counts as "0", because the server leaves the member out when the code
        // is zero.
        if (j.contains("match_data")) out.push_back("data:" + j["match_data"].value("op_code", std::string("0")));
        else if (j.contains("match")) out.push_back("match");
        else if (j.contains("match_presence_event")) out.push_back("event");
        else if (j.contains("error")) out.push_back("error:" + std::to_string(j["error"].value("code", 0)));
        else out.push_back(j.dump());
    }
    return out;
}

// Follows two sockets through their joins and one repeated join, checking both what each receives
// and in which order.
TEST(Match, JoinBroadcastsBeforeTheReplyThenTellsEveryMember) {
    MatchFixture f;
    std::string id = f.Create();
    Socket a = f.Connect(1), b = f.Connect(2);
    a.Send(JoinFrame("1", id));
    std::vector<Json> first = a.Take();
    // An assertion rather than an expectation, since the lines below index all three envelopes.
    ASSERT_EQ(Kinds(first), (std::vector<std::string>{"data:100", "match", "event"}));
    // The broadcast comes from the handler and not from a member, so it names no sender.
    EXPECT_FALSE(first[0]["match_data"].contains("presence"));
    EXPECT_EQ(first[0]["match_data"]["reliable"], true);
    // Comparing the whole envelope also shows that the first member's reply carries neither size
    // nor presences, as nobody was there before.
    EXPECT_EQ(first[1], (Json{{"cid", "1"},
                              {"match", {{"match_id", id}, {"authoritative", true}, {"label", "probe-label"}, {"self", a.Presence("player1")}}}}));
    EXPECT_EQ(first[2], (Json{{"match_presence_event", {{"match_id", id}, {"joins", {a.Presence("player1")}}}}}));

    b.Send(JoinFrame("2", id));
    std::vector<Json> second = b.Take();
    ASSERT_EQ(Kinds(second), (std::vector<std::string>{"data:100", "match", "event"}));
    // The handler's broadcast carries JSON text, and its count already includes the socket that is
    // joining.
    EXPECT_EQ(Json::parse(*Base64Decode(second[0]["match_data"]["data"].get<std::string>()))["joined"], 2);
    // On a first join, size and presences cover the members already there. The joiner appears only
    // as self, so b sees 1 although the match now holds two.
    EXPECT_EQ(second[1]["match"]["size"], 1);
    EXPECT_EQ(second[1]["match"]["presences"], Json::array({a.Presence("player1")}));
    // The earlier member gets the broadcast and the event, but no "match" envelope, which goes
    // only to the socket that asked.
    EXPECT_EQ(Kinds(a.Take()), (std::vector<std::string>{"data:100", "event"}));

    // A re-join of a member lists everyone and runs no callback.
    a.Send(JoinFrame("3", id));
    std::vector<Json> again = a.Take();
    ASSERT_EQ(Kinds(again), std::vector<std::string>{"match"});
    // Here the count includes the sender itself, 2 instead of the 1 that b was told on its first
    // join.
    EXPECT_EQ(again[0]["match"]["size"], 2);
    EXPECT_TRUE(b.Take().empty());
    ASSERT_EQ(f.core().LiveMatches().size(), 1u);
    // The repeated join added no second presence for the same session.
    EXPECT_EQ(f.core().LiveMatches()[0].presences.size(), 2u);
}

TEST(Match, ErrorEnvelopes) {
    MatchFixture f;
    std::string id = f.Create();
    // Cuts the id at the dot, which gives the rows below a UUID with no node part.
    std::string uuid = id.substr(0, id.find('.'));
    Socket a = f.Connect(1);
    // The rows run in order on one socket, and none of them makes it a member: the first join is
    // refused by the handler. The leave with cid 9 therefore comes from a non-member and still
    // gets a plain acknowledgement. The error for bad match data, in the row with cid 10, comes
    // back without its cid.
    struct Row {
        Json frame;
        Json reply;
    } rows[] = {
        {JoinFrame("1", id, {{"reject", "yes"}}), {{"cid", "1"}, {"error", {{"code", 5}, {"message", "rejected by probe"}}}}},
        {JoinFrame("2", uuid + "."), {{"cid", "2"}, {"error", {{"code", 4}, {"message", "Match not found"}}}}},
        {JoinFrame("3", "6c0e9a4e-3b1f-4c1e-9a55-0d3c8f1e2a77.glimmark"), {{"cid", "3"}, {"error", {{"code", 4}, {"message", "Match not found"}}}}},
        {JoinFrame("4", uuid), {{"cid", "4"}, {"error", {{"code", 3}, {"message", "Invalid match ID"}}}}},
        {JoinFrame("5", "garbage.glimmark"), {{"cid", "5"}, {"error", {{"code", 3}, {"message", "Invalid match ID"}}}}},
        {{{"cid", "6"}, {"match_join", Json::object()}}, {{"cid", "6"}, {"error", {{"code", 3}, {"message", "No match ID or token found"}}}}},
        {{{"cid", "7"}, {"match_join", {{"token", "abc"}}}}, {{"cid", "7"}, {"error", {{"code", 3}, {"message", "Invalid match token"}}}}},
        {{{"cid", "8"}, {"match_leave", {{"match_id", "nope"}}}}, {{"cid", "8"}, {"error", {{"code", 3}, {"message", "Invalid match ID"}}}}},
        {{{"cid", "9"}, {"match_leave", {{"match_id", id}}}}, {{"cid", "9"}}},
        {{{"cid", "10"}, {"match_data_send", {{"match_id", "nope"}, {"op_code", 1}}}}, {{"error", {{"code", 3}, {"message", "Invalid match ID"}}}}},
        {{{"cid", "11"}, {"match_create", Json::object()}}, {{"cid", "11"}, {"error", {{"code", 1}, {"message", "Unrecognized message."}}}}},
    };
    for (const Row& row : rows) {
        a.Send(row.frame);
        std::vector<Json> got = a.Take();
        // Exactly one envelope for each frame, so a reply followed by a stray error would fail
        // too.
        ASSERT_EQ(got.size(), 1u) << row.frame.dump();
        EXPECT_EQ(got[0], row.reply) << row.frame.dump();
    }
    // Data is never answered, cid or not; unreadable data closes the socket.
    a.Send(JoinFrame("12", id));
    a.Take();
    // The clock does not move here, so the handler's echo cannot be mistaken for an answer.
    a.Send(Json{{"cid", "13"}, {"match_data_send", {{"match_id", id}, {"op_code", 3}}}});
    EXPECT_TRUE(a.Take().empty());
    EXPECT_TRUE(a.sink->closes.empty());
    for (Json bad : {Json{{"match_id", id}, {"data", "!!not base64!!"}}, Json{{"match_id", id}, {"op_code", "x"}},
                     Json{{"match_id", id}, {"op_code", 1.5}}, Json{{"match_id", 7}}, Json{{"match_id", id}, {"reliable", "yes"}}}) {
        // Each bad frame ends its session, so every case needs a socket of its own.
        Socket c = f.Connect(2);
        c.Send(Json{{"match_data_send", bad}});
        EXPECT_EQ(c.sink->closes, std::vector<int>{0}) << bad.dump();
        c.connection->OnClosed();
    }
}

// Sends the same op code from a member and from a non-member before each tick, and expects only
// the member's data to come back.
TEST(Match, DataReachesTheHandlerAtItsTickAndComesBackAsTheHandlerSendsIt) {
    MatchFixture f;
    std::string id = f.Create();
    // The third socket never joins. It shows that sending data to a match requires a presence in
    // it.
    Socket a = f.Connect(1), b = f.Connect(2), outsider = f.Connect(3);
    a.Send(JoinFrame("1", id));
    b.Send(JoinFrame("2", id));
    a.Take();
    b.Take();
    // The echo holds only what differs by row; match_id and presence are filled in before
    // comparing. In the last row 9223372036854775807 has no exact double and rounds up to 2^63,
    // one past the signed 64-bit range, so it is expected back as the minimum value.
    struct Row {
        Json opCode;
        std::string data;
        Json echo;  // the match_data members besides match_id and presence
    } rows[] = {
        {1, "hello", {{"op_code", "1"}, {"data", Base64Encode("hello")}, {"reliable", true}}},
        {"3", "", {{"op_code", "3"}, {"reliable", true}}},
        {0, "", {{"reliable", true}}},
        {-5, "x", {{"op_code", "-5"}, {"data", Base64Encode("x")}, {"reliable", true}}},
        // Op codes pass through Lua numbers in the handler.
        {"9223372036854775807", "", {{"op_code", "-9223372036854775808"}, {"reliable", true}}},
    };
    for (const Row& row : rows) {
        // Sent first and with the same op code, so if it were accepted each member would get two
        // envelopes and the size check below would fail.
        outsider.Send(DataFrame(id, row.opCode, "from outside"));
        a.Send(DataFrame(id, row.opCode, row.data));
        EXPECT_TRUE(a.Take().empty());  // not before the tick
        f.Advance(500ms);
        Json expected = row.echo;
        expected["match_id"] = id;
        expected["presence"] = a.Presence("player1");
        // The sender receives the echo just as the other member does.
        for (Socket* s : {&a, &b}) {
            std::vector<Json> got = s->Take();
            ASSERT_EQ(got.size(), 1u) << row.opCode.dump();
            EXPECT_EQ(got[0], Json({{"match_data", expected}})) << row.opCode.dump();
        }
    }
    EXPECT_TRUE(outsider.Take().empty());
}

// Puts two sessions of one user and one of another into a match, then removes them by a closed
// connection, by a leave message and by the test API.
TEST(Match, SessionsAreSeparatePresencesAndAClosedOneLeavesAlone) {
    MatchFixture f;
    std::string id = f.Create();
    Socket first = f.Connect(1), second = f.Connect(1), other = f.Connect(2);
    first.Send(JoinFrame("1", id));
    second.Send(JoinFrame("2", id));
    other.Send(JoinFrame("3", id));
    std::vector<Json> joined = second.Take();
    ASSERT_EQ(Kinds(joined)[1], "match");
    // The second session of player1 is shown the first as another member, because presences are
    // told apart by session and not by user.
    EXPECT_EQ(joined[1]["match"]["presences"], Json::array({first.Presence("player1")}));
    // Emptying the records lets the next checks compare against the leave event alone.
    first.Take();
    second.Take();
    other.Take();

    first.connection->OnClosed();
    Json leave{{"match_presence_event", {{"match_id", id}, {"leaves", {first.Presence("player1")}}}}};
    // The user's other session stays in the match and is told about the leave like anyone else.
    EXPECT_EQ(second.Take(), std::vector<Json>{leave});
    EXPECT_EQ(other.Take(), std::vector<Json>{leave});

    // A leave tells the others, not the leaver; the test API drops a user's every socket.
    other.Send(Json{{"cid", "4"}, {"match_leave", {{"match_id", id}}}});
    // The leaver gets only the acknowledgement and no presence event about itself.
    EXPECT_EQ(other.Take(), (std::vector<Json>{Json{{"cid", "4"}}}));
    EXPECT_EQ(Kinds(second.Take()), std::vector<std::string>{"event"});
    // The socket joins again so that a member is left to see the next departure.
    other.Send(JoinFrame("5", id));
    other.Take();
    second.Take();
    f.core().CloseSocketsOf(second.userId);
    EXPECT_EQ(second.sink->closes, std::vector<int>{0});
    std::vector<Json> gone = other.Take();
    ASSERT_EQ(gone.size(), 1u);
    // Both sessions of player1 share a user id, so only the session id shows which one left.
    EXPECT_EQ(gone[0]["match_presence_event"]["leaves"][0]["session_id"], second.SessionId());
}

// Lets a match run out of ticks while a socket is still in it, then sends that socket's late
// messages.
TEST(Match, AnEndedMatchTellsNobodyAndIsGone) {
    MatchFixture f;
    // With three ticks the match is still listed at 1500 ms and is gone by 2500 ms.
    std::string id = f.Create(3);
    Socket a = f.Connect(1);
    a.Send(JoinFrame("1", id));
    a.Take();
    f.Advance(1500ms);
    ASSERT_EQ(f.core().LiveMatches().size(), 1u);
    f.Advance(1000ms);
    EXPECT_TRUE(f.core().LiveMatches().empty());
    // The member gets neither a leave event nor a broadcast when the match ends.
    EXPECT_TRUE(a.Take().empty());
    EXPECT_EQ(f.core().CallRpc("probe_match_get", {}, Json{{"match_id", id}}.dump()).payload, "null");
    a.Send(DataFrame(id, 1, "late"));
    a.Send(Json{{"cid", "2"}, {"match_leave", {{"match_id", id}}}});
    a.Send(JoinFrame("3", id));
    std::vector<Json> expected{Json{{"cid", "2"}}, Json{{"cid", "3"}, {"error", {{"code", 4}, {"message", "Match not found"}}}}};
    // Three frames give two replies: late data is dropped without an answer, a leave is
    // acknowledged as usual, and only the join reports the missing match.
    EXPECT_EQ(a.Take(), expected);
}

TEST(Match, FramesUpToTheLimitPassAndBroadcastsAreNotHeldToIt) {
    // The match runs one tick a second and answers any input with a broadcast of 20000 bytes.
    MatchFixture f(ModuleFiles{{"big_match.lua", R"(
local M = {}
function M.match_init(c, p) return {}, 1, "" end
function M.match_join_attempt(c, d, t, s, p, m) return s, true end
function M.match_join(c, d, t, s, p) return s end
function M.match_leave(c, d, t, s, p) return s end
function M.match_loop(c, d, t, s, m)
  if #m > 0 then d.broadcast_message(2, string.rep("z", 20000)) end
  return s
end
function M.match_terminate(c, d, t, s, g) return s end
function M.match_signal(c, d, t, s, data) return s, data end
return M
)"}});
    RpcOutcome none = f.core().CallRpc("probe_create_match", {}, "{}");
    ASSERT_FALSE(none.failure);
    std::string id = f.core().Matches().CreateMatch("big_match", Json::object());
    Socket a = f.Connect(1);
    a.Send(JoinFrame("1", id));
    a.Take();
    // Builds a valid frame of exactly the given length. The padding is cut to a multiple of 4 to
    // stay valid base64, and the missing bytes, three at most, become spaces before the closing
    // braces, where JSON allows them. The length must exceed head and tail together, as the
    // subtraction is unsigned.
    auto frameOf = [&](size_t bytes) {
        std::string head = R"({"match_data_send":{"match_id":")" + id + R"(","op_code":"1","data":")";
        std::string tail = "\"}}";
        std::string pad(bytes - head.size() - tail.size(), 'A');
        pad.resize(pad.size() / 4 * 4);
        std::string frame = head + pad + tail;
        frame.insert(frame.size() - 2, std::string(bytes - frame.size(), ' '));
        return frame;
    };
    a.connection->OnText(frameOf(4096));
    EXPECT_TRUE(a.sink->closes.empty());
    // A full second, since this match has a tick rate of 1.
    f.Advance(1000ms);
    std::vector<Json> got = a.Take();
    ASSERT_EQ(got.size(), 1u);
    // As base64 the payload takes 26668 characters, far over the 4096 bytes allowed for an
    // incoming frame.
    EXPECT_EQ(Base64Decode(got[0]["match_data"]["data"].get<std::string>())->size(), 20000u);
    // One byte over the limit closes the socket with 1009, the WebSocket status for a message that
    // is too big.
    a.connection->OnText(frameOf(4097));
    EXPECT_EQ(a.sink->closes, std::vector<int>{1009});
}

// A handler's error ends its own match only, drops that match's clients as a real server does,
// and leaves the other matches running.
TEST(Match, ALuaErrorEndsThatMatchOnly) {
    // The handler fails only when a tick has input, so the match stays healthy until the test
    // sends it data.
    MatchFixture f(ModuleFiles{{"fragile_match.lua", R"(
local M = {}
function M.match_init(c, p) return {}, 2, "fragile" end
function M.match_join_attempt(c, d, t, s, p, m) return s, true end
function M.match_join(c, d, t, s, p) return s end
function M.match_leave(c, d, t, s, p) return s end
function M.match_loop(c, d, t, s, m)
  if #m > 0 then error("boom in the loop") end
  return s
end
function M.match_terminate(c, d, t, s, g) return s end
function M.match_signal(c, d, t, s, data) return s, data end
return M
)"}});
    std::string fragile = f.core().Matches().CreateMatch("fragile_match", Json::object());
    std::string probe = f.Create();
    Socket a = f.Connect(1), b = f.Connect(2);
    a.Send(JoinFrame("1", fragile));
    b.Send(JoinFrame("2", probe));
    a.Take();
    b.Take();
    a.Send(DataFrame(fragile, 1, "x"));
    // At 2 ticks a second, 500 ms brings the one tick that finds the message and raises.
    f.Advance(500ms);
    ASSERT_EQ(f.core().LiveMatches().size(), 1u);
    EXPECT_EQ(f.core().LiveMatches()[0].matchId, probe);
    // The close reaches the failed match's member, while b, in the other match, stays connected
    // and still gets its echo below.
    EXPECT_EQ(a.sink->closes, std::vector<int>{0});
    b.Send(DataFrame(probe, 1, "still here"));
    f.Advance(500ms);
    EXPECT_EQ(Kinds(b.Take()), std::vector<std::string>{"data:1"});
    EXPECT_TRUE(b.sink->closes.empty());
}

TEST(Match, RegistrationsFromAMatchStateAreIgnored) {
    // The first module is loaded in two ways: as a runtime module, where its registration counts,
    // and through require inside the match, where its code runs again in the match's state.
    MatchFixture f(ModuleFiles{{"shared_rules.lua", R"(
local nk = require("nakama")
nk.register_rpc(function(c, p) return "rules" end, "shared_rules")
return { value = 7 }
)"},
                    {"rules_match.lua", R"(
local nk = require("nakama")
local rules = require("shared_rules")
local M = {}
function M.match_init(c, p)
  nk.register_rpc(function(c2, p2) return "made in a match" end, "made_in_match")
  return { v = rules.value }, 1, "rules" .. rules.value
end
function M.match_join_attempt(c, d, t, s, p, m) return s, true end
function M.match_join(c, d, t, s, p) return s end
function M.match_leave(c, d, t, s, p) return s end
function M.match_loop(c, d, t, s, m) return s end
function M.match_terminate(c, d, t, s, g) return s end
function M.match_signal(c, d, t, s, data) return s, data end
return M
)"}});
    std::string id = f.core().Matches().CreateMatch("rules_match", Json::object());
    // The 7 comes from the required table, so require works in a match state even though
    // registrations made there have no effect.
    EXPECT_EQ(f.core().LiveMatches()[0].label, "rules7");
    // The match was created, so match_init got past its register_rpc call: the registration is
    // ignored rather than raised as an error.
    EXPECT_FALSE(f.core().CallRpc("made_in_match", {}, "").found);
    // The registration made at startup is still in force after the match ran the same module.
    EXPECT_EQ(f.core().CallRpc("shared_rules", {}, "").payload, "rules");
    EXPECT_EQ(f.core().CallRpc("probe_signal", {}, Json{{"match_id", id}, {"data", "hi"}}.dump()).payload, R"({"data":"hi"})");
}

// Reads the configured environment once from a function and once from inside a match, then checks
// that held pushes are kept and not lost.
TEST(Match, EnvReachesFunctionsAndMatchesAndHeldPushesWait) {
    ServerOptions options;
    options.runtimeEnv = {{"a", "b"}};
    MatchFixture f(ModuleFiles{}, options);
    EXPECT_EQ(f.core().CallRpc("probe_env", {}, "").payload, R"({"a":"b"})");
    std::string id = f.Create();
    // The handler returns the environment as JSON text inside a string, so the expected value is
    // built through Json to get the same escaped quotes.
    EXPECT_EQ(f.core().CallRpc("probe_signal", {}, Json{{"match_id", id}, {"data", "env"}}.dump()).payload,
              Json({{"data", R"({"a":"b"})"}}).dump());

    Socket a = f.Connect(1), b = f.Connect(2);
    a.Send(JoinFrame("1", id));
    a.Take();
    // Only a's deliveries are held. The join of b is still processed, and its two envelopes for a
    // wait until the release and then arrive in their usual order.
    f.core().HoldPushes(a.userId);
    b.Send(JoinFrame("2", id));
    EXPECT_TRUE(a.Take().empty());
    f.core().ReleasePushes(a.userId);
    EXPECT_EQ(Kinds(a.Take()), (std::vector<std::string>{"data:100", "event"}));
}

}  // namespace
}  // namespace GlimmarkServerTest
