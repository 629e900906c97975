// The online screens: one frame of the UI controller's per-frame follow of the match state with
// nothing changed (target at most 100 µs, no label re-shaped), and headless frames at 720 x 1280
// (software renderer): the lobby up (target at most 4 ms), the search screen with the reel
// spinning at 420 (at most 4 ms) and with it stopped and nothing changed (at most 1 ms).

#include <benchmark/benchmark.h>

#include <memory>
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
#include "platform/text/text_layout_cache.h"
#include "platform/time/time.h"
#include "platform/ui/text_label.h"
#include "support/online/framed_online_board.h"
#include "support/reset_statics.h"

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

// ---- the match display ----
// One frame of the in-match display's refresh (turn line, timer, four cards, board dimmer, shield
// and the lost-connection box) with nothing changed (target at most 200 us), and the whole
// headless frame at 720 x 1280 with the framed board under it (target at most 4 ms), also drawn
// in full every frame (the path to compare with), and while the local turn's timer runs. "renders"
// and "shaped" count the right-to-left refreshes and the text layouts made while measuring: 0
// means no label was shaped again.

// A four-player match on the framed board, an opponent's connection lost: every part shows.
struct MatchDisplayScene {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    std::unique_ptr<Online::Testing::FramedOnlineBoard> board;
    OnlineUi::OnlineMatch3UiController* ui = nullptr;

    MatchDisplayScene() {
        Testing::ResetAllStatics();
        board = std::make_unique<Online::Testing::FramedOnlineBoard>();
        ui = &OnlineUi::OnlineMatch3UiRoot::Build(board->controller->sceneObject());
        host.Step();
        Online::Json s = Online::Testing::FramedOnlineBoard::Snapshot();
        s["playerOrder"] = Online::Json::array({"me", "rival", "b3", "__bot_4"});
        s["currentPlayerId"] = "me";
        s["scores"] = {{"me", 120}, {"rival", 95}, {"b3", 60}, {"__bot_4", 40}};
        s["playerLabels"] = {{"me", "شما"}, {"rival", "سارا"}, {"b3", "Ali"}};
        board->controller->State().TargetPlayerCount = 4;
        board->Sync(s);
        for (int i = 0; i < 600 && State().UiPhase != Online::OnlineMatch3UiPhase::InGame; ++i) host.Step();
        State().WaitingForReconnect = true;
        HoldDeadline();
        host.RunFrames(60);
    }
    ~MatchDisplayScene() {
        board.reset();
        Testing::ResetAllStatics();
    }
    Online::OnlineMatch3State& State() { return board->controller->State(); }
    // The box's second stays where it is.
    void HoldDeadline() { State().ReconnectDeadline = static_cast<float>(Platform::Time::realtimeSinceStartup() + 30.5); }
    bool AllShown() {
        return ui->reconnectOverlay && ui->reconnectOverlay->activeInHierarchy() && ui->fourthPlayerCorner &&
               ui->fourthPlayerCorner->root->activeInHierarchy() && ui->turnStatusRtl &&
               !ui->turnStatusRtl->text().empty();
    }
};

void BM_MatchDisplayRefreshUnchanged(benchmark::State& state) {
    MatchDisplayScene scene;
    if (!scene.AllShown()) {
        state.SkipWithError("the match display is not complete");
        return;
    }
    auto& match = scene.State();
    const auto renders = Online::OnlineMatch3RtlLabel::RenderCount();
    const auto shaped = Platform::TextLayoutCache::Shared().Misses();
    for (auto _ : state) {
        scene.ui->RefreshInGameHud(match);
        scene.ui->RefreshBoardTurnOverlay(match);
        scene.ui->RefreshInputShield();
        scene.ui->RefreshReconnectOverlay(match);
    }
    state.counters["renders"] = static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - renders);
    state.counters["shaped"] = static_cast<double>(Platform::TextLayoutCache::Shared().Misses() - shaped);
}
BENCHMARK(BM_MatchDisplayRefreshUnchanged)->Unit(benchmark::kMicrosecond);

// `redrawn`: every frame drawn in full, board included; otherwise a still frame may repeat the
// last one, as the game's frames do.
void MatchDisplayFrame(benchmark::State& state, bool redrawn) {
    MatchDisplayScene scene;
    if (!scene.AllShown()) {
        state.SkipWithError("the match display is not complete");
        return;
    }
    if (redrawn) scene.host.engine().renderer().SetFrameRepeat(false);
    scene.HoldDeadline();
    scene.host.Step();
    const auto renders = Online::OnlineMatch3RtlLabel::RenderCount();
    const auto shaped = Platform::TextLayoutCache::Shared().Misses();
    for (auto _ : state) {
        scene.HoldDeadline();
        scene.host.Step();
    }
    state.counters["renders"] = static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - renders);
    state.counters["shaped"] = static_cast<double>(Platform::TextLayoutCache::Shared().Misses() - shaped);
}

void BM_MatchDisplayFrame720x1280(benchmark::State& state) { MatchDisplayFrame(state, false); }
BENCHMARK(BM_MatchDisplayFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_MatchDisplayFrame720x1280Redrawn(benchmark::State& state) { MatchDisplayFrame(state, true); }
BENCHMARK(BM_MatchDisplayFrame720x1280Redrawn)->Unit(benchmark::kMillisecond);

// The local player's turn with its timer running down from 15 s again and again: the last eight
// seconds pulse every frame; only the changed parts are drawn.
void BM_MatchDisplayFrameTimerRunning(benchmark::State& state) {
    MatchDisplayScene scene;
    auto& match = scene.State();
    match.WaitingForReconnect = false;
    scene.board->controller->UpdateInputForCurrentTurn();
    match.TurnCountdownDisplay = 15;
    scene.host.RunFrames(5);
    if (!scene.board->controller->CanAcceptLocalInput()) {
        state.SkipWithError("the local turn is not open");
        return;
    }
    const auto renders = Online::OnlineMatch3RtlLabel::RenderCount();
    for (auto _ : state) {
        if (match.TurnCountdownDisplay < 1) match.TurnCountdownDisplay = 15;
        scene.host.Step();
    }
    state.counters["renders"] = static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - renders);
}
BENCHMARK(BM_MatchDisplayFrameTimerRunning)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// ---- the end screen ----
//   BM_MatchEndFrameCounting720x1280 - one frame of the end screen while the scores count up,
//                                      software renderer (target <= 4 ms); "renders" counts the
//                                      score label's re-shapes a frame (1: only the changed one)
//   BM_SettlementRoundTripLoopback   - the reward settler's "online_match3_settle" over loopback
//                                      HTTP to the local server's core, reply mirrored into the
//                                      wallet (target <= 10 ms)

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "online/economy/online_match3_reward_settler.h"
#include "online/online_match3_state.h"
#include "online/online_statics.h"
#include "platform/nakama/client.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/time/time.h"
#include "support/fake_nakama_server.h"

namespace {

using MatchEndSettlement = Quillmoor::Online::OnlineMatch3RewardSettler::Settlement;

void BM_MatchEndFrameCounting720x1280(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    auto& ui = Lobby(host);
    ui.settleReward = [](const Online::OnlineMatch3State& s) {
        return Platform::Task<std::optional<MatchEndSettlement>>::FromResult(MatchEndSettlement{s.MatchId, "me", "loss", 0, 0});
    };
    auto& s = ui.Controller()->State();
    s.MatchId = "bench-match";
    s.LocalPlayerId = "me";
    s.PlayerOrder = {"me", "rival"};
    s.PlayerLabels["me"] = "سارا";
    s.PlayerLabels["rival"] = "دارا";
    s.Scores["me"] = 12345;
    s.Scores["rival"] = 9876;
    s.WinnerId = "me";
    s.GamePhase = "finished";
    s.UiPhase = Online::OnlineMatch3UiPhase::MatchEnd;
    host.RunFrames(10);
    host.engine().renderer().SetFrameRepeat(false);
    const auto before = Online::OnlineMatch3RtlLabel::RenderCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The count walks from 0 to the scores over and over, a new text every frame.
        ui.resultScoreStartedAt = Platform::Time::realtimeSinceStartup() - static_cast<double>(frames++ % 55) / 60.0;
        host.Step();
    }
    state.counters["renders"] =
        static_cast<double>(Online::OnlineMatch3RtlLabel::RenderCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_MatchEndFrameCounting720x1280)->Unit(benchmark::kMillisecond);

void BM_SettlementRoundTripLoopback(benchmark::State& state) {
    namespace Nk = Platform::Nakama;
    namespace G = GlimmarkServer;
    Online::ResetOnlineStatics();
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    auto wallet = std::make_shared<Economy::Wallet>();
    wallet->RepairAfterJsonLoad();
    Economy::EconomyService::SetProfileWalletSource([wallet] { return wallet; });
    Platform::HeadlessHost host;
    Quillmoor::Testing::FakeNakamaServer server;
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    server.Start();
    auto api = std::make_shared<Nk::Client>(server.NetOptions());
    auto pump = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    };
    auto login = api->AuthenticateDeviceAsync("bench-settlement-loopback");
    pump([&] { return login.IsCompleted(); });
    const Nk::Session session = login.Result();
    const std::string user = session.UserId();
    // Won matches for the server to pay, one a round.
    constexpr int kSettlementRounds = 300;
    std::vector<G::StorageWrite> results;
    for (int i = 1; i <= kSettlementRounds + 5; ++i) {
        G::StorageWrite w;
        w.collection = "online_match3";
        w.key = "result:bench" + std::to_string(i);
        w.userId = user;
        w.value = {{"outcome", "win"}};
        w.permissionWrite = 0;
        results.push_back(std::move(w));
    }
    server.Core().Data().WriteObjects(std::nullopt, results);
    Online::OnlineMatch3Hub hub;
    hub.isConnected = [] { return true; };
    hub.localUserId = [user] { return user; };
    hub.client = [api] { return api; };
    hub.session = [session] { return std::optional<Nk::Session>(session); };
    Online::OnlineMatch3State match;
    match.LocalPlayerId = user;
    match.WinnerId = user;
    match.GamePhase = "finished";
    int n = 0;
    for (auto _ : state) {
        match.MatchId = "bench" + std::to_string(++n);
        auto settle = Online::OnlineMatch3RewardSettler::TrySettleAsync(&match, hub);
        if (!pump([&] { return settle.IsCompleted(); }) || !settle.IsCompletedSuccessfully() || !settle.Result()) {
            state.SkipWithError("the settlement failed");
            break;
        }
    }
    Economy::EconomyService::SetProfileWalletSource(nullptr);
    Economy::EconomyService::ResetForTests();
}
BENCHMARK(BM_SettlementRoundTripLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace
