// The home hub of a headless game started with a server: the boot's factory gives it the real chat
// service, which is available once the hub is connected, and destroying the hub disposes it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "chat/application/chat_application_service.h"
#include "home_ui/game_ui_manager.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_ui/routers/chat_router.h"
#include "main/app_bootstrap.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "server/hub/nakama_controller.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

// Holds the fake server, the game host and the data folder of one run. The server is up before a
// test boots the game, as the game's address is built from the port that Start returns.
class ChatHomeHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's data;
        // removing the folder first drops what an earlier process with the same id may have left.
        dataDir = std::filesystem::temp_directory_path() / ("glimmark-chat-hub-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        Quillmoor::Testing::ResetAllStatics();
        server = std::make_unique<Testing::FakeNakamaServer>();
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        port = server->Start();
    }
    void TearDown() override {
        // The game goes first, while the server it talks to and the stream it prints to still
        // exist. The folder goes last, when nothing is left running that could use it.
        host.reset();
        Quillmoor::Testing::ResetAllStatics();
        SetSceneOutput(nullptr);
        server.reset();
        std::filesystem::remove_all(dataDir);
    }
    // Frames, with real time for the loopback replies, until `done` or the limit.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // The condition is asked before each frame, so one that already holds costs no step. With
        // the 1.5 ms pause, 60 seconds allow at most about 40000 frames.
        while (!done() && std::chrono::steady_clock::now() < end) {
            host->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
        }
        // Asked once more, so a condition that came true in the last frame before the limit still
        // counts.
        return done();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Testing::FakeNakamaServer> server;
    std::uint16_t port = 0;
    std::unique_ptr<Platform::HeadlessHost> host;
    // Collects what the scenes print, for the failure message. As the last member it is destroyed
    // first, so TearDown must have detached it by then.
    std::ostringstream printed;
};

TEST_F(ChatHomeHubTest, TheHubOfAGameWithAServerHoldsTheRealChatServiceAndDisposesIt) {
    SetSceneOutput(&printed);
    host = std::make_unique<Platform::HeadlessHost>();
    CommandLineOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.server = "http://127.0.0.1:" + std::to_string(port);
    options.developer["--auto-start"] = "1";
    InstallCoreHooks();
    BootGame(host->engine(), options);

    HomeDesign::Ui_Menus::GameUiManager* hub = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        // Looked up afresh every frame: the cast gives null while no hub, or another kind of hub,
        // is installed. Once the wait succeeds, the pointer is the installed hub and is not null.
        hub = dynamic_cast<HomeDesign::Ui_Menus::GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        auto* link = ::Quillmoor::Nakama::NakamaController::Instance();
        return hub && link && link->IsConnected() && link->Session();
    })) << "no connected home hub; scenes:\n" << printed.str();
    // The router hands out its service by a base type; the cast is null for any other
    // implementation, which tells the real service from a placeholder.
    auto* service = dynamic_cast<Chat::Application::ChatApplicationService*>(
        &hub->Router<HomeDesign::Ui_Menus::ChatRouter>().chatService());
    ASSERT_NE(service, nullptr) << "the hub kept the never-available service";
    EXPECT_TRUE(service->IsAvailable());

    // Opened, the chat listens on the hub's socket; the hub's end stops that.
    auto chat = service->Host().shared_from_this();
    auto open = chat->EnsureInitializedAsync();
    ASSERT_TRUE(RunUntil([&] { return open.IsCompleted(); }, 20));
    // A task that failed is completed too, so success needs its own check after the wait.
    ASSERT_TRUE(open.IsCompletedSuccessfully());
    EXPECT_TRUE(chat->IsInitialized());
    EXPECT_TRUE(chat->Bridge().IsSubscribed());
    // The chat is held by a shared pointer here, so it outlives the hub and its bridge can still
    // be asked below.
    Platform::DestroyImmediate(hub->sceneObject());
    EXPECT_EQ(HomeDesign::HomeUiHub::Installed(), nullptr);
    EXPECT_FALSE(chat->Bridge().IsSubscribed());
}

}  // namespace
}  // namespace Quillmoor::Main
