// The store debug panel's text from a full list of 250 entries, per pass (target: under 1 ms),
// with stack traces off and on, and lines that need escaping.

#include "economy/store/ui/store_debug_log_overlay.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

using Quillmoor::Store::StoreDebugLogOverlay;

namespace {

std::deque<StoreDebugLogOverlay::LogEntry> FullPanel(bool markup) {
    std::deque<StoreDebugLogOverlay::LogEntry> entries;
    for (int i = 0; i < StoreDebugLogOverlay::MaxLogEntries; ++i) {
        auto type = i % 10 == 0 ? StoreDebugLogOverlay::LogType::Error
                    : i % 5 == 0 ? StoreDebugLogOverlay::LogType::Warning
                                 : StoreDebugLogOverlay::LogType::Log;
        std::string message = "[StoreManager] Starting purchase for 'Gem100' (attempt " + std::to_string(i) + ").";
        if (markup) message += " <b>sku</b> & <color=#FF0000>";
        entries.push_back({"12:34:56", type, message, "#0 StoreManager::Buy\n#1 StoreProductItemUI::OnBuyClicked"});
    }
    return entries;
}

void BM_StoreLogText(benchmark::State& state) {
    const auto entries = FullPanel(state.range(1) != 0);
    const bool stack = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(StoreDebugLogOverlay::BuildLogText(entries, stack));
    state.SetLabel(std::string(stack ? "stack" : "no stack") + (state.range(1) ? ", escaped" : ""));
}
BENCHMARK(BM_StoreLogText)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
