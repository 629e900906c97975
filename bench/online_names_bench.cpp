// Player names on the online screens: formatting a 40-character Persian name with marks and ZWNJ
// for a name slot (target at most 5 µs), and the per-frame check of a right-to-left label whose
// text did not change (target at most 200 ns, and no re-render).

#include <benchmark/benchmark.h>

#include <string>

#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"
#include "platform/ui/text_label.h"

namespace {

using namespace Quillmoor;

std::string PersianName40() {
    // 40 characters: letters, a fatha and a shadda on some, ZWNJs inside compounds.
    std::string name = "مهرآفرین\u200Cدخت بَّهاری\u200Cنژاد کوهستانی\u200Cتبار";
    while (Platform::DecodeUtf8(name).size() < 40) name += "ن";
    return name;
}

void BM_FormatForDisplay(benchmark::State& state) {
    const std::string name = PersianName40();
    for (auto _ : state) benchmark::DoNotOptimize(Online::OnlineMatch3PlayerDisplayNames::FormatForDisplay(name));
}
BENCHMARK(BM_FormatForDisplay);

void BM_RtlLabelFrameCheckUnchanged(benchmark::State& state) {
    Platform::HeadlessHost host;
    auto& object = Platform::SceneObject::Create("Label");
    auto& label = object.AddComponent<Platform::UI::TextLabel>();
    label.SetText("امتیاز ۱۲۰ از ۵۰۰");
    auto& rtl = object.AddComponent<Online::OnlineMatch3RtlLabel>();
    const auto before = Online::OnlineMatch3RtlLabel::RenderCount();
    for (auto _ : state) rtl.CheckForChange();
    state.counters["renders"] = static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - before);
}
BENCHMARK(BM_RtlLabelFrameCheckUnchanged);

}  // namespace

BENCHMARK_MAIN();
