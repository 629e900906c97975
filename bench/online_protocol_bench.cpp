// The online match's event path, mirror part only (no board, no socket):
//   BM_StateSyncFourPlayers  - a full four-player "state_sync" with a 9 x 9 board: parsed from
//                              its socket text and applied to the mirror (target <= 200 us)
//   BM_TurnResolved40Ops     - a "turn_resolved" with 40 board operations: parsed and routed
//                              through the version rule into the mirror and the turn queue, its
//                              acknowledgement built (target <= 100 us)
//   BM_TurnResolved40OpsParse - the parse alone of that text, so the routing's share shows
//   BM_TurnResolved40OpsLibraryParse - that text through nlohmann's parser, for comparison
#include <benchmark/benchmark.h>

#include <memory>

#include "online/online_match3_controller.h"
#include "online/online_statics.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Online {
namespace {

// A socket that is always in the match and sends into nothing.
class NullNetwork : public IOnlineMatch3NetworkClient {
public:
    // The requests return tasks that are already complete, so the controller never waits on a
    // network here.
    Platform::Task<void> RequestStateAsync(OnlineMatch3CommandSender&) override { return Platform::CompletedTask(); }
    Platform::Task<void> SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) override {
        // The command's text is still built although nothing is sent, so the cost of serializing
        // an acknowledgement stays in the measurement.
        benchmark::DoNotOptimize(command.Serialize());
        return Platform::CompletedTask();
    }
    Platform::Task<void> JoinMatchAsync(ServerClient, Session, std::string) override { return Platform::CompletedTask(); }
    Platform::Task<Json> GetResumeInfoAsync(ServerClient, Session) override {
        return Platform::Task<Json>::FromResult(Json::object());
    }
    Platform::Task<bool> ConnectAndCreateMatchAsync(ServerClient, Session) override {
        return Platform::Task<bool>::FromResult(true);
    }
    Platform::Task<void> LeaveCurrentMatchIfAnyAsync() override { return Platform::CompletedTask(); }
    Platform::Task<void> DisconnectAsync() override { return Platform::CompletedTask(); }
    bool IsConnected() const override { return true; }
    // The same id that Bench passes to BeginMatchAfterJoin, so controller and network agree on the
    // match.
    std::string MatchId() const override { return "match-1"; }
};

// The first entry is the local player: Bench's hub returns it as the user id. Both event texts use
// these ids as keys.
const char* const kPlayers[] = {"p0-4f1c2d", "p1-8a93be", "__bot_2", "__bot_3"};

// Builds a square board column by column. The type formula stays within 1 to 6 and varies between
// neighbours: for x = 2, y = 1 it is 1 + 17 % 6 = 6.
Json Board(std::int32_t side) {
    Json cells = Json::array();
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t y = 0; y < side; ++y) {
            Json c = {{"x", x}, {"y", y}, {"blockTypeId", 1 + (x * 7 + y * 3) % 6}, {"boosterType", nullptr},
                      {"jumboCount", nullptr}};
            // On the 9 x 9 board this marks seven cells: (0, 0) and the six whose coordinates add
            // up to 11, from (3, 8) to (8, 3).
            if ((x + y) % 11 == 0) c["boosterType"] = "Horizontal";
            cells.push_back(std::move(c));
        }
    return {{"width", side}, {"height", side}, {"cells", std::move(cells)}};
}

// Builds the snapshot once as text, so that the timed loop includes parsing it. The version here
// is 1 and that of the turn text is 2, which makes the turn the direct successor of this state.
std::string FourPlayerSync() {
    Json s = Json::object();
    s["type"] = "state_sync";
    s["stateVersion"] = 1;
    s["turnNumber"] = 12;
    s["currentPlayerId"] = kPlayers[0];
    s["gamePhase"] = "playing";
    s["lifecycle"] = "turn_active";
    s["targetPlayerCount"] = 4;
    s["turnTimeoutSeconds"] = 15;
    s["turnSecondsRemaining"] = 11.5;
    s["lastTurnReason"] = "move";
    s["winnerId"] = nullptr;
    s["isDraw"] = false;
    Json order = Json::array(), scores = Json::object(), turns = Json::object(), labels = Json::object();
    for (int i = 0; i < 4; ++i) {
        order.push_back(kPlayers[i]);
        // Gives the four players scores of 0, 120, 240 and 360, and 15, 14, 13 and 12 turns
        // remaining.
        scores[kPlayers[i]] = 120 * i;
        turns[kPlayers[i]] = 15 - i;
        labels[kPlayers[i]] = std::string("Player ") + std::to_string(i);
    }
    s["playerOrder"] = order;
    s["scores"] = scores;
    s["turnsRemaining"] = turns;
    s["playerLabels"] = labels;
    Json mask = Json::array();
    for (int x = 0; x < 9; ++x) {
        Json column = Json::array();
        // False only at the four corners, which leaves 77 of the 81 cells playable. The mask is
        // indexed by column first, then by row, and `board` still lists all 81 cells.
        for (int y = 0; y < 9; ++y) column.push_back(!((x == 0 || x == 8) && (y == 0 || y == 8)));
        mask.push_back(column);
    }
    s["levelConfig"] = {{"id", "online_mask"}, {"width", 9}, {"height", 9}, {"blockTypeCount", 6},
                        {"turnsPerPlayer", 15}, {"targetScore", 1500}, {"playableMask", mask},
                        {"boardOffset", {{"x", 0}, {"y", 0}}}};
    s["arenaId"] = "arena-3";
    s["arenaDisplayNumber"] = 3;
    s["arenaDisplayName"] = "Arena";
    s["disconnectedPlayers"] = Json::object();
    s["serverTime"] = 1735470000000LL;
    s["board"] = Board(9);
    s["visualBoard"] = {{"name", "garden"}, {"background", "garden_bg"}};
    return s.dump();
}

// Builds a turn with the size and shape of a long cascade, not a sequence that could really be
// played: the cells come from plain arithmetic and do not follow from the board.
std::string TurnWith40Operations() {
    Json t = Json::object();
    t["type"] = "turn_resolved";
    t["stateVersion"] = 2;
    t["turnNumber"] = 13;
    t["playerId"] = kPlayers[1];
    t["nextPlayerId"] = kPlayers[2];
    t["gamePhase"] = "playing";
    t["lifecycle"] = "resolving";
    t["turnReason"] = "move";
    t["scores"] = {{kPlayers[0], 120}, {kPlayers[1], 300}, {kPlayers[2], 240}, {kPlayers[3], 360}};
    t["turnsRemaining"] = {{kPlayers[0], 14}, {kPlayers[1], 13}, {kPlayers[2], 13}, {kPlayers[3], 12}};
    Json ops = Json::array();
    for (int i = 0; i < 40; ++i) {
        // The four operation types take turns, and each group of four shares a cascade number:
        // operations 0 to 3 are cascade 0, and 36 to 39 are cascade 9.
        Json op = {{"type", i % 4 == 0 ? "clear" : i % 4 == 1 ? "fall" : i % 4 == 2 ? "spawn" : "booster_create"},
                   {"cascade", i / 4}};
        Json cells = Json::array();
        // The remainders keep the coordinates within 0 to 8. Operation 5, for example, lists (5,
        // 6), (6, 7), (7, 8) and (8, 0).
        for (int k = 0; k < 4; ++k) cells.push_back({{"x", (i + k) % 9}, {"y", (i * 3 + k) % 9}, {"blockTypeId", 1 + k}});
        op["cells"] = cells;
        // Only the first operation carries a swap, from (1, 2) to (1, 3).
        if (i == 0) op["swaps"] = Json::array({{{"fromX", 1}, {"fromY", 2}, {"toX", 1}, {"toY", 3}}});
        ops.push_back(std::move(op));
    }
    t["operations"] = ops;
    // The whole board travels with the turn as well, so its 81 cells are part of the parsing cost
    // in addition to the operations.
    t["board"] = Board(9);
    return t.dump();
}

// Sets up a controller in a joined match without a server. `controller` is a plain pointer to the
// component on the scene object and does not own it.
struct Bench {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    std::shared_ptr<NullNetwork> network = std::make_shared<NullNetwork>();
    OnlineMatch3Controller* controller = nullptr;

    Bench() {
        // Reset before the controller exists, so that a benchmark does not start with static state
        // from the one run before it.
        ResetOnlineStatics();
        OnlineMatch3Hub hub;
        hub.localUserId = [] { return std::string(kPlayers[0]); };
        controller = &Platform::SceneObject::Create("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, hub);
        auto begun = controller->BeginMatchAfterJoin("match-1");
        (void)begun;
    }
    // Takes the text through the parser and on to the controller. Text that does not parse is
    // dropped without a sign, which is why the benchmarks look at the controller's state after
    // their loops.
    void Feed(const std::string& text) {
        std::optional<Json> payload;
        std::string type;
        // The payload was parsed afresh for this call, so it can be moved into the controller
        // without a copy.
        if (OnlineMatch3Protocol::TryParseServerEvent(text, payload, type)) controller->OnServerEvent(std::move(*payload));
    }
};

void BM_StateSyncFourPlayers(benchmark::State& st) {
    Bench bench;
    const std::string text = FourPlayerSync();
    bench.Feed(text);  // the first snapshot: from here on each one is applied in full, version equal
    for (auto _ : st) bench.Feed(text);
    st.counters["bytes"] = static_cast<double>(text.size());
    // Without this check, a snapshot that was rejected would show up as a very fast result.
    if (bench.controller->State().PlayerOrder.size() != 4) st.SkipWithError("the snapshot was not applied");
}
BENCHMARK(BM_StateSyncFourPlayers)->Unit(benchmark::kMicrosecond);

void BM_TurnResolved40Ops(benchmark::State& st) {
    Bench bench;
    // The turn needs a match that already has its state, so one snapshot goes in before the timing
    // starts.
    bench.Feed(FourPlayerSync());
    const std::string text = TurnWith40Operations();
    for (auto _ : st) {
        bench.controller->State().StateVersion = 1;  // the turn is new each time
        bench.Feed(text);
    }
    st.counters["bytes"] = static_cast<double>(text.size());
    // Version 2 is the one in the turn text. Finding it here shows that the turn got past the
    // version rule.
    if (bench.controller->LastTurnResolvedVersion() != 2) st.SkipWithError("the turn was not routed");
}
BENCHMARK(BM_TurnResolved40Ops)->Unit(benchmark::kMicrosecond);

// The payload is created and destroyed inside the loop, so the time includes building and freeing
// the parsed tree. No controller is involved.
void BM_TurnResolved40OpsParse(benchmark::State& st) {
    const std::string text = TurnWith40Operations();
    for (auto _ : st) {
        std::optional<Json> payload;
        std::string type;
        benchmark::DoNotOptimize(OnlineMatch3Protocol::TryParseServerEvent(text, payload, type));
    }
}
BENCHMARK(BM_TurnResolved40OpsParse)->Unit(benchmark::kMicrosecond);

// The same text through nlohmann's own parser, for comparison with the event reader.
void BM_TurnResolved40OpsLibraryParse(benchmark::State& st) {
    const std::string text = TurnWith40Operations();
    // The last argument turns exceptions off: invalid text would give a discarded value instead of
    // a throw.
    for (auto _ : st) benchmark::DoNotOptimize(Json::parse(text, nullptr, false));
}
BENCHMARK(BM_TurnResolved40OpsLibraryParse)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
