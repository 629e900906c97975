// The built-in level list as start-up reads it. Figures:
//   BM_LevelHeadersOfTheLibrary - every built-in level's number and random-play flag, read from
//                                 the parser's events (the meta game's catalogue at start)
//   BM_FullParseOfTheLibrary    - every built-in level parsed into its board, as start-up did
// The texts come from the resources each time, as at start (the file reads are in both figures).
#include <benchmark/benchmark.h>

#include <string>

#include "match3/level/level_loader.h"

namespace {

using Quillmoor::Match3::Level::LevelLibrary;

// Reads every built-in level each iteration; `read` answers whether one read.
template <typename Read>
void ReadEveryLevel(benchmark::State& state, Read read) {
    const auto ids = LevelLibrary::Ids();
    if (ids.empty()) return state.SkipWithError("no built-in levels");
    for (auto _ : state) {
        int done = 0;
        for (const auto& id : ids) done += read(id) ? 1 : 0;
        if (done != static_cast<int>(ids.size())) return state.SkipWithError("a level did not read");
        benchmark::DoNotOptimize(done);
    }
}

void BM_LevelHeadersOfTheLibrary(benchmark::State& state) {
    ReadEveryLevel(state, [](const std::string& id) { return LevelLibrary::ReadHeader(id).Ok(); });
}
BENCHMARK(BM_LevelHeadersOfTheLibrary)->Unit(benchmark::kMillisecond);

void BM_FullParseOfTheLibrary(benchmark::State& state) {
    ReadEveryLevel(state, [](const std::string& id) { return LevelLibrary::Load(id).Ok(); });
}
BENCHMARK(BM_FullParseOfTheLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
