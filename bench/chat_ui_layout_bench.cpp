// The chat screens' run-time repair, headless, on templates as bare as the rules accept (the
// screens run it on every open). Target: at most 2 ms for each.
//   BM_RepairBareHub           - a hub window (panel, header, a tab bar of three tabs, content,
//                                close button): input blocking, panel chrome, hub layout, layer
//                                order and input
//   BM_RepairBareGroupDetails  - a group details window (panel, header, name, description, a
//                                requests section, two footer docks): input blocking, panel
//                                chrome, group details layout and the insets for three requests
// Each iteration builds a fresh template outside the timing and destroys it after.
#include <benchmark/benchmark.h>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::ChatUiStandard;
using Platform::SceneObject;

// Returns the new child, not the parent, so nested calls spell a path:
// LayoutBenchChild(LayoutBenchChild(panel, "Header"), "Title") gives Panel/Header/Title. The
// RectTransform is ensured here, before a caller adds a label, image or button to the object.
SceneObject& LayoutBenchChild(SceneObject& parent, const char* name) {
    SceneObject& o = parent.CreateChild(name);
    Platform::UI::EnsureRectTransform(o);
    return o;
}

// Builds the part both windows share. Panel has to stay the first child, because both benchmarks
// fetch it with GetChild(0), and the window needs its own Canvas and GraphicRaycaster, because
// RepairWindow looks both up on it. No sizes or anchors are set here.
SceneObject& LayoutBenchWindow(SceneObject& canvas) {
    SceneObject& window = LayoutBenchChild(canvas, "Window");
    window.AddComponent<Platform::UI::Canvas>();
    window.AddComponent<Platform::UI::GraphicRaycaster>();
    SceneObject& panel = LayoutBenchChild(window, "Panel");
    LayoutBenchChild(LayoutBenchChild(panel, "Header"), "Title").AddComponent<Platform::UI::TextLabel>();
    LayoutBenchChild(panel, "CloseBtn").AddComponent<Platform::UI::Button>();
    return window;
}

// Has the same 720 x 1280 size as the headless host. Each benchmark makes it once, before its
// loop, and hangs every iteration's window under it.
SceneObject& LayoutBenchCanvas() {
    SceneObject& canvas = SceneObject::Create("Canvas");
    Platform::UI::EnsureRectTransform(canvas).SetSizeDelta({720, 1280});
    canvas.AddComponent<Platform::UI::Canvas>();
    return canvas;
}

// The first repair steps of both benchmarks. It is called with the clock running, so the three
// component look-ups count towards the figure along with the repair itself.
void RepairWindow(SceneObject& window) {
    ChatUiLayoutUtility::ConfigureOverlayWindow(window.GetComponent<Platform::UI::RectTransform>(),
                                                window.GetComponent<Platform::UI::Canvas>(),
                                                window.GetComponent<Platform::UI::GraphicRaycaster>(), 130);
    ChatUiStandard::ApplyPanelChrome(&window);
}

// The host is never stepped inside the loop, so the figure covers the repair calls themselves and
// no drawn frame.
void BM_RepairBareHub(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    SceneObject& canvas = LayoutBenchCanvas();
    for (auto _ : state) {
        // The loop hands over a running clock, so each iteration pauses it first and has to leave
        // it running at the end; that is why a resume directly precedes this pause from the second
        // iteration on.
        state.PauseTiming();
        SceneObject& window = LayoutBenchWindow(canvas);
        SceneObject& panel = window.GetChild(0);
        SceneObject& navigation = LayoutBenchChild(panel, "Navigation");
        // Adds six objects in all: three tabs, each with an image, a button and one label child.
        for (const char* tab : {"DirectTab", "GroupsTab", "FriendsTab"}) {
            SceneObject& t = LayoutBenchChild(navigation, tab);
            t.AddComponent<Platform::UI::Image>();
            t.AddComponent<Platform::UI::Button>();
            LayoutBenchChild(t, "Label").AddComponent<Platform::UI::TextLabel>();
        }
        LayoutBenchChild(panel, "ContentRoot");
        state.ResumeTiming();
        RepairWindow(window);
        ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
        ChatUiLayoutUtility::ApplyHubLayout(&window);
        ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
        ChatUiLayoutUtility::EnsureOverlayInputEnabled(&window);
        state.PauseTiming();
        // Takes the window down with its children, so the canvas holds one window at a time and
        // the next repair starts from a bare template instead of an already repaired one.
        Platform::DestroyImmediate(window);
        state.ResumeTiming();
    }
}
// Reported in microseconds, so the 2 ms target reads as 2000 here.
BENCHMARK(BM_RepairBareHub)->Unit(benchmark::kMicrosecond);

void BM_RepairBareGroupDetails(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    SceneObject& canvas = LayoutBenchCanvas();
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject& window = LayoutBenchWindow(canvas);
        SceneObject& panel = window.GetChild(0);
        LayoutBenchChild(panel, "GroupName").AddComponent<Platform::UI::TextLabel>();
        LayoutBenchChild(panel, "Description").AddComponent<Platform::UI::TextLabel>();
        LayoutBenchChild(LayoutBenchChild(panel, "RequestsSection"), "RequestsHeader");
        // Each call creates a child and does not look for an existing one, so the panel ends up
        // with two siblings named FooterDock, one holding LeaveButton and the other JoinButton.
        LayoutBenchChild(LayoutBenchChild(panel, "FooterDock"), "LeaveButton");
        LayoutBenchChild(LayoutBenchChild(panel, "FooterDock"), "JoinButton");
        state.ResumeTiming();
        RepairWindow(window);
        ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
        // This call and the insets below take the panel, while the hub layout and the other repair
        // steps take the window.
        ChatUiLayoutUtility::ApplyGroupDetailsLayout(&panel);
        // The returned value is handed to DoNotOptimize so that the compiler has to treat it as
        // used.
        benchmark::DoNotOptimize(ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(&panel, true, 3));
        ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
        ChatUiLayoutUtility::EnsureOverlayInputEnabled(&window);
        state.PauseTiming();
        Platform::DestroyImmediate(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepairBareGroupDetails)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
