// The built-in level list as start-up reads it. Figures:
//   BM_LevelHeadersOfTheLibrary - every built-in level's number and random-play flag, read from
//                                 the parser's events (the meta game's catalogue at start)
//   BM_FullParseOfTheLibrary    - every built-in level parsed into its board, as start-up did
// The texts come from the resources each time, as at start (the file reads are in both figures).
#include <benchmark/benchmark.h>

#include "match3/level/level_loader.h"

namespace {

using Quillmoor::Match3::Level::LevelLibrary;

void BM_LevelHeadersOfTheLibrary(benchmark::State& state) {
    const auto ids = LevelLibrary::Ids();
    if (ids.empty()) return state.SkipWithError("no built-in levels");
    for (auto _ : state) {
        int read = 0;
        for (const auto& id : ids) read += LevelLibrary::ReadHeader(id).Ok() ? 1 : 0;
        if (read != static_cast<int>(ids.size())) return state.SkipWithError("a header did not read");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_LevelHeadersOfTheLibrary)->Unit(benchmark::kMillisecond);

void BM_FullParseOfTheLibrary(benchmark::State& state) {
    const auto ids = LevelLibrary::Ids();
    if (ids.empty()) return state.SkipWithError("no built-in levels");
    for (auto _ : state) {
        int loaded = 0;
        for (const auto& id : ids) loaded += LevelLibrary::Load(id).Ok() ? 1 : 0;
        if (loaded != static_cast<int>(ids.size())) return state.SkipWithError("a level did not load");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_FullParseOfTheLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
