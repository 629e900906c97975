// Moves per second of the automatic player on a 9x9 board without views: each iteration is a
// whole move (choosing the swap, the swap, every cascade, the refill and the reshuffle check);
// and the same move cycle alone, with the swap chosen outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "match3/editor/level_player.h"
#include "match3/level/level_loader.h"
#include "match3/match3_statics.h"
#include "match3/puzzle/quest_giver.h"
#include "platform/random/seeded_random.h"

namespace {

using namespace Quillmoor::Match3;

// Campaign level 15: a full 9x9 board with five colours (and the hidden spawner row above it).
// Its goal and moves are raised so the level never ends while the benchmark runs.
std::unique_ptr<BoardData> EndlessLevel() {
    auto loaded = Level::LevelLibrary::Load("15");
    if (!loaded.Ok()) return nullptr;
    for (auto& goal : loaded.level->questData.questDatas) goal->count = 1'000'000'000;
    loaded.level->questData.totalMoves = 1'000'000'000;
    return std::move(loaded.level);
}

// The endless level's player with its board at rest; Start skips the benchmark when it cannot.
struct EndlessPlay {
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Editor::LevelPlayer> player;

    bool Start(benchmark::State& state) {
        // Some goals draw from the app's generator: seeded, every run plays the same moves.
        Quillmoor::Platform::AppRandom::Instance().Reseed(1);
        level = EndlessLevel();
        if (!level || level->width != 9 || level->height != 10) {
            state.SkipWithError("level 15 is not a 9x9 built-in level");
            return false;
        }
        player = std::make_unique<Editor::LevelPlayer>(*level, nullptr, 1);
        if (!player->RunUntilRest()) {
            state.SkipWithError("the board did not come to rest");
            return false;
        }
        return true;
    }
};

void BM_AutoPlayerMove(benchmark::State& state) {
    ResetMatch3Statics();
    EndlessPlay play;
    if (!play.Start(state)) return;
    auto& player = play.player;
    std::int64_t moves = 0;
    for (auto _ : state) {
        auto move = player->BestMove();
        if (!move || !player->Swipe(*move) || !player->RunUntilRest()) {
            state.SkipWithError("the automatic player stopped");
            break;
        }
        ++moves;
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    player.reset();
    ResetMatch3Statics();
}
BENCHMARK(BM_AutoPlayerMove)->Unit(benchmark::kMicrosecond);

// One given valid swap through its cascades, the refill and the reshuffle check: the engine's
// own cost per move, without the search for the move. The move is timed by hand with the steady
// clock: pausing the benchmark's timer reads the thread's CPU clock twice a move, a system call
// that cost about a tenth of the move itself.
void BM_MoveCycleOnly(benchmark::State& state) {
    ResetMatch3Statics();
    EndlessPlay play;
    if (!play.Start(state)) return;
    auto& player = play.player;
    for (auto _ : state) {
        auto move = player->BestMove();
        const auto start = std::chrono::steady_clock::now();
        const bool played = move && player->Swipe(*move) && player->RunUntilRest();
        const auto end = std::chrono::steady_clock::now();
        if (!played) {
            state.SkipWithError("the automatic player stopped");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    player.reset();
    ResetMatch3Statics();
}
BENCHMARK(BM_MoveCycleOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The same first 2000 moves every run: for instruction counts (callgrind), which are only
// comparable over one sequence of moves.
BENCHMARK(BM_MoveCycleOnly)->Name("BM_MoveCycleOnly/first2000")->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
