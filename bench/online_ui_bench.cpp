// The online screens: one frame of the UI controller's per-frame follow of the match state with
// nothing changed (target at most 100 µs, no label re-shaped), and headless frames at 720 x 1280
// (software renderer): the lobby up (target at most 4 ms), the search screen with the reel
// spinning at 420 (at most 4 ms) and with it stopped and nothing changed (at most 1 ms).

#include <benchmark/benchmark.h>

#include <string_view>

#include "online/names/online_match3_rtl_label.h"
#include "online/online_match3_controller.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "online_ui/search/online_opponent_search_reel.h"
#include "platform/app/headless_host.h"
#include "platform/render/renderer.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/text_label.h"

namespace {

using namespace Quillmoor;

// A root with the online screens bound to its session, in the lobby, settled.
OnlineUi::OnlineMatch3UiController& Lobby(Platform::HeadlessHost& host) {
    Online::OnlineMatch3Root::RegisterPrototype();
    Online::OnlineMatch3Root::Extension() = [](Platform::SceneObject& r) { OnlineUi::OnlineMatch3UiRoot::Build(r); };
    auto& root = Platform::Instantiate(std::string_view(Online::OnlineMatch3Root::PrototypeName));
    auto* ui = root.GetComponentInChildren<OnlineUi::OnlineMatch3UiController>(true);
    host.RunFrames(30);
    return *ui;
}

void BM_UiFollowFrameUnchanged(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    auto& ui = Lobby(host);
    auto& turn = ui.turnCounterText->sceneObject().CreateChild("PersianTurnCounter").AddComponent<Platform::UI::TextLabel>();
    ui.turnCounterRtl = &turn;
    ui.turnCounterText->SetText("12");
    host.Step();
    const auto before = Online::OnlineMatch3RtlLabel::RenderCount();
    for (auto _ : state) {
        ui.SyncPhaseFromGameState(ui.Controller()->State());
        ui.ShowPhase(ui.visiblePhase());
    }
    state.counters["renders"] = static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - before);
}
BENCHMARK(BM_UiFollowFrameUnchanged);

void BM_LobbyFrame720x1280(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    Lobby(host);
    host.engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) host.Step();
}
BENCHMARK(BM_LobbyFrame720x1280)->Unit(benchmark::kMillisecond);

// The search screen with its reel held at `speed` (0: stopped).
void SearchFrame(benchmark::State& state, float speed) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    auto& ui = Lobby(host);
    auto* reel = ui.matchmakingScreen->opponentReel.Get();
    reel->initialScrollSpeed = reel->minSearchScrollSpeed = speed > 0 ? speed : 420;
    ui.StartMatchmaking(2);
    host.RunFrames(30);
    if (speed <= 0) {
        reel->StopScroll();
        ui.AbandonFromNavigation();  // the search timer stops too: nothing changes on screen
        host.RunFrames(5);
    }
    // A still frame may repeat the last one, as the game's frames do; a turning reel draws in full.
    if (speed > 0) host.engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) host.Step();
    state.counters["speed"] = reel->IsScrolling() ? reel->currentSpeed() : 0;
}

void BM_SearchFrameSpinning(benchmark::State& state) { SearchFrame(state, 420); }
BENCHMARK(BM_SearchFrameSpinning)->Unit(benchmark::kMillisecond);

void BM_SearchFrameStopped(benchmark::State& state) { SearchFrame(state, 0); }
BENCHMARK(BM_SearchFrameStopped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
