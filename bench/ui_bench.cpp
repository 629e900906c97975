// One frame of the UI demo screen (about 200 elements, 30 labels) at 720x1280, headless:
// update (tweens, event system, layout pass) and render into the software surface.
//   BM_StillCanvasLayout2000  - the layout pass of a canvas of 2,000 rectangles at rest (nothing
//                               moved since the last pass: it should cost next to nothing)
//   BM_MovingCanvasLayout2000 - the same with one rectangle moved before each pass (the whole
//                               tree laid out again: the cost a still canvas no longer pays)
#include <benchmark/benchmark.h>

#include "platform/app/headless_host.h"
#include "platform/text/text_layout.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/demo/demo_ui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

using namespace Quillmoor::Platform;

namespace {

void BM_DemoUiFrame(benchmark::State& state) {
    HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
    host.engine().scenes().RegisterScene("Demo", [](Scene& s) { UI::Demo::BuildDemoUiScene(s); });
    host.engine().scenes().LoadScene("Demo");
    host.RunFrames(120);  // past the intro tween; labels laid out and drawn once
    TextStats::Reset();
    host.engine().renderer().SetFrameRepeat(false);  // every frame drawn in full, even a still one
    for (auto _ : state) host.Step();
    state.counters["graphics_drawn"] = UI::UiRenderer::lastGraphicsDrawn();
    state.counters["draw_calls"] = UI::UiRenderer::lastDrawCalls();
    state.counters["shape_calls"] = double(TextStats::shapeCalls.load());
    TweenManager::ResetDefault();
}
BENCHMARK(BM_DemoUiFrame)->Unit(benchmark::kMillisecond);

// The same frame without drawing: the toolkit's own update cost.
void BM_DemoUiUpdateOnly(benchmark::State& state) {
    HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
    host.engine().scenes().RegisterScene("Demo", [](Scene& s) { UI::Demo::BuildDemoUiScene(s); });
    host.engine().scenes().LoadScene("Demo");
    host.RunFrames(120);
    SceneObject* canvas = SceneObject::Find("DemoCanvas");
    auto* c = canvas ? canvas->GetComponent<UI::Canvas>() : nullptr;
    for (auto _ : state) {
        TweenManager::Default().Update(1.0 / 60, 1.0 / 60);
        if (c) c->UpdateCanvas();
    }
    TweenManager::ResetDefault();
}
BENCHMARK(BM_DemoUiUpdateOnly)->Unit(benchmark::kMicrosecond);

// Reference: a frame with nothing on screen (clear and present of the software surface), drawn
// each time rather than repeated.
void BM_EmptyFrame(benchmark::State& state) {
    HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
    host.engine().renderer().SetFrameRepeat(false);
    host.RunFrames(2);
    for (auto _ : state) host.Step();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// 2,000 rectangles under one screen canvas: 40 panels of 7 rows of 7 cells.
struct BigCanvas {
    HeadlessHost host{HeadlessOptions{720, 1280, 1.0 / 60}};
    UI::Canvas* canvas = nullptr;
    UI::RectTransform* moved = nullptr;
    int nodes = 0;

    BigCanvas() {
        SceneObject& root = SceneObject::Create("BigCanvas");
        UI::EnsureRectTransform(root);
        canvas = &UI::AddScreenCanvas(root, 0);
        auto add = [&](SceneObject& parent, const char* name, Vector2 size) -> SceneObject& {
            SceneObject& o = parent.CreateChild(name);
            auto& rt = UI::EnsureRectTransform(o);
            rt.SetSizeDelta(size);
            ++nodes;
            return o;
        };
        for (int p = 0; p < 40; ++p) {
            SceneObject& panel = add(root, "Panel", {600, 600});
            for (int r = 0; r < 7; ++r) {
                SceneObject& row = add(panel, "Row", {600, 80});
                row.GetComponent<UI::RectTransform>()->SetAnchoredPosition({0, 80.0f * static_cast<float>(r)});
                for (int c = 0; c < 6; ++c) {
                    SceneObject& cell = add(row, "Cell", {80, 80});
                    cell.GetComponent<UI::RectTransform>()->SetAnchoredPosition({90.0f * static_cast<float>(c), 0});
                }
            }
        }
        moved = root.GetChild(0).GetComponent<UI::RectTransform>();
        host.RunFrames(2);
    }
};

void BM_StillCanvasLayout2000(benchmark::State& state) {
    BigCanvas b;
    b.canvas->UpdateCanvas();
    for (auto _ : state) b.canvas->UpdateCanvas();
    state.counters["nodes"] = b.nodes;
}
BENCHMARK(BM_StillCanvasLayout2000)->Unit(benchmark::kMicrosecond);

void BM_MovingCanvasLayout2000(benchmark::State& state) {
    BigCanvas b;
    float x = 0;
    for (auto _ : state) {
        x = x > 0 ? 0.0f : 1.0f;
        b.moved->SetAnchoredPosition({x, 0});
        b.canvas->UpdateCanvas();
    }
    state.counters["nodes"] = b.nodes;
}
BENCHMARK(BM_MovingCanvasLayout2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
