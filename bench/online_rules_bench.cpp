// The online board rules' cost on the server's own Lua 5.1 (the local game server's core, no
// sockets), and the same turn in the C++ engine for comparison.
//   - 1,000 generator draws (recorded).
//   - One resolved turn on the 9 × 9 online level, operations and snapshot included. Target: at
//     most 5 ms.
//   - The bots' move (`best_move`) on a full 9 × 9 board. Target: at most 10 ms.
//   - The same turn in the engine (recorded).
// The Lua figures are the Lua side's own time (os.clock around the call, reported as the
// iteration's time), so building the board and the RPC's JSON are left out; the "rpc" figures
// are the whole server function for comparison. A real server's Lua runs slower: keep a margin.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "match3/editor/level_player.h"
#include "match3/match3_statics.h"
#include "match3/puzzle/quest_giver.h"
#include "online/online_match3_level_config.h"
#include "platform/time/clock.h"
#include "server_core.h"
#include "support/temp_dir.h"

namespace {

using namespace Quillmoor;
using nlohmann::json;

// Times one part of the rules on the Lua side: {"what", "seed"} -> {"seconds"}.
const char* kBenchModule = R"(local nk = require("nakama")
local random = require("online_match3_random")
local rules = require("online_match3_rules")
local levels = require("online_match3_levels")
nk.register_rpc(function(_, payload)
  local req = nk.json_decode(payload)
  local seed = req.seed
  if req.what == "draws" then
    local g = random.new(seed)
    local t = os.clock()
    for _ = 1, 1000 do random.next(g) end
    return nk.json_encode({ seconds = os.clock() - t })
  end
  local board = rules.new_board(levels.online_mask, seed)
  if req.what == "best_move" then
    local t = os.clock()
    local move = rules.best_move(board)
    return nk.json_encode({ seconds = os.clock() - t, found = move ~= nil })
  end
  local move = rules.best_move(board)
  local t = os.clock()
  local result = rules.try_swap(board, move.from, move.to)
  return nk.json_encode({ seconds = os.clock() - t, ops = #result.operations })
end, "bench_online_rules")
)";

class Server {
public:
    Server() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(GLIMMARK_SERVER_RUNTIME_DIR))
            if (entry.path().extension() == ".lua" || entry.path().extension() == ".json")
                fs::copy_file(entry.path(), dir_.Path() / entry.path().filename());
        std::ofstream(dir_.Path() / "bench_online_rules.lua") << kBenchModule;
        core_.LoadRuntime(dir_.Path());
    }
    json Call(const json& payload) {
        auto out = core_.CallRpc("bench_online_rules", {}, payload.dump());
        if (out.failure) throw std::runtime_error(out.failure->message);
        return json::parse(out.payload);
    }

private:
    TestSupport::TempDir dir_{"online-rules-bench"};
    GlimmarkServer::Core core_;
};

Server& TheServer() {
    static Server server;
    return server;
}

void LuaPart(benchmark::State& state, const char* what) {
    Server& server = TheServer();
    std::int32_t seed = 1;
    for (auto _ : state) {
        const json got = server.Call({{"what", what}, {"seed", seed}});
        state.SetIterationTime(got["seconds"].get<double>());
        seed = seed % 50 + 1;
    }
}

void BM_GeneratorThousandDraws(benchmark::State& state) { LuaPart(state, "draws"); }
BENCHMARK(BM_GeneratorThousandDraws)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LuaTurnOn9x9(benchmark::State& state) { LuaPart(state, "turn"); }
BENCHMARK(BM_LuaTurnOn9x9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LuaBestMoveOn9x9(benchmark::State& state) { LuaPart(state, "best_move"); }
BENCHMARK(BM_LuaBestMoveOn9x9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole server function: a new board, the bots' move found, the turn played, all as JSON.
void BM_RpcTurnOn9x9(benchmark::State& state) {
    Server& server = TheServer();
    std::int32_t seed = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.Call({{"what", "turn"}, {"seed", seed}}));
        seed = seed % 50 + 1;
    }
}
BENCHMARK(BM_RpcTurnOn9x9)->Unit(benchmark::kMillisecond);

// The engine's turn on the same level: the automatic player's move, played until the board rests.
void BM_EngineTurnOn9x9(benchmark::State& state) {
    auto clock = Platform::Clock::InstallFake();
    auto catalog = Online::OnlineMatch3LevelCatalog::LoadDefault();
    if (!catalog) {
        state.SkipWithError("no level catalogue");
        return;
    }
    std::int32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Match3::ResetMatch3Statics();
        auto level = catalog->LoadBoardData("online_mask");
        auto player = std::make_unique<Match3::Editor::LevelPlayer>(*level, nullptr, seed);
        player->RunUntilRest();
        auto move = player->BestMove();
        state.ResumeTiming();
        if (move) {
            player->Swipe(*move);
            Match3::QuestGiver::SetIsFinished(false);
            player->RunUntilRest();
        }
        state.PauseTiming();
        player.reset();
        level.reset();
        seed = seed % 50 + 1;
        state.ResumeTiming();
    }
    Match3::ResetMatch3Statics();
}
BENCHMARK(BM_EngineTurnOn9x9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
