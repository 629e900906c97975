// Mutated matchmaker envelopes and misbehaving hooks: each gets a clear error or ends its socket as
// a real server does; no crash, no hang, the pool stays bounded, and the other sessions go on.
#include <random>

#include "match_support.h"
#include "matchmaker.h"

namespace GlimmarkServerTest {
namespace {

using namespace std::chrono_literals;

// Hooks that raise, answer wrong types or another message, chosen by the ticket's "hook" property;
// a matched hook that fails or answers what is not a match id.
const char* kRogueHooks = R"(
local nk = require("nakama")
nk.register_rt_before(function(context, envelope)
  local add = envelope.matchmaker_add or {}
  local p = add.string_properties or {}
  if p.hook == "raise" then error("hook raised") end
  if p.hook == "table_error" then error({ "with a code", 3 }) end
  if p.hook == "number" then return 7 end
  if p.hook == "nil" then return nil end
  if p.hook == "other" then return { cid = envelope.cid, ping = {} } end
  if p.hook == "function" then return { cid = envelope.cid, matchmaker_add = { query = print } } end
  if p.hook == "wrong_body" then return { cid = envelope.cid, matchmaker_add = "text" } end
  if p.hook == "cid_number" then return { cid = 5, matchmaker_add = add } end
  return envelope
end, "MatchmakerAdd")
nk.register_matchmaker_matched(function(context, users)
  local p = users[1].properties
  if p.matched == "raise" then error("matched hook raised") end
  if p.matched == "number" then return 12 end
  if p.matched == "bad_id" then return "not-a-match-id" end
  return nil
end)
)";

// Mostly wrong types and counts out of range, with one draw in ten giving an integer from 0 to 5
// that may be acceptable.
Json RandomValue(std::mt19937& rng) {
    switch (rng() % 10) {
        case 0: return 0;
        case 1: return -1;
        case 2: return 1000000000;
        case 3: return "2";
        case 4: return "two";
        case 5: return Json::array({1, 2});
        case 6: return Json::object();
        case 7: return nullptr;
        case 8: return 2.5;
        default: return static_cast<int>(rng() % 6);
    }
}

// Mixes queries that strain the parser, such as 2000 nested parentheses, an unclosed quote and
// long runs of operators or wildcards, with a few that can match, so that the pool sees real work
// too.
std::string RandomQuery(std::mt19937& rng) {
    switch (rng() % 7) {
        case 0: return std::string(10000, 'a');
        case 1: return std::string(2000, '(') + "properties.a:b" + std::string(2000, ')');
        case 2: return "+properties.mode:x +properties.n:>=" + std::to_string(rng() % 5);
        case 3: return "properties.mode:\"open";
        case 4: return std::string(3000, '+');
        case 5: return "*";
        default: return "properties.a:*b?c* -properties.b:" + std::string(500, '*');
    }
}

// Sends 600 random requests over at most eight sockets and sorts each result into a known outcome,
// then checks that the pool empties and that pairs are still matched when the matched hook
// misbehaves.
TEST(MatchmakerBadInput, MutatedEnvelopesAndRogueHooksLeaveTheServerWorking) {
    ServerOptions options;
    options.maxMessageBytes = 1 << 20;  // lets the large queries and maps through to the handler
    MatchFixture f(ModuleFiles{{"rogue_hooks.lua", kRogueHooks}}, options);
    std::mt19937 rng(20261229);
    // Each name selects a branch in the hook above. "none" fits no branch, so the envelope passes
    // through unchanged.
    const std::vector<std::string> hooks = {"raise", "table_error", "number", "nil", "other", "function",
                                            "wrong_body", "cid_number", "none"};
    const std::vector<std::string> matched = {"raise", "number", "bad_id", "none"};
    std::map<std::string, int> outcomes;
    std::vector<Socket> sockets;
    int next = 1, pushes = 0;
    for (int round = 0; round < 600; ++round) {
        // Comes before the reference below is taken, because push_back may move the vector's
        // elements. Each new socket also gets a user of its own.
        if (sockets.size() < 8) sockets.push_back(f.Connect(next++));
        Socket& s = sockets[rng() % sockets.size()];
        Json body = Json::object();
        // Each count is present in three of four requests, and two thirds of those hold a
        // plausible value from 2 to 4.
        for (const char* name : {"min_count", "max_count", "count_multiple"})
            if (rng() % 4) body[name] = rng() % 3 ? Json(2 + static_cast<int>(rng() % 3)) : RandomValue(rng);
        if (rng() % 3) body["query"] = rng() % 5 ? Json(RandomQuery(rng)) : RandomValue(rng);
        // At least half of the requests use no hook fault, so enough tickets get through to be
        // matched. The fixed mode "x" satisfies the query that asks for it.
        Json strings{{"hook", rng() % 2 ? "none" : hooks[rng() % hooks.size()]}, {"matched", matched[rng() % matched.size()]}, {"mode", "x"}};
        if (rng() % 20 == 0)
            for (int i = 0; i < 1000; ++i) strings["k" + std::to_string(i)] = "v";
        if (rng() % 10 == 0) strings["bad"] = RandomValue(rng);
        body["string_properties"] = strings;
        if (rng() % 3 == 0) body["numeric_properties"] = Json{{"n", rng() % 2 ? RandomValue(rng) : Json("Infinity")}};
        Json envelope{{"cid", std::to_string(round)}};
        // The ticket here is never one the server issued, so these removals test only unknown and
        // malformed values.
        if (rng() % 5 == 0) envelope["matchmaker_remove"] = Json{{"ticket", rng() % 2 ? RandomValue(rng) : Json("garbage")}};
        else envelope["matchmaker_add"] = body;
        s.Send(envelope);
        std::vector<Json> got = s.Take();
        // Stays empty when envelopes came back but none has been recognised yet. If the loop below
        // does not recognise one either, the assertion fails and prints the exchange.
        std::string outcome = !s.sink->closes.empty() ? "closed" : got.empty() ? "nothing" : "";
        for (const Json& j : got) {
            if (j.contains("matchmaker_ticket")) outcome = "ticket";
            else if (j.contains("error")) outcome = "error " + std::to_string(j["error"].value("code", 0));
            else if (j.contains("pong") || j == Json{{"cid", envelope["cid"]}}) outcome = "answered";
        }
        ASSERT_FALSE(outcome.empty()) << envelope.dump().substr(0, 300) << " -> " << Json(got).dump().substr(0, 300);
        ++outcomes[outcome];
        if (!s.sink->closes.empty()) {
            s.connection->OnClosed();
            // The index is worked out from the reference, which must not be used after the erase.
            sockets.erase(sockets.begin() + (&s - sockets.data()));
        }
        if (round % 50 == 49) {
            // Every 50 rounds the clock moves far enough for the matchmaker to run over the
            // collected tickets.
            f.Advance(15s);
            // Emptying every socket matters beyond the count: a matched push left behind would
            // turn up in a later round and fit none of the outcomes.
            for (Socket& other : sockets)
                for (const Json& j : other.Take()) pushes += j.contains("matchmaker_matched");
        }
        EXPECT_LE(f.core().Matchmaking().TicketCount(), 8u * 3u);  // bounded by sessions and max_tickets
    }
    for (const auto& [outcome, count] : outcomes) std::printf("  %-10s %d\n", outcome.c_str(), count);
    std::printf("  matched pushes %d\n", pushes);
    // These three guard the test itself, since a random mix that never issued a ticket, closed a
    // socket or drew this error would prove little.
    EXPECT_GT(outcomes["ticket"], 0);
    EXPECT_GT(outcomes["closed"], 0);
    EXPECT_GT(outcomes["error 7"], 0);

    // The pool and a fresh pair still work.
    for (Socket& s : sockets) s.connection->OnClosed();
    // Closing a session withdraws its tickets, so the pairs below meet in an empty pool.
    EXPECT_EQ(f.core().Matchmaking().TicketCount(), 0u);
    // A matched hook that fails or answers what is not a match id: the push carries a token.
    int user = 900;
    for (const char* mode : {"raise", "number", "bad_id"}) {
        SCOPED_TRACE(mode);
        Socket a = f.Connect(user++), b = f.Connect(user++);
        // Both tickets carry the same "matched" value, because the hook looks only at the first
        // user it is given.
        for (Socket* s : {&a, &b})
            s->Send(Json{{"cid", "1"}, {"matchmaker_add", {{"min_count", 2}, {"max_count", 2}, {"query", "*"},
                                                            {"string_properties", {{"matched", mode}}}}}});
        // Discards the ticket replies, so that the matched push is all that is left to count.
        a.Take();
        b.Take();
        f.Advance(15s);
        std::vector<Json> pa = a.Take();
        ASSERT_EQ(pa.size(), 1u);
        EXPECT_TRUE(pa[0]["matchmaker_matched"].contains("token"));
        EXPECT_EQ(b.Take().size(), 1u);
    }
}

}  // namespace
}  // namespace GlimmarkServerTest
