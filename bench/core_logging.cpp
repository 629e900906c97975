// Cost of a game log line: accepted (buffered, no console), refused by the filter, and the
// facade call that writes nothing.

#include "core/logging/game_log.h"
#include "core/logging/log.h"
#include "core/logging/log_buffer.h"

#include <benchmark/benchmark.h>

using namespace Tolme::Logging;

namespace {

// Settings are captured by value, so the source stays valid after this function returns. Clearing
// the buffer keeps lines of an earlier benchmark out of the next one.
void Setup(LogLevel minimum) {
    GameLogSettings settings;
    settings.minimumLevel = minimum;
    GameLog::SetSettingsSource([settings] { return std::optional<GameLogSettings>(settings); });
    GameLog::SetConsoleSink([](GameLog::ConsoleOutput, std::string_view) {});
    LogBuffer::Clear();
}

void BM_InfoBuffered(benchmark::State& state) {
    Setup(LogLevel::Debug);
    for (auto _ : state) GameLog::Info(LogCategory::Match3, "Board", "cell 3,4 cleared", "Clear");
}
BENCHMARK(BM_InfoBuffered);

// The minimum is Error, so the same Info call as in BM_InfoBuffered is refused and the two figures
// compare directly.
void BM_InfoFilteredOut(benchmark::State& state) {
    Setup(LogLevel::Error);
    for (auto _ : state) GameLog::Info(LogCategory::Match3, "Board", "cell 3,4 cleared", "Clear");
}
BENCHMARK(BM_InfoFilteredOut);

void BM_FacadeDebug(benchmark::State& state) {
    for (auto _ : state) Quillmoor::Logger::Log::Debug("FSM", "[Board][Swap] -> [Match]");
}
BENCHMARK(BM_FacadeDebug);

void BM_BufferedFromFourThreads(benchmark::State& state) {
    // The settings are shared by all four threads, so one thread sets them. The library holds
    // every thread at the loop's start until all have arrived, so no line is logged before Setup
    // is done.
    if (state.thread_index() == 0) Setup(LogLevel::Debug);
    for (auto _ : state) GameLog::Info(LogCategory::Network, "Socket", "frame received");
}
BENCHMARK(BM_BufferedFromFourThreads)->Threads(4);

}  // namespace

BENCHMARK_MAIN();
