// Cost of laying out Persian text: a full shape, a cached label, drawing into a bitmap, and
// wrapping one long unbroken word (text from outside, such as a player's name, must not stall a frame).
// BM_RawShapeWholeString is the yardstick for the full shape: HarfBuzz alone shaping the same
// label as one run in the same face, which no layout can beat.

#include <benchmark/benchmark.h>
#include <hb.h>

#include "platform/text/text_layout.h"
#include "platform/text/text_layout_cache.h"
#include "platform/text/text_renderer.h"

using namespace Quillmoor::Platform;

namespace {

TextLayoutSettings Label() {
    TextLayoutSettings s;
    s.text = "به سرور متصل نیستید. لطفا اتصال اینترنت را بررسی کنید و دوباره تلاش کنید (کد 12)";
    s.size = 32;
    s.width = 600;
    s.align = TextAlign::Right;
    return s;
}

void BM_LayoutUncached(benchmark::State& state) {
    const TextLayoutSettings s = Label();
    FontLibrary::Shared();
    const auto before = TextStats::shapeCalls.load();
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText(s));
    state.counters["shapes/iter"] = benchmark::Counter(static_cast<double>(TextStats::shapeCalls.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayoutUncached);

void BM_RawShapeWholeString(benchmark::State& state) {
    const TextLayoutSettings s = Label();
    FontFace* face = FontLibrary::Shared().Chain(s.font, false).faces.at(0);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_language_t fa = hb_language_from_string("fa", -1);
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, s.text.data(), static_cast<int>(s.text.size()), 0, -1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
        hb_buffer_set_script(buffer, HB_SCRIPT_ARABIC);
        hb_buffer_set_language(buffer, fa);
        hb_shape(face->HbFont(), buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    hb_buffer_destroy(buffer);
}
BENCHMARK(BM_RawShapeWholeString);

void BM_LayoutCachedLabel(benchmark::State& state) {
    TextLayoutCache cache(64);
    const TextLayoutSettings s = Label();
    cache.Get(s);
    const auto before = TextStats::shapeCalls.load();
    for (auto _ : state) benchmark::DoNotOptimize(cache.Get(s));
    state.counters["shapes"] = static_cast<double>(TextStats::shapeCalls.load() - before);  // stays 0
}
BENCHMARK(BM_LayoutCachedLabel);

void BM_RenderToBitmap(benchmark::State& state) {
    const TextLayout layout = LayoutText(Label());
    for (auto _ : state) benchmark::DoNotOptimize(RenderTextLayout(layout, TextColor{30, 30, 30, 255}));
}
BENCHMARK(BM_RenderToBitmap);

// One word of `range(0)` characters wrapped at 600 px: grows with the length, not its square.
void BM_WrapLongWord(benchmark::State& state) {
    TextLayoutSettings s;
    s.text.reserve(static_cast<std::size_t>(state.range(0)));
    for (int i = 0; i < state.range(0); ++i) s.text.push_back(static_cast<char>('a' + i % 26));
    s.size = 32;
    s.width = 600;
    FontLibrary::Shared();
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText(s));
}
BENCHMARK(BM_WrapLongWord)
    ->Arg(4 << 10)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
