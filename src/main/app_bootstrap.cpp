#include "main/app_bootstrap.h"

#include "chat/application/chat_application_service.h"
#include "home_ui/routers/chat_router.h"
#include "core/startup/core_hooks.h"
#include "core/startup/scene_crossfade_overlay.h"
#include "economy/purchase_input_overlay.h"
#include "economy/store/ui/store_sample_scene.h"
#include "platform/device/device.h"
#include "platform/ui/demo/demo_ui.h"

#include "home_design/debug/home_stage_debug.h"
#include "home_design/debug/story_video_debug.h"
#include "home_design/story_videos.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/photo/room_photo_prototype.h"
#include "main/chat_ui_wiring.h"
#include "main/dev/chat_console.h"
#include "main/dev/ads_demo.h"
#include "main/dev/arena_panel_demo.h"
#include "main/dev/online_entry_demo.h"
#include "main/dev/auto_online.h"
#include "main/dev/dev_direct_chat.h"
#include "main/dev/online_match3_debug.h"
#include "main/dev/online_preview.h"
#include "main/home_stage_entry.h"
#include "main/level_entry.h"
#include "main/dev/level_runner.h"
#include "main/dev/market_admin.h"
#include "main/dev/shop_demo.h"
#include "online/root/online_match3_root.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "online_ui/arenas/online_board_selection_panel.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "main/startup_wiring.h"
#include "match3_view/board/puzzle_camera.h"
#include "home_ui/standin_online_match3.h"
#include "online/economy/online_entry_confirmation_view.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "match3_view/demo/board_look_demo.h"
#include "match3_view/match3_debug_scene.h"
#include "server/hub/nakama_controller_notify.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/files/app_paths.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "platform/video/ffmpeg_video_decoder.h"

namespace Quillmoor::Main {

namespace {
using namespace Quillmoor::Platform;

// The boot screen: nothing to show yet; the back key (Escape) closes the app.
class BootScreen : public Component {
protected:
    void Update() override {
        if (Input::backKeyDown()) Engine::Require().Quit();
    }
};
}  // namespace

void InstallCoreHooks() {
    using HomeDesign::Controllers::CoreHooks;
    // The home hub's chat service sits above the home folders.
    HomeDesign::Ui_Menus::ChatRouter::ServiceFactory() = [] {
        return std::make_unique<Chat::Application::ChatApplicationService>();
    };
    CoreHooks::InstallGameInputBlock([] { return Payment::PurchaseInputOverlay::BlocksGameInput(); });
    CoreHooks::InstallLaunchModeListener(
        [](HomeDesign::Controllers::GameMode mode) { Server::NakamaLaunchMode::NotifyLaunchModeChanged(mode); });
}

void PrepareEnvironment(const CommandLineOptions& options) {
    if (!options.headless) {
        // A player at the window gets the social and market links in the browser.
        Platform::DesktopDevice::Options device;
        device.allowLaunchingUrls = true;
        Platform::Device::Use(std::make_shared<Platform::DesktopDevice>(device));
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

EngineOptions MakeEngineOptions(const CommandLineOptions& options) {
    EngineOptions eo;
    eo.display = options.headless ? "headless" : "window";
    eo.window.width = 720;
    eo.window.height = 1280;
    eo.window.title = "Glimmark";
    eo.window.resizable = true;
    // A screenshot keeps to the software renderer, whose pixels every machine makes alike.
    eo.window.softwareRenderer = options.renderer == "software" || !options.screenshot.empty();
    eo.targetFrameRate = options.headless ? 0 : 60;
    // Headless frames that no screenshot reads are not drawn: a run is paced by its frames.
    eo.window.drawOnRead = options.headless;
    return eo;
}

void RegisterBootScene(Engine& engine) {
    engine.renderPipeline().clearColor = Color::FromRGBA8(0x1B, 0x1F, 0x3B);
    engine.scenes().RegisterScene(
        kBootScene, [](Scene& scene) { scene.CreateObject("BootScreen").AddComponent<BootScreen>(); });
}

void DefaultGameSetup(Engine& engine, const CommandLineOptions& options) {
    // Clips that name a video file play it; the others show their poster.
    Platform::InstallFfmpegVideoDecoder();
    if (options.developer.count("--demo-ui")) {
        // The UI toolkit's visual check instead of the game.
        Platform::UI::Demo::RegisterDemoUiScene(engine);
        engine.scenes().LoadScene(Platform::UI::Demo::kDemoUiScene);
        // Reveal it through the scene cover, as scene changes look in the game.
        using Quillmoor::Utilities::SceneCrossfadeOverlay;
        SceneCrossfadeOverlay::EnsureCover(nullptr, [] {
            SceneCrossfadeOverlay::Reveal(0.6f, nullptr, Platform::Ease::OutQuad);
        });
        return;
    }
    if (options.developer.count("--demo-board-look")) {
        auto page = options.developer.find("--demo-page");
        Match3::View::Drawn::RegisterBoardLookDemo(engine, page != options.developer.end() && page->second == "2" ? 2 : 1);
        engine.scenes().LoadScene(Match3::View::Drawn::kBoardLookDemoScene);
        return;
    }
    if (options.developer.count("--demo-ads")) {
        if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
        RegisterAdsDemo(engine, options, AdsDemoOutput());
        engine.scenes().LoadScene(kAdsDemoScene);
        return;
    }
    if (options.developer.count("--demo-shop")) {
        if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
        RegisterShopDemo(engine, options, ShopDemoOutput());
        engine.scenes().LoadScene(kShopDemoScene);
        return;
    }
    if (options.developer.count("--store-sample")) {
        if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
        Store::RegisterStoreSampleScene(engine);
        engine.scenes().LoadScene(Store::kStoreSampleScene);
        return;
    }
    // Levels on screen are drawn by the board view.
    Match3::View::Drawn::InstallDrawnBoardView();
    // The chat badge and the online board's status line take the chat screens' theme.
    InstallChatUiTheme();
    if (WantsChatConsole(options)) {
        if (options.server.empty()) throw std::runtime_error("--chat-console needs --server URL");
        RegisterChatConsoleScene(engine, options, std::cout);
        engine.scenes().LoadScene(kChatConsoleScene);
        return;
    }
    if (WantsAutoOnline(options) && options.server.empty()) throw std::runtime_error("--auto-online needs --server URL");
    if (WantsDevDirectChat(options) && options.server.empty()) throw std::runtime_error("--dev-direct-chat needs --server URL");
    if (WantsOnlineMatch3Debug(options)) {
        if (options.server.empty()) throw std::runtime_error("--online-debug needs --server URL");
        RegisterOnlineMatch3DebugScene(engine, options, std::cout);
        engine.scenes().LoadScene(kOnlineMatch3DebugScene);
        return;
    }
    // The home screen leaves the online board's presentation through its exit slot.
    HomeDesign::Ui_Menus::OnlineMatch3PresentationExit::ExitHandler() = [] {
        Online::OnlineMatch3GameplayPresentation::Exit();
    };
    // The online mode: the entry, the overlay's open and close, the shell's UI controller, and the
    // online screens on every online root.
    OnlineUi::OnlineMatch3OverlayEntry::Install();
    Online::OnlineMatch3Root::Extension() = [](SceneObject& root) { OnlineUi::OnlineMatch3UiRoot::Build(root); };
    if (auto preview = options.developer.find("--dev-online-preview"); preview != options.developer.end()) {
        RegisterOnlinePreviewScene(engine, *ParseOnlinePreviewScreen(preview->second));
        engine.scenes().LoadScene(kOnlinePreviewScene);
        return;
    }
    // Rooms: the built-in stage scenes by address, and downloaded ones built from their bundles.
    HomeDesign::StageScenes::RegisterBuiltins();
    HomeDesign::StageScenes::UseForContentScenes();
    HomeDesign::RegisterStoryVideoScenes(engine.scenes());
    // The room photo's popup, which stage scenes build from its prototype.
    HomeDesign::Ui_Menus::RegisterRoomPhotoPrototype();
    // The online screens' arena panel, shown for chat challenges.
    OnlineUi::OnlineBoardSelectionPanel::RegisterPrototype();
    // The direct chat's challenge controls.
    ChatUi::DirectChatWindow::RegisterPrototype();
    // The online entry's price confirmation.
    Online::OnlineEntryConfirmationView::RegisterPrototype();
    // --room alone decorates the room through the home screen; its look-at flags use the debug scene.
    if (auto room = options.developer.find("--room"); room != options.developer.end() && DeveloperRoomUsesDebugScene(options)) {
        HomeDesign::HomeStageDebugOptions ro;
        ro.room = room->second;
        if (auto p = options.developer.find("--dev-profile"); p != options.developer.end())
            ro.profile = HomeDesign::DevProfile::Parse(p->second).value_or(HomeDesign::DevProfile{});
        ro.decorated = options.developer.count("--room-decorated") > 0;
        ro.photo = options.developer.count("--photo") > 0;
        // The photo's file goes to the cache folder of --data-dir.
        if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
        if (auto d = options.developer.find("--dialogue"); d != options.developer.end()) ro.dialogue = d->second;
        std::string error;
        if (!HomeDesign::RegisterHomeStageDebugScene(engine, ro, &error))
            throw std::runtime_error("--room " + ro.room + ": " + error);
        engine.scenes().LoadScene(HomeDesign::kHomeStageDebugScene);
        return;
    }
    if (auto video = options.developer.find("--video"); video != options.developer.end()) {
        std::string error;
        if (!HomeDesign::RegisterStoryVideoDebugScene(engine, video->second, &error))
            throw std::runtime_error("--video: " + error);
        engine.scenes().LoadScene(HomeDesign::kStoryVideoDebugScene);
        return;
    }
    // The developer scenes around levels (the selector is also reached through a launch mode).
    const auto startLevel = options.developer.find("--match3-level");
    Match3::View::RegisterMatch3DebugScene(engine,
                                           startLevel == options.developer.end() ? std::string() : startLevel->second);
    if (auto edit = options.developer.find("--edit-level"); edit != options.developer.end()) {
        Match3::View::RegisterLevelEditorScene(engine, edit->second, options.dataDir);
        engine.scenes().LoadScene(Match3::View::kLevelEditorScene);
        return;
    }
    if (options.developer.count("--match3-debug")) {
        if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
        engine.scenes().LoadScene(Match3::View::kMatch3DebugScene);
        return;
    }
    if (options.developer.count("--dev-arena-panel")) InstallArenaPanelDemo();
    if (auto entry = options.developer.find("--dev-online-entry"); entry != options.developer.end()) InstallOnlineEntryDemo(entry->second);
    // The game starts at the splash scene.
    BootGame(engine, options);
}

int RunApp(const CommandLineOptions& options, const GameSetup& setup) {
    PrepareEnvironment(options);
    InstallCoreHooks();
    std::unique_ptr<Engine> engine;
    try {
        engine = std::make_unique<Engine>(MakeEngineOptions(options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glimmark: cannot start the display: %s\n", e.what());
        return 1;
    }
    try {
        if (setup) setup(*engine, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glimmark: start-up failed: %s\n", e.what());
        return 1;
    }
    engine->Run(options.frames.value_or(0));
    int code = OnlineMatch3DebugExitCode();
    if (code == 0) code = AutoOnlineExitCode();
    if (code == 0) code = DevDirectChatExitCode();
    if (!options.screenshot.empty() && !engine->SaveScreenshot(options.screenshot)) code = 1;
    engine.reset();
    return code;
}

int Main(int argc, char** argv, const GameSetup& setup) {
    std::string program = argc > 0 && argv[0] ? argv[0] : "glimmark";
    if (auto slash = program.rfind('/'); slash != std::string::npos) program = program.substr(slash + 1);
    auto parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(), Usage(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(Usage(program).c_str(), stdout);
        return 0;
    }
    if (WantsLevelRunner(parsed.options)) return RunLevelRunner(parsed.options);
    if (WantsMarketAdmin(parsed.options)) return RunMarketAdmin(parsed.options, std::cout, std::cerr);
    if (std::string error = SetUpMarket(parsed.options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    if (std::string error; parsed.options.developer.count("--enter-level") && !EnterLevelNumber(parsed.options, &error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    if (std::string error = CheckShopDemo(parsed.options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    if (std::string error = SetUpAdLibrary(parsed.options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    return RunApp(parsed.options, setup);
}

}  // namespace Quillmoor::Main
