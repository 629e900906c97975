// One frame (update and render) of the home screen at 720x1280 on the software renderer: stage 1's
// room entered, the home UI hub, the icon layer with its header and the editor's markers over the
// room's first spots. Target: under 8 ms a frame.
//   BM_HomeScreenIdle         - nothing moves: the renderer repeats the unchanged frame
//   BM_HomeScreenIdleDrawn    - the same screen drawn in full every frame (what drawing it costs)
//   BM_HomeScreenIdleChatBadge(Drawn) - the same with the chat icon up and its count badge, drawn
//                               with the chat screens' theme (target: under 4 ms a frame)
//   BM_HomeScreenCounting     - the header counts an online receipt up, every frame drawn
//   BM_BootedHomeScreen       - the same screen as the game boots to it: the real start-up on a fresh
//                               data folder, stage 1 entered by the meta controller, its opening
//                               dialogues tapped through, the tutorial's first pointer up
//   BM_BootedHomeScreenDrawn  - the booted screen drawn in full every frame
// Counters: draw_calls (the renderer's, the last frame), ui_draw_calls and graphics_drawn (the UI's),
// shape_calls (text shaped during the run: an unchanged header shapes nothing), frames_repeated,
// receipts_counted, markers (the editor's markers on screen), chat_badge (1: the badge is up).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/wallet.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "main/chat_ui_wiring.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/text/text_layout.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "support/reset_statics.h"
#include "support/main/enter_first_stage.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign::Ui_Menus;

namespace {

// The chat icon shown (its level gate and connectivity aside) with an unread count.
void ShowChatBadge() {
    auto* chat = Platform::SceneObject::FindObjectOfType<ChatButton>(true);
    if (!chat) std::abort();
    chat->sceneObject().SetActive(true);
    chat->SetBadgeCount(3);
}

// 1 when the chat icon's badge is on screen with the theme's dot.
double ChatBadgeShown() {
    auto* chat = Platform::SceneObject::FindObjectOfType<ChatButton>(true);
    auto* badge = chat ? chat->badgeImage() : nullptr;
    return badge && badge->sceneObject().activeInHierarchy() &&
                   badge->sprite() == Chat::Presentation::ChatUiTheme::GetPresenceDotSprite()
               ? 1
               : 0;
}

struct HomeScreen {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    std::shared_ptr<Profile::PlayerProfileV3> profile = std::make_shared<Profile::PlayerProfileV3>();
    std::shared_ptr<OnlineWalletFeedback::MemoryStore> store = std::make_shared<OnlineWalletFeedback::MemoryStore>();
    GameUiManager* hub = nullptr;

    explicit HomeScreen(bool chatBadge = false) {
        Main::InstallChatUiTheme();
        OnlineWalletFeedback::UseStore(store);
        HomeDesign::StageScenes::Register("Level_1", HomeDesign::StageScenes::BuiltinFile("Level_1"));
        host.engine().scenes().LoadScene("Level_1");
        host.Step();
        profile->Wallet = std::make_shared<Economy::Wallet>();
        profile->State = std::make_shared<Profile::GameState>();
        profile->State->LastMatch3LevelWon = 6;
        profile->Wallet->SetValue(Economy::CurrencyName::Coin, 1250);
        profile->Wallet->SetValue(Economy::CurrencyName::Gem, 40);
        Platform::SceneObject& root = Platform::SceneObject::Create("GameUiManager");
        GameUiManager::BuildPrototype(root);
        hub = root.GetComponent<GameUiManager>();
        hub->Init();
        hub->SetProfile(profile.get());
        hub->SetState(profile.get(), nullptr, nullptr, nullptr, nullptr, false);
        hub->Open();
        hub->OpenSceneUiController();
        // The room entered as the home scene enters it, its first spots offered by their markers.
        auto* stage = Platform::SceneObject::FindObjectOfType<HomeDesign::Stage>();
        auto record = HomeDesign::StageRecords::Find("Level_1");
        if (!stage || !record) std::abort();
        stage->Enter(profile->Wallet, hub, *record, nullptr, nullptr, false);
        stage->PopulateItemSets();
        if (chatBadge) ShowChatBadge();
        host.RunFrames(120);  // past the header's open transition; labels shaped once
        Platform::TextStats::Reset();
    }
    ~HomeScreen() {
        OnlineWalletFeedback::UseStore(nullptr);
        Platform::TweenManager::ResetDefault();
    }
    void Report(benchmark::State& state) {
        state.counters["draw_calls"] = host.engine().renderer().drawCalls();
        state.counters["ui_draw_calls"] = Platform::UI::UiRenderer::lastDrawCalls();
        state.counters["graphics_drawn"] = Platform::UI::UiRenderer::lastGraphicsDrawn();
        state.counters["shape_calls"] = double(Platform::TextStats::shapeCalls.load());
        state.counters["frames_repeated"] = double(host.engine().renderer().framesRepeated());
        state.counters["receipts_counted"] = store->saves;
        state.counters["chat_badge"] = ChatBadgeShown();
        int markers = 0;
        if (auto* editor = hub->HomeEditorCanvas.Get())
            for (const auto& m : editor->UiElements()) markers += m && m->sceneObject().activeInHierarchy();
        state.counters["markers"] = markers;
    }
};

void BM_HomeScreenIdle(benchmark::State& state) {
    HomeScreen screen;
    for (auto _ : state) screen.host.Step();
    screen.Report(state);
}
BENCHMARK(BM_HomeScreenIdle)->Unit(benchmark::kMillisecond);

void BM_HomeScreenIdleDrawn(benchmark::State& state) {
    HomeScreen screen;
    screen.host.engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) screen.host.Step();
    screen.Report(state);
}
BENCHMARK(BM_HomeScreenIdleDrawn)->Unit(benchmark::kMillisecond);

void BM_HomeScreenIdleChatBadge(benchmark::State& state) {
    HomeScreen screen(true);
    for (auto _ : state) screen.host.Step();
    screen.Report(state);
}
BENCHMARK(BM_HomeScreenIdleChatBadge)->Unit(benchmark::kMillisecond);

void BM_HomeScreenIdleChatBadgeDrawn(benchmark::State& state) {
    HomeScreen screen(true);
    screen.host.engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) screen.host.Step();
    screen.Report(state);
}
BENCHMARK(BM_HomeScreenIdleChatBadgeDrawn)->Unit(benchmark::kMillisecond);

void BM_HomeScreenCounting(benchmark::State& state) {
    HomeScreen screen;
    screen.host.engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) {
        // A receipt always pending: the header counts one after another.
        if (!OnlineWalletFeedback::Peek()) screen.store->Add(Economy::CurrencyName::Coin, 500);
        screen.host.Step();
    }
    screen.Report(state);
}
BENCHMARK(BM_HomeScreenCounting)->Unit(benchmark::kMillisecond);

// The home screen the game boots to, with the hub, the icon layer, the header and the editor up.
struct BootedHomeScreen {
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "glimmark-bench-booted-home";
    std::unique_ptr<Platform::HeadlessHost> host;
    GameUiManager* hub = nullptr;

    BootedHomeScreen() {
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        Main::CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
        Main::BootGame(host->engine(), options);
        Main::TestBoot::EnterFirstStage(*host);
        hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        auto shown = [](const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); };
        if (!hub || !shown(hub->SceneUiController.Get()) || !shown(hub->SceneUiController->_topPanel.Get()) ||
            !shown(hub->HomeEditorCanvas.Get()))
            std::abort();
        host->RunFrames(120);
        Platform::TextStats::Reset();
    }
    ~BootedHomeScreen() {
        host.reset();
        Core::Controllers::Controller::Context.reset();
        ResetStatics();
        std::filesystem::remove_all(dataDir);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
        GameUiManager::ResetStatics();
    }
    void Report(benchmark::State& state) {
        state.counters["draw_calls"] = host->engine().renderer().drawCalls();
        state.counters["ui_draw_calls"] = Platform::UI::UiRenderer::lastDrawCalls();
        state.counters["graphics_drawn"] = Platform::UI::UiRenderer::lastGraphicsDrawn();
        state.counters["shape_calls"] = double(Platform::TextStats::shapeCalls.load());
        state.counters["frames_repeated"] = double(host->engine().renderer().framesRepeated());
        state.counters["chat_badge"] = ChatBadgeShown();
        int markers = 0;
        if (auto* editor = hub->HomeEditorCanvas.Get())
            for (const auto& m : editor->UiElements()) markers += m && m->sceneObject().activeInHierarchy();
        state.counters["markers"] = markers;
    }
};

void BM_BootedHomeScreen(benchmark::State& state) {
    BootedHomeScreen screen;
    for (auto _ : state) screen.host->Step();
    screen.Report(state);
}
BENCHMARK(BM_BootedHomeScreen)->Unit(benchmark::kMillisecond);

void BM_BootedHomeScreenDrawn(benchmark::State& state) {
    BootedHomeScreen screen;
    screen.host->engine().renderer().SetFrameRepeat(false);
    for (auto _ : state) screen.host->Step();
    screen.Report(state);
}
BENCHMARK(BM_BootedHomeScreenDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
