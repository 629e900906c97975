// The online match handler (server/online_match3.lua) on the local server's core, sockets opened
// on the core directly (no network), four human presences on the 9 x 9 level:
//   - one tick that resolves a swap (the rules' turn, the snapshot and the broadcast to four
//     sockets included). Target: at most 6 ms.
//   - one idle tick of a running turn. Target: at most 50 us.
// A real server's Lua runs slower: keep a margin.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "online/online_match_server_fixture.h"

namespace {

using namespace Quillmoor::Online::MatchServerTest;
using namespace std::chrono_literals;

// A swap the rules take, from a snapshot: two neighbours that make a line of three plain blocks.
std::optional<std::array<int, 4>> FindSwap(const Json& board) {
    const int w = board["width"], h = board["height"];
    std::vector<int> kind(static_cast<size_t>(w * h), -1);
    for (const Json& c : board["cells"])
        if (c.contains("blockTypeId") && c["blockTypeId"].is_number() && !(c.contains("boosterType") && c["boosterType"].is_string()))
            kind[static_cast<size_t>(c["x"].get<int>() * h + c["y"].get<int>())] = c["blockTypeId"];
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? -1 : kind[static_cast<size_t>(x * h + y)]; };
    auto line = [&](auto get, int x, int y) {
        const int t = get(x, y);
        if (t < 0) return false;
        int across = 1, up = 1;
        for (int i = x - 1; get(i, y) == t; --i) ++across;
        for (int i = x + 1; get(i, y) == t; ++i) ++across;
        for (int j = y - 1; get(x, j) == t; --j) ++up;
        for (int j = y + 1; get(x, j) == t; ++j) ++up;
        return across >= 3 || up >= 3;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int a = at(x, y), b = at(x + dx, y + dy);
                if (a < 0 || b < 0) continue;
                auto get = [&](int i, int j) { return i == x && j == y ? b : (i == x + dx && j == y + dy ? a : at(i, j)); };
                if (line(get, x, y) || line(get, x + dx, y + dy)) return std::array<int, 4>{x, y, x + dx, y + dy};
            }
    // Else a booster (not a square) set off against a neighbouring block.
    for (const Json& c : board["cells"]) {
        if (!c.contains("boosterType") || !c["boosterType"].is_string() || c["boosterType"] == "square") continue;
        const int x = c["x"], y = c["y"];
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            if (at(x + dx, y + dy) >= 0) return std::array<int, 4>{x, y, x + dx, y + dy};
    }
    return std::nullopt;
}

struct Table {
    MatchServer server{std::map<std::string, std::string>{{"online_match3_turns_per_player", "100000"},
                                                           {"online_match3_turn_seconds", "100000"}}};
    std::vector<Socket> players;
    std::string id;
    Json sync;

    Table() {
        for (int n = 1; n <= 4; ++n) players.push_back(server.Connect(n));
        Json ids = Json::array();
        for (const Socket& s : players) ids.push_back(s.userId);
        id = server.Create({{"players", ids}, {"playerCount", 4}, {"levelId", "online_mask"}, {"targetScore", 2147483647}});
        for (Socket& s : players) server.Join(s, id);
        server.Run(4100ms);
        Refresh();
    }
    void Refresh() {
        for (Socket& s : players) s.Take();
        server.Send(players[0], id, Command("request_state"));
        server.Advance(100ms);
        sync = *Last(Events(players[0].Take()), "state_sync");
    }
    Socket& Current() {
        for (Socket& s : players)
            if (s.userId == sync["currentPlayerId"]) return s;
        return players[0];
    }
};

void BM_TickResolvingASwap(benchmark::State& state) {
    Table t;
    for (auto _ : state) {
        auto swap = FindSwap(t.sync["board"]);
        if (!swap) {
            state.SkipWithError("no swap on the board");
            break;
        }
        const auto& s = *swap;
        t.server.Send(t.Current(), t.id, Command("swap", s[0], s[1], s[2], s[3], t.sync["stateVersion"], t.sync["turnNumber"]));
        const auto start = std::chrono::steady_clock::now();
        t.server.Advance(100ms);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        auto resolved = Last(Events(t.players[0].Take()), "turn_resolved");
        if (!resolved) {
            state.SkipWithError("the swap was refused");
            break;
        }
        for (Socket& p : t.players)
            t.server.Send(p, t.id, Command("presentation_ack", 0, 0, 0, 0, (*resolved)["stateVersion"], (*resolved)["turnNumber"]));
        t.server.Advance(1000ms);  // past the rate window of the next request
        t.Refresh();
    }
}
BENCHMARK(BM_TickResolvingASwap)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleTick(benchmark::State& state) {
    Table t;
    size_t ticks = 0;
    for (auto _ : state) {
        ticks += t.server.Advance(100ms);
        if (t.players[0].sink->sent.size() > 64)
            for (Socket& p : t.players) p.Take();
    }
    // One match tick an iteration, or the figure means nothing.
    state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
