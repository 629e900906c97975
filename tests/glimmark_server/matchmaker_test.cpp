// The matchmaker on a fixed clock with Nakama's default settings: interval ticks, the wait for a
// fuller match, sessions that go, removals, the query form, the matched hook and realtime before
// hooks.
#include <gmock/gmock.h>

#include "match_support.h"
#include "matchmaker.h"

namespace GlimmarkServerTest {
namespace {

using namespace std::chrono_literals;

// A file that does not open gives an empty string, since the iterators reach the end at once.
std::string ReadTestModule(const std::string& name) {
    std::ifstream in(std::string(GLIMMARK_SERVER_TEST_MODULES) + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With no properties the frame leaves string_properties out instead of sending an empty object, so
// b's add in the hooks test has no such field.
Json AddFrame(const std::string& cid, int min, int max, const std::string& query, Json strings = Json::object()) {
    Json body{{"min_count", min}, {"max_count", max}, {"query", query}};
    if (!strings.empty()) body["string_properties"] = strings;
    return Json{{"cid", cid}, {"matchmaker_add", body}};
}

// Call this straight after an add and before the clock moves: it takes all that the socket has
// received and expects the ticket to be the only message. Taking it also leaves the socket empty
// for the next check.
std::string TicketOf(Socket& s) {
    std::vector<Json> got = s.Take();
    EXPECT_EQ(got.size(), 1u);
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // string. The failure is recorded by hand, and the test goes on with an empty ticket.
    if (got.empty() || !got[0].contains("matchmaker_ticket")) {
        ADD_FAILURE() << (got.empty() ? "nothing" : got[0].dump());
        return "";
    }
    return got[0]["matchmaker_ticket"]["ticket"].get<std::string>();
}

// Other kinds of messages are dropped, and taking empties the socket, so keep the result if it is
// needed twice.
std::vector<Json> Matched(Socket& s) {
    std::vector<Json> out;
    for (Json& j : s.Take())
        if (j.contains("matchmaker_matched")) out.push_back(j["matchmaker_matched"]);
    return out;
}

class MatchmakerFixture : public MatchFixture {
public:
    // The module list must be complete before the base class is constructed, which is why the
    // helper is static: there is no object yet to call it on.
    explicit MatchmakerFixture(ModuleFiles extra = {}) : MatchFixture(WithMatchmakerProbe(std::move(extra))) {}

private:
    // The list is taken by value, so the probe goes into this copy, after the caller's own
    // modules.
    static ModuleFiles WithMatchmakerProbe(ModuleFiles extra) {
        extra.emplace_back("matchmaker_probe.lua", ReadTestModule("matchmaker_probe.lua"));
        return extra;
    }
};

// Two tickets with a minimum of 2 are enough for a match, but it forms at once on a tick only if
// it is also full. Both halves of the rule run through the same steps, with only the maximum and
// the waits changed.
TEST(Matchmaker, MatchesFormOnTicksAndAShortMatchWaitsItsIntervals) {
    struct Row {
        int max;
        std::chrono::seconds notYet, matched;  // clock moves, after both tickets are in
    };
    // With a maximum of 2 the pair is full, so nothing happens at 14 s and the tick at 15 s
    // matches it. With a maximum of 4 the pair is two short, so the 15 s tick passes it over and
    // the one at 30 s (29 + 1) takes it.
    for (const Row& row : {Row{2, 14s, 1s}, Row{4, 29s, 1s}}) {
        SCOPED_TRACE(row.max);
        MatchmakerFixture f;
        Socket a = f.Connect(1), b = f.Connect(2);
        a.Send(AddFrame("1", 2, row.max, "+properties.mode:x", {{"mode", "x"}}));
        std::string ta = TicketOf(a);
        b.Send(AddFrame("2", 2, row.max, "+properties.mode:x", {{"mode", "x"}}));
        std::string tb = TicketOf(b);
        f.Advance(row.notYet);
        EXPECT_TRUE(a.Take().empty());
        // Both tickets are still waiting, so the silence above is not due to a lost ticket.
        EXPECT_EQ(f.core().Matchmaking().TicketCount(), 2u);
        f.Advance(row.matched);
        std::vector<Json> pa = Matched(a), pb = Matched(b);
        ASSERT_EQ(pa.size(), 1u);
        ASSERT_EQ(pb.size(), 1u);
        // Each player is told their own ticket, while the token and the list of users are the same
        // for both.
        EXPECT_EQ(pa[0]["ticket"], ta);
        EXPECT_EQ(pb[0]["ticket"], tb);
        // A match that no hook has claimed comes with a token to join by;
        // TheMatchedHookNamesTheMatch covers the reverse.
        EXPECT_FALSE(pa[0].contains("match_id"));
        EXPECT_EQ(pa[0]["token"], pb[0]["token"]);
        EXPECT_EQ(pa[0]["users"], pb[0]["users"]);
        EXPECT_EQ(pa[0]["self"], (Json{{"presence", a.Presence("player1")}, {"string_properties", {{"mode", "x"}}}}));
        std::string token = pa[0]["token"].get<std::string>();
        // The token is a JWT, and its claims lie between the first and the last dot. For
        // "aa.bbb.cc" the dots are at 2 and 6, so the cut starts at 3 and is 6 - 2 - 1 = 3 long:
        // "bbb".
        Json claims = Json::parse(*Base64Decode(token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1)));
        // The clock is fixed and moves only through Advance, so the 30 s lifetime can be compared
        // exactly.
        EXPECT_EQ(claims["exp"], f.core().NowSeconds() + 30);
        // MatchesRegex must fit the whole string, so the id has to end with the dot.
        EXPECT_THAT(claims["mid"].get<std::string>(), testing::MatchesRegex("[0-9a-f-]{36}\\."));
        EXPECT_EQ(f.core().Matchmaking().TicketCount(), 0u);
        // A matched ticket is gone.
        a.Send(Json{{"cid", "3"}, {"matchmaker_remove", {{"ticket", ta}}}});
        EXPECT_EQ(a.Take(), std::vector<Json>{Json::parse(R"({"cid":"3","error":{"code":3,"message":"Matchmaker ticket not found"}})")});
    }
}

// All queries here are "*", which refuses nobody, so a missing match can only come from a missing
// ticket.
TEST(Matchmaker, TicketsThatGoBetweenTicksNeverMatch) {
    MatchmakerFixture f;
    Socket a = f.Connect(1), b = f.Connect(2), c = f.Connect(3), d = f.Connect(4);
    a.Send(AddFrame("1", 2, 2, "*"));
    std::string ta = TicketOf(a);
    b.Send(AddFrame("1", 2, 2, "*"));
    TicketOf(b);
    b.connection->OnClosed();  // a disconnect takes its tickets along
    a.Send(Json{{"cid", "2"}, {"matchmaker_remove", {{"ticket", ta}}}});
    // A removal that works is answered by the bare cid.
    EXPECT_EQ(a.Take(), (std::vector<Json>{Json{{"cid", "2"}}}));
    EXPECT_EQ(f.core().Matchmaking().TicketCount(), 0u);
    c.Send(AddFrame("1", 2, 2, "*"));
    TicketOf(c);
    // This passes four ticks with c alone, one short of its minimum of 2.
    f.Advance(60s);
    EXPECT_TRUE(Matched(c).empty());
    // The one left matches the next comer on the next tick.
    d.Send(AddFrame("1", 2, 2, "*"));
    TicketOf(d);
    // c has already been through four ticks, yet its ticket must still be open to a newcomer.
    f.Advance(15s);
    EXPECT_EQ(Matched(c).size(), 1u);
    EXPECT_EQ(Matched(d).size(), 1u);
}

TEST(Matchmaker, OneWayQueriesCountsAndSessions) {
    MatchmakerFixture f;
    Socket a = f.Connect(1), b = f.Connect(2), c = f.Connect(3);
    // a's query refuses b, b's accepts a: matched.
    a.Send(AddFrame("1", 2, 2, "+properties.mode:y", {{"mode", "a"}}));
    b.Send(AddFrame("1", 2, 2, "+properties.mode:a", {{"mode", "x"}}));
    // Two tickets of one session never match each other; counts that do not fit never match.
    c.Send(AddFrame("1", 3, 3, "*", {{"mode", "c"}}));
    // "*" would accept a and b too, so the counts keep c apart from them: c needs exactly 3 while
    // a and b allow at most 2.
    c.Send(AddFrame("2", 3, 3, "*", {{"mode", "c"}}));
    f.Advance(15s);
    EXPECT_EQ(Matched(a).size(), 1u);
    EXPECT_EQ(Matched(b).size(), 1u);
    EXPECT_TRUE(Matched(c).empty());
    // The unmatched tickets of c stay in the pool; only those of a and b are used up.
    EXPECT_EQ(f.core().Matchmaking().TicketCount(), 2u);
}

TEST(Matchmaker, TheMatchedHookNamesTheMatch) {
    MatchmakerFixture f;
    Socket a = f.Connect(1), b = f.Connect(2);
    // The query does not name "hook", so that property has no part in the pairing. Tickets sent
    // without it, as in the first test, get a token and no match_id.
    Json game{{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "public"}, {"hook", "yes"}};
    const std::string query = "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public";
    a.Send(AddFrame("1", 2, 2, query, game));
    b.Send(AddFrame("1", 2, 2, query, game));
    f.Advance(15s);
    std::vector<Json> pa = Matched(a), pb = Matched(b);
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_FALSE(pa[0].contains("token"));
    // Exactly one match must exist, not one per player, and the next line relies on there being a
    // first element.
    ASSERT_EQ(f.core().LiveMatches().size(), 1u);
    EXPECT_EQ(pa[0]["match_id"], f.core().LiveMatches()[0].matchId);
    EXPECT_EQ(pb[0]["match_id"], pa[0]["match_id"]);
    a.Send(JoinFrame("2", pa[0]["match_id"]));
    bool joined = false;
    // The join may bring other messages as well, so the reply is searched for instead of being
    // expected at a fixed place.
    for (const Json& j : a.Take()) joined = joined || j.contains("match");
    EXPECT_TRUE(joined);
}

TEST(Matchmaker, QueryForm) {
    // String properties come first, then numeric ones; queries reach both through the same
    // "properties." prefix.
    MatchmakerProperties props{{{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "public"}},
                               {{"skill", 7}, {"level", 2}}};
    struct Row {
        const char* query;
        // There are three outcomes: nothing when Parse must refuse the text, false when it parses
        // but Score gives no value, true when Score gives one. The size of the score is not
        // checked.
        std::optional<bool> matches;  // nothing: not a query
    };
    // With skill 7, ">=7" and "<8" both hold and ">7" does not. A plain word must equal the whole
    // value, so "online" fails on "online_match3" where "online*" passes. A query with only an
    // exclusion matches whatever it does not exclude.
    const Row rows[] = {
        {"*", true},
        {"+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public", true},
        {"+properties.mode:online_match3 +properties.queue:private", false},
        {"properties.mode:x properties.queue:public", true},  // one should is enough without a must
        {"properties.mode:x properties.queue:y", false},
        {"+properties.mode:online_match3 properties.queue:y", true},  // beside a must, shoulds only weigh
        {"-properties.queue:public", false},
        {"-properties.queue:private", true},
        {"+properties.level:2", true},  // a numeric property
        {"+properties.skill:>=7 +properties.skill:<8", true},
        {"+properties.skill:>7", false},
        {"+properties.mode:\"online_match3\"", true},
        {"+properties.mode:online*", true},
        {"+properties.mode:online_match?", true},
        {"+properties.mode:online", false},
        {"+properties.mode:online_match3^2", true},
        {"+properties.nothere:1", false},
        {"+mode:online_match3", false},  // only properties are searched
        {"mode:(", false},                // parentheses are plain characters
        {"+properties.mode:/online.*/", false},
        {"properties.mode:\"abc", std::nullopt},
        {"a:b:c", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"properties.mode:", std::nullopt},
        {":x", std::nullopt},
        {"properties.skill:>=abc", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        auto q = MatchmakerQuery::Parse(row.query);
        // This has to be fatal: once both sides agree, a parsed query guarantees that row.matches
        // holds a value to dereference below.
        ASSERT_EQ(q.has_value(), row.matches.has_value());
        if (q) {
            EXPECT_EQ(q->Score(props).has_value(), *row.matches);
        }
    }
}

TEST(Matchmaker, AddAndRemoveRefusals) {
    MatchmakerFixture f;
    Socket a = f.Connect(1);
    // A code of 0 is left out of the expected reply, so those errors carry only a message.
    auto error = [](const std::string& cid, int code, const std::string& message) {
        Json e{{"message", message}};
        if (code) e["code"] = code;
        return Json{{"cid", cid}, {"error", e}};
    };
    struct Row {
        Json body;
        Json reply;
    };
    // The rows also fix the order of the checks. An empty body is refused for its minimum first,
    // and a multiple of 3 divides neither 2 nor 4 but the minimum is the one named. The last row
    // has good counts and fails on its query, which QueryForm shows to be unreadable.
    const std::vector<Row> rows = {
        {Json::object(), error("1", 3, "Invalid minimum count, must be >= 2")},
        {{{"min_count", 3}, {"max_count", 2}}, error("1", 3, "Invalid maximum count, must be >= minimum count")},
        {{{"min_count", 2}, {"max_count", 4}, {"count_multiple", 0}}, error("1", 3, "Invalid count multiple, must be >= 1")},
        {{{"min_count", 2}, {"max_count", 4}, {"count_multiple", 3}}, error("1", 3, "Invalid count multiple for minimum count, must divide")},
        {{{"min_count", 2}, {"max_count", 5}, {"count_multiple", 2}}, error("1", 3, "Invalid count multiple for maximum count, must divide")},
        {{{"min_count", 2}, {"max_count", 2}, {"query", "a:b:c"}}, error("1", 0, "Error adding to matchmaker")},
    };
    for (const Row& row : rows) {
        a.Send(Json{{"cid", "1"}, {"matchmaker_add", row.body}});
        EXPECT_EQ(a.Take(), std::vector<Json>{row.reply}) << row.body.dump();
    }
    // Three open tickets are allowed and the fourth is refused. No clock moves here, so none of
    // them can be used up, and the refused adds above have not counted towards the limit.
    for (int i = 0; i < 3; ++i) {
        a.Send(AddFrame("2", 2, 2, "+properties.never:1"));
        TicketOf(a);
    }
    a.Send(AddFrame("3", 2, 2, "+properties.never:1"));
    EXPECT_EQ(a.Take(), std::vector<Json>{error("3", 0, "Error adding to matchmaker")});
    a.Send(Json{{"cid", "4"}, {"matchmaker_remove", Json::object()}});
    EXPECT_EQ(a.Take(), std::vector<Json>{error("4", 3, "Invalid matchmaker ticket")});
    a.Send(Json{{"cid", "5"}, {"matchmaker_remove", {{"ticket", "garbage"}}}});
    EXPECT_EQ(a.Take(), std::vector<Json>{error("5", 3, "Matchmaker ticket not found")});
    // Wrong types end the socket, as the envelope's reading fails on a real server.
    a.Send(Json{{"matchmaker_add", {{"min_count", "two"}}}});
    // The list covers the whole test, so a single entry also shows that none of the earlier
    // refusals closed the socket.
    EXPECT_EQ(a.sink->closes, std::vector<int>{0});
}

// Hooks are registered by message name without underscores and in any case: "matchmakerremove"
// catches matchmaker_remove just as "StatusUpdate" catches status_update. Each hook takes a
// different way out, and the test below sends one frame for each.
const char* kMatchmakerHooks = R"(
local nk = require("nakama")
nk.register_rt_before(function(context, envelope)
  error("ping refused")
end, "Ping")
nk.register_rt_before(function(context, envelope)
  return nil
end, "StatusUpdate")
nk.register_rt_before(function(context, envelope)
  return "not a message"
end, "MatchLeave")
-- Answers the context through the error it raises.
nk.register_rt_before(function(context, envelope)
  error(nk.json_encode({ user_id = context.user_id, username = context.username, session_id = context.session_id,
    mode = context.execution_mode, env = context.env, ticket = envelope.matchmaker_remove.ticket, cid = envelope.cid }))
end, "matchmakerremove")
-- Another message in its place: the match_join goes on empty.
nk.register_rt_before(function(context, envelope)
  return { cid = envelope.cid, ping = {} }
end, "MatchJoin")
)";

TEST(RealtimeBeforeHooks, ErrorsNilAndAnswers) {
    MatchmakerFixture f(ModuleFiles{{"hooks.lua", kMatchmakerHooks}});
    Socket a = f.Connect(1), b = f.Connect(2);
    a.Send(Json{{"cid", "1"}, {"ping", Json::object()}});
    // Lua's error puts the chunk name and line before a string message; the client must get the
    // text without them.
    EXPECT_EQ(a.Take(), std::vector<Json>{Json::parse(R"({"cid":"1","error":{"code":7,"message":"ping refused"}})")});
    a.Send(Json{{"cid", "2"}, {"match_leave", {{"match_id", "x"}}}});
    EXPECT_EQ(a.Take(), std::vector<Json>{Json::parse(
                            R"({"cid":"2","error":{"code":7,"message":"Could not complete runtime Before function."}})")});
    // The hook raises before the matchmaker sees the frame; otherwise the reply would be that
    // ticket "t" was not found.
    a.Send(Json{{"cid", "3"}, {"matchmaker_remove", {{"ticket", "t"}}}});
    std::vector<Json> got = a.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["error"]["code"], 7);
    // The message is itself JSON, and it is compared parsed because a Lua table has no fixed key
    // order.
    EXPECT_EQ(Json::parse(got[0]["error"]["message"].get<std::string>()),
              (Json{{"user_id", a.userId}, {"username", "player1"}, {"session_id", a.SessionId()}, {"mode", "before"},
                    {"env", Json::object()}, {"ticket", "t"}, {"cid", "3"}}));
    a.Send(Json{{"cid", "4"}, {"match_join", {{"match_id", "x"}}}});
    // The reply is neither a pong nor an error about match "x", so the message keeps its kind and
    // loses its content.
    EXPECT_EQ(a.Take(), std::vector<Json>{Json::parse(R"({"cid":"4","error":{"code":3,"message":"No match ID or token found"}})")});
    EXPECT_TRUE(a.sink->closes.empty());
    // The probe's hook rewrites a tag, and the rpc envelope has no hook.
    a.Send(AddFrame("5", 2, 2, "*", {{"tag", "mine"}}));
    TicketOf(a);
    b.Send(AddFrame("5", 2, 2, "*"));
    TicketOf(b);
    f.Advance(15s);
    // The rewrite is looked for in what b receives, since a changed property has to reach the
    // other player too.
    std::vector<Json> pb = Matched(b);
    ASSERT_EQ(pb.size(), 1u);
    bool rewritten = false;
    // b sent no properties, so the defaults keep a user entry without them from throwing.
    for (const Json& u : pb[0]["users"]) rewritten = rewritten || u.value("string_properties", Json::object()).value("tag", "") == "rewritten";
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(Matched(a).size(), 1u);
    // nil turns the message off and ends the socket.
    a.Send(Json{{"cid", "6"}, {"status_update", Json::object()}});
    // This must stay the last step for a, as its socket is closed afterwards.
    EXPECT_EQ(a.Take(), std::vector<Json>{Json::parse(R"({"cid":"6","error":{"code":1,"message":"Requested resource was not found."}})")});
    EXPECT_EQ(a.sink->closes, std::vector<int>{0});
}

}  // namespace
}  // namespace GlimmarkServerTest
