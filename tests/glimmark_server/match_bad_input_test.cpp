// Mutated match envelopes and misbehaving handlers: no crash, no hang, bounded memory; the
// other matches and the server go on, and a valid join still works afterwards.
#include <algorithm>
#include <climits>
#include <random>

#include "match_support.h"

namespace GlimmarkServerTest {
namespace {

using namespace std::chrono_literals;

// Handlers that raise, answer wrong types, broadcast in loops, or broadcast to presences that left.
const char* kRogueModule = R"(
local nk = require("nakama")
local M = {}
function M.match_init(c, p) return { mode = p.mode, gone = {} }, 10, "rogue" end
function M.match_join_attempt(c, d, t, s, p, m)
  if s.mode == "attempt_type" then return s, "yes" end
  return s, true
end
function M.match_join(c, d, t, s, p)
  if s.mode == "join_error" then error("join went wrong") end
  return s
end
function M.match_leave(c, d, t, s, p)
  for _, x in ipairs(p) do table.insert(s.gone, x) end
  return s
end
function M.match_loop(c, d, t, s, m)
  if s.mode == "loop_error" and #m > 0 then error({ "a table error" }) end
  if s.mode == "loop_type" and #m > 0 then return s, 1 end
  if s.mode == "flood" then
    for i = 1, 500 do d.broadcast_message(i, string.rep("f", 100)) end
  end
  if s.mode == "ghosts" then
    d.broadcast_message(5, "to the gone", s.gone)
    pcall(d.broadcast_message, 6, nil, { { session_id = "not a uuid", node = "x" } })
  end
  if s.mode == "bad_args" then
    pcall(d.broadcast_message, "op", {})
    pcall(d.match_label_update, string.rep("l", 3000))
    pcall(d.match_kick, "nobody")
    pcall(nk.match_signal, c.match_id, "self")
  end
  return s
end
function M.match_terminate(c, d, t, s, g) return s end
function M.match_signal(c, d, t, s, data) return s, data end
return M
)";

// Runs one rogue match for each mode beside a probe match, sends 3000 damaged frames at them, then
// checks exactly which matches survived and that a new socket can still join and get its data
// back.
TEST(MatchBadInput, MutatedEnvelopesAndRogueHandlersLeaveTheServerWorking) {
    MatchFixture f(ModuleFiles{{"rogue_match.lua", kRogueModule}});
    // The fixed seed, with plain modulo in place of a library distribution, makes a failing run
    // repeatable.
    std::mt19937 rng(20261229);
    // Returns a value from 0 to n - 1, and 0 for n = 0, where the modulo would be undefined.
    auto below = [&](size_t n) { return n ? rng() % n : 0; };
    // The order matters: ids is filled in step with it, and the expected survivors below are
    // picked by index.
    std::vector<std::string> modes = {"attempt_type", "join_error", "loop_error", "loop_type", "flood", "ghosts", "bad_args", "calm"};
    std::vector<std::string> ids;
    for (const std::string& mode : modes) ids.push_back(f.core().Matches().CreateMatch("rogue_match", Json{{"mode", mode}}));
    std::string probe = f.Create();

    // The two long digit strings lie one above and one below the signed 64-bit range. The last
    // three are padded, unpadded and URL-alphabet base64.
    std::vector<Json> values = {nullptr, true, 0, -1, 3.5, "x", "9223372036854775808", "-9223372036854775809",
                                Json::array(), Json::object(), std::string(5000, 'a'), "!!!!", "aGk=", "aGk", "a-_b"};
    Json deep = Json::object();
    // Wraps the object 80 levels deep, to try the nesting that parsing and conversion have to cope
    // with.
    for (int i = 0; i < 80; ++i) deep = Json{{"d", deep}};
    values.push_back(deep);
    std::vector<std::string> names = {"match_join", "match_leave", "match_data_send"};
    std::vector<std::string> members = {"match_id", "op_code", "data", "metadata", "presences", "reliable", "token"};

    size_t sent = 0, closes = 0;
    Socket s = f.Connect(1);
    for (int n = 0; n < 3000; ++n) {
        // A socket is replaced once the server has closed it, and otherwise about once in 50
        // frames. Only the server's closes are counted, but OnClosed runs for both so that the old
        // session leaves its matches.
        if (!s.sink->closes.empty() || below(50) == 0) {
            closes += s.sink->closes.empty() ? 0 : 1;
            s.connection->OnClosed();
            s = f.Connect(1 + static_cast<int>(below(4)));
        }
        Json body = Json::object();
        std::vector<std::string> pool = ids;
        pool.push_back(probe);
        pool.push_back("garbage");
        // Keeps the 36 characters of the UUID and the dot but drops the node name after it.
        pool.push_back(ids[0].substr(0, 36) + ".");
        body["match_id"] = pool[below(pool.size())];
        // One frame in three gets zero to two random members, which may also overwrite the valid
        // match_id.
        for (int k = below(3) == 0 ? static_cast<int>(below(3)) : 0; k > 0; --k)
            body[members[below(members.size())]] = values[below(values.size())];
        if (below(3) == 0) body["metadata"] = Json{{"reject", below(2) ? "yes" : "no"}};
        // Widening before the subtraction keeps it signed: the codes run from -2147483647 to
        // 2147483648, one past the 32-bit maximum.
        if (below(2) == 0) body["op_code"] = static_cast<int64_t>(rng()) - INT32_MAX;
        if (below(2) == 0) body["data"] = Base64Encode(std::string(below(200), 'q'));
        std::string frame = Json{{"cid", std::to_string(n)}, {names[below(names.size())], body}}.dump();
        // The cut can fall anywhere, from an empty frame to the full length.
        if (below(10) == 0) frame.resize(below(frame.size() + 1));
        // The padding alone is longer than the 4096 bytes a frame may have by default, so these
        // frames test the size limit.
        if (below(20) == 0) frame += std::string(5000, ' ');
        s.connection->OnText(frame);
        ++sent;
        // One step is one tick of the rogue matches, which run at 10 ticks a second.
        if (below(4) == 0) f.Advance(100ms);
        // The flood match broadcasts 500 messages a tick, so a joined socket's record would
        // otherwise grow through the whole run.
        if (s.sink->sent.size() > 2000) s.sink->sent.clear();
    }
    s.connection->OnClosed();
    std::printf("match bad input: %zu frames, %zu sockets closed, %zu matches left of %zu\n", sent, closes,
                f.core().LiveMatches().size(), ids.size() + 1);

    // The failing handlers' matches ended, the others go on, and a valid join works.
    std::vector<std::string> live;
    for (const MatchSummary& m : f.core().LiveMatches()) live.push_back(m.matchId);
    // Indexes 4 to 7 are flood, ghosts, bad_args and calm. The first four modes end their matches
    // by raising or by returning a wrong type.
    std::vector<std::string> expected = {ids[4], ids[5], ids[6], ids[7], probe};
    std::sort(live.begin(), live.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(live, expected);
    // The loop used users 1 to 4 only, so user 9 joins with no earlier session or presence.
    Socket ok = f.Connect(9);
    ok.Send(JoinFrame("j", probe));
    std::vector<Json> got = ok.Take();
    // The reply sits at index 1, between the handler's join broadcast and the presence event.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1]["match"]["match_id"], probe);
    ok.Send(DataFrame(probe, 1, "after"));
    f.Advance(500ms);
    bool echoed = false;
    for (const Json& j : ok.Take()) echoed |= j.contains("match_data") && j["match_data"].value("op_code", "") == "1";
    EXPECT_TRUE(echoed);
}

}  // namespace
}  // namespace GlimmarkServerTest
