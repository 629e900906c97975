// The online match handler (server/online_match3.lua) on the local server's core, sockets opened
// on the core directly (no network), four human presences on the 9 x 9 level:
//   - one tick that resolves a swap (the rules' turn, the snapshot and the broadcast to four
//     sockets included). Target: at most 6 ms.
//   - one idle tick of a running turn. Target: at most 50 us.
// And over loopback, the handler ticking at 10 a second against a server bot: a swap's round trip
// from the match socket's send to its "turn_resolved". Target: at most 120 ms.
// A real server's Lua runs slower: keep a margin.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <functional>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "online/network/online_match3_network_client.h"
#include "online/online_match3_command_sender.h"
#include "online/online_statics.h"
#include "online/online_match_server_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Online::MatchServerTest;
using namespace std::chrono_literals;

// A swap the rules take, from a snapshot: two neighbours that make a line of three plain blocks.
std::optional<std::array<int, 4>> FindSwap(const Json& board) {
    const int w = board["width"], h = board["height"];
    // Holds the block type of each cell, column by column: on a board 9 high, cell (2, 3) is at 2
    // * 9 + 3 = 21. Boosters, and cells without a numeric block type, stay at -1.
    std::vector<int> kind(static_cast<size_t>(w * h), -1);
    for (const Json& c : board["cells"])
        if (c.contains("blockTypeId") && c["blockTypeId"].is_number() && !(c.contains("boosterType") && c["boosterType"].is_string()))
            kind[static_cast<size_t>(c["x"].get<int>() * h + c["y"].get<int>())] = c["blockTypeId"];
    // Outside the board the answer is -1, the same as for a cell without a plain block. The run
    // scans below stop there without bounds checks of their own.
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? -1 : kind[static_cast<size_t>(x * h + y)]; };
    // Counts the run through a cell along both axes, the cell itself included, on whatever board
    // the getter shows. The early return for negative types is needed: -1 would go on matching
    // outside the board, and the scan would not end.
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
    // Looking only towards higher x and higher y visits each neighbouring pair once. The first hit
    // is returned, so the same board always gives the same swap.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int a = at(x, y), b = at(x + dx, y + dy);
                if (a < 0 || b < 0) continue;
                // Shows the board as if the two blocks had changed places, leaving the array
                // untouched. In a row 5 5 7 5, swapping x = 2 and x = 3 reads as 5 5 5 7, and the
                // scan from x = 2 counts three.
                auto get = [&](int i, int j) { return i == x && j == y ? b : (i == x + dx && j == y + dy ? a : at(i, j)); };
                // Either of the two moved blocks can complete a line, so both ends are tested.
                if (line(get, x, y) || line(get, x + dx, y + dy)) return std::array<int, 4>{x, y, x + dx, y + dy};
            }
    // Else a booster (not a square) set off against a neighbouring block.
    for (const Json& c : board["cells"]) {
        // Here all four directions are tried, since the booster must be the first cell of the
        // swap. Its neighbour must be a plain block: other boosters read as -1 and are passed
        // over.
        if (!c.contains("boosterType") || !c["boosterType"].is_string() || c["boosterType"] == "square") continue;
        const int x = c["x"], y = c["y"];
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            if (at(x + dx, y + dy) >= 0) return std::array<int, 4>{x, y, x + dx, y + dy};
    }
    return std::nullopt;
}

// A running match of four players, driven by hand: server time moves only through Run and Advance.
// The turn limits are set high so that the match outlasts the bench, and sync holds the snapshot
// from which the next swap is chosen.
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
        // The target score is the largest signed 32-bit value, so that points do not end the match
        // in the middle of a bench.
        id = server.Create({{"players", ids}, {"playerCount", 4}, {"levelId", "online_mask"}, {"targetScore", 2147483647}});
        for (Socket& s : players) server.Join(s, id);
        server.Run(4100ms);
        Refresh();
    }
    // Old frames are thrown away first, so the last state_sync found belongs to the tick just run.
    // Call it after anything that changes the state, because swaps carry the version and turn
    // number from this snapshot.
    void Refresh() {
        for (Socket& s : players) s.Take();
        server.Send(players[0], id, Command("request_state"));
        server.Advance(100ms);
        sync = *Last(Events(players[0].Take()), "state_sync");
    }
    // Finds the socket of the player whose turn the snapshot shows; an id that is none of the four
    // yields the first player.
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
        // The command is handed over before the clock starts, so the measured time covers the tick
        // that handles it and not the sending.
        t.server.Send(t.Current(), t.id, Command("swap", s[0], s[1], s[2], s[3], t.sync["stateVersion"], t.sync["turnNumber"]));
        const auto start = std::chrono::steady_clock::now();
        t.server.Advance(100ms);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The first player's socket is enough to see the result, whoever made the swap, because it
        // is broadcast to all four.
        auto resolved = Last(Events(t.players[0].Take()), "turn_resolved");
        if (!resolved) {
            state.SkipWithError("the swap was refused");
            break;
        }
        // All four acknowledge the resolved turn, so the next one can start without waiting for a
        // presentation to end.
        for (Socket& p : t.players)
            t.server.Send(p, t.id, Command("presentation_ack", 0, 0, 0, 0, (*resolved)["stateVersion"], (*resolved)["turnNumber"]));
        t.server.Advance(1000ms);  // past the rate window of the next request
        // The refresh comes last: the next iteration needs the board, player, version and turn
        // number as they stand after the acknowledgements.
        t.Refresh();
    }
}
BENCHMARK(BM_TickResolvingASwap)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleTick(benchmark::State& state) {
    Table t;
    size_t ticks = 0;
    for (auto _ : state) {
        ticks += t.server.Advance(100ms);
        // Frames pile up in the sinks while nobody reads them. Emptying them past 64 bounds the
        // memory, and doing so rarely keeps its cost out of most iterations.
        if (t.players[0].sink->sent.size() > 64)
            for (Socket& p : t.players) p.Take();
    }
    // One match tick an iteration, or the figure means nothing.
    state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

// ---- over loopback ----

namespace Nk = Quillmoor::Platform::Nakama;
namespace OnlineNs = Quillmoor::Online;

// Members are destroyed in reverse order: the session and client go before the server, and the
// host goes last. The destructor's body runs before all of that, so the online statics are reset
// while the host and server still exist.
struct Loopback {
    Quillmoor::Platform::HeadlessHost host;
    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Nk::Client> api;
    std::optional<Nk::Session> session;

    Loopback() {
        OnlineNs::ResetOnlineStatics();
        GlimmarkServer::ServerOptions options;
        // Long turns keep the clock from ending one during a measurement, while the short pregame
        // and quick bot cut the untimed waiting between two swaps.
        options.runtimeEnv = {{"online_match3_turns_per_player", "100000"}, {"online_match3_turn_seconds", "100000"},
                              {"online_match3_pregame_seconds", "1"}, {"online_match3_bot_think_seconds", "0.1"}};
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{}, options);
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Start();
        api = std::make_shared<Nk::Client>(server->NetOptions());
        auto login = api->AuthenticateDeviceAsync("bench-device-00001");
        // The session is set only after a successful login; when it stays empty, the bench stops
        // with an error.
        if (Pump([&] { return login.IsCompleted(); }) && login.IsCompletedSuccessfully()) session = login.Result();
    }
    ~Loopback() { OnlineNs::ResetOnlineStatics(); }

    bool Pump(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }
    // The callbacks capture this object's address, so it must outlive the network client built
    // from the hub. The bench declares it first for that reason.
    OnlineNs::OnlineMatch3Hub Hub() {
        OnlineNs::OnlineMatch3Hub hub;
        hub.isConnected = [this] { return session.has_value(); };
        hub.localUserId = [this] { return session ? session->UserId() : std::string(); };
        hub.client = [this] { return api; };
        hub.session = [this] { return session; };
        return hub;
    }
};

void BM_SwapRoundTripOverLoopback(benchmark::State& state) {
    Loopback loop;
    if (!loop.session) {
        state.SkipWithError("no login");
        return;
    }
    OnlineNs::OnlineMatch3NetworkClient client(loop.Hub());
    const std::string me = loop.session->UserId();
    Json board;
    // The event handler fills these and the loop waits on them: myTurn holds the newest snapshot
    // in which this player may move, and resolved the result of this player's own swap.
    std::optional<Json> myTurn, resolved;
    std::vector<OnlineNs::OnlineMatch3Protocol::ClientCommand> acks;
    // A match ends at its target score: play goes on in a new one.
    bool ended = true;
    auto events = client.ServerEventReceived.Subscribe([&](const Json& e) {
        if (e.contains("board") && e["board"].is_object()) board = e["board"];
        const std::string type = e.value("type", "");
        if (type == "state_sync" && e.value("lifecycle", "") == "turn_active" && e.value("currentPlayerId", "") == me) myTurn = e;
        if (type == "turn_resolved" && e.value("playerId", "") == me) resolved = e;
        if (type == "match_end") ended = true;
        // Every turn presented at once, so the next one starts without the acknowledgement's wait.
        if (type == "turn_resolved" || type == "board_reshuffled")
            acks.push_back(OnlineNs::OnlineMatch3CommandSender::CreatePresentationAck(e.value("stateVersion", 0), e.value("turnNumber", 0)));
    });
    OnlineNs::OnlineMatch3CommandSender sender;
    // Both flags are cleared before the match is requested. Clearing them afterwards could wipe
    // out a turn or an ending that arrived while the call was still running.
    auto newMatch = [&] {
        ended = false;
        myTurn.reset();
        auto created = client.CreateMatchWithBotsAsync(loop.api, loop.session, 2, true);
        return loop.Pump([&] { return created.IsCompleted(); }) && created.IsCompletedSuccessfully() && created.Result();
    };
    for (auto _ : state) {
        bool ready = true;
        // Waits for a turn of this player, through as many matches as it takes. If a match ends
        // meanwhile, the wait returns with ended set, the loop goes round and newMatch runs; a
        // failed creation or a timeout clears ready and leaves the loop.
        while (ready && !myTurn) {
            ready = !(ended && !newMatch()) && loop.Pump([&] {
                // The exchange empties the queue as it is read, so no acknowledgement is sent
                // twice. Those queued during a timed swap go out here in the next iteration,
                // outside the measurement.
                for (const auto& ack : std::exchange(acks, {})) auto sent = client.SendCommandAsync(ack);
                return myTurn.has_value() || ended;
            });
        }
        if (!ready) {
            state.SkipWithError("no turn of mine");
            break;
        }
        // Taking the turn out of the variable makes the next iteration wait for a new snapshot
        // instead of using this one's old version again.
        const Json turn = *std::exchange(myTurn, std::nullopt);
        auto swap = FindSwap(board);
        if (!swap) {
            state.SkipWithError("no swap on the board");
            break;
        }
        const auto& s = *swap;
        // An earlier result must be gone before the swap is sent, or the wait below would end at
        // once on it.
        resolved.reset();
        const auto start = std::chrono::steady_clock::now();
        auto sent = client.SendCommandAsync(sender.CreateSwap(s[0], s[1], s[2], s[3], turn["stateVersion"], turn["turnNumber"]));
        if (!loop.Pump([&] { return resolved.has_value(); })) {
            state.SkipWithError("the swap was not resolved");
            break;
        }
        // At ten ticks a second, a swap can wait up to 100 ms for the handler's next tick, so the
        // figure depends heavily on when the swap arrives.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The disconnect needs the host to be stepped too, so it is pumped here while the host and
    // server are still alive.
    auto bye = client.DisconnectAsync();
    loop.Pump([&] { return bye.IsCompleted(); });
}
BENCHMARK(BM_SwapRoundTripOverLoopback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
