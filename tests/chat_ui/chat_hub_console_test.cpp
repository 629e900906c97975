// The hub in the home screen on the local server program with the game's modules, bound to the
// real chat service, beside a befriended player's chat console: the peer writes twice while the
// player waits on the home screen, the hub lists the conversation with unread 2, a third message
// raises the row's badge and the chat icon's to 3 in place, and the peer's console quitting turns
// the row's dot grey.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "chat/application/chat_application_service.h"
#include "chat/console_process.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/icons/icon_buttons.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/online_fixture.h"
#include "home_ui/routers/chat_router.h"
#include "server/hub/game_server_config.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace Quillmoor::ChatUiTests {
namespace {

using ConsoleHubJson = nlohmann::json;
using ConsoleHubClock = std::chrono::steady_clock;
using Chat::Presentation::ChatHubWindow;
using Chat::Presentation::ChatUiTheme;
using Chat::Presentation::ConversationItemView;
using HomeDesign::Ui_Menus::ChatRouter;
using HomeDesign::Ui_Menus::GameUiManager;

class ChatHubConsoleTest : public HomeUiTests::OnlineHubFixture {
protected:
    void SetUp() override {
        OnlineHubFixture::SetUp();
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        signal(SIGPIPE, SIG_IGN);  // a console that ended must not end the test with it
        // The player logs in with its stored device id; the peer is already a friend, with coins to
        // pay for its messages.
        std::filesystem::create_directories(peerDir);
        std::ofstream(peerDir / "device_id") << peerDevice << "\n";
        ConsoleHubJson seed = {
            {"accounts",
             {{{"device_id", myDevice}, {"user_id", me}, {"username", "azadeh"}},
              {{"device_id", peerDevice}, {"user_id", peer}, {"username", "sara"}, {"wallet", {{"coins", 100}}}}}},
            {"friends",
             {{{"user_id", me}, {"friend_id", peer}, {"state", 0}}, {{"user_id", peer}, {"friend_id", me}, {"state", 0}}}}};
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        program = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed",
                                     (folder.Path() / "seed.json").string()},
            0, folder.Path() / "server-state.json");
        ASSERT_NE(program->Port(), 0) << "glimmark-server did not start";
        url = "http://127.0.0.1:" + std::to_string(program->Port());
    }
    void TearDown() override {
        HomeDesign::Ui_Menus::ExtraModalWindows().clear();
        console.reset();
        OnlineHubFixture::TearDown();
        program.reset();
    }

    // Connected on the real transports, then the home screen with the hub as boot adds it, as the
    // game loads the home after its connection.
    void BootHome() {
        HomeDesign::Ui_Menus::ExtraModalWindows().push_back(
            {"ChatHubWindow", [](Platform::SceneObject& root) -> Core::Modules::GUI::Window& {
                 auto& hub = ChatHubWindow::Build(root);
                 hub.modalWindows.emplace_back(&ChatUi::DirectChatWindow::Build(hub.sceneObject()));
                 return hub;
             }});
        Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, myDevice);
        Nakama::NakamaEnvironment::SetServerOverride(Nakama::ServerOverride::Parse(url));
        nakama = std::make_unique<Nakama::NakamaController>();
        nakama->serverKey = GLIMMARK_SERVER_KEY;
        auto connect = nakama->ConnectLocalAsync();
        ASSERT_TRUE(Until([&] { return connect.IsCompleted() && nakama->IsSocketConnected(); })) << Says();
        ASSERT_TRUE(connect.Result());
        ASSERT_EQ(nakama->Session()->UserId(), me);

        ChatRouter::ServiceFactory() = [] { return std::make_unique<Chat::Application::ChatApplicationService>(); };
        home = &Build();
        home->Init();
        profile = HomeUiTests::MakeProfile();
        home->SetProfile(profile.get());
    }

    // Frames of the home, the connection's queue and the console until `done` or the bound.
    bool Until(const std::function<bool()>& done) {
        while (!done() && ConsoleHubClock::now() < limit) {
            Step();
            if (nakama) nakama->DrainMainThreadActions();
            if (console) console->Pump(std::chrono::milliseconds(10));
        }
        return done();
    }
    std::string Ask(const std::string& command, const std::string& answer) {
        const std::size_t mark = console->LineCount();
        console->Type(command);
        Until([&] { return !console->Lines(answer, mark).empty() || console->Ended(); });
        const auto found = console->Lines(answer, mark);
        return found.empty() ? std::string("(none)") : found.front();
    }
    std::string Says() const { return console ? console->Output() : std::string("(no console)"); }

    ChatHubWindow* Hub() { return dynamic_cast<ChatHubWindow*>(home->Router<ChatRouter>().ChatHubWindow.Get()); }
    ConversationItemView* OnlyRow() {
        ChatHubWindow* hub = Hub();
        return hub && hub->directItems().size() == 1 ? hub->directItems()[0].Get() : nullptr;
    }
    static std::string Unread(const ConversationItemView* row) {
        if (!row || !row->_unreadBadge || !row->_unreadBadge->sceneObject().activeSelf()) return "";
        return row->_unreadCountText->text();
    }
    std::string IconBadge() {
        HomeDesign::Ui_Menus::ChatButton* button = home->SceneUiController->_chatBtn.Get();
        if (!button || !button->badgeImage() || !button->badgeImage()->sceneObject().activeSelf()) return "";
        return button->badgeText()->text();
    }
    static bool Grey(const ConversationItemView* row) {
        return row && row->_presenceDot->color() == ChatUiTheme::OfflinePresenceDotColor();
    }

    const ConsoleHubClock::time_point limit = ConsoleHubClock::now() + std::chrono::seconds(150);
    TestSupport::TempDir folder{"chat-hub-console"};
    const std::string me = "c1111111-1111-4111-8111-111111111111";
    const std::string peer = "c2222222-2222-4222-8222-222222222222";
    const std::string myDevice = "0d3f5a68-9e1c-4a0d-9d76-5f6a7b8c9da6";
    const std::string peerDevice = "9a6c2e57-8d0b-4fbc-8c65-4e5f6a7b8c95";
    const std::filesystem::path peerDir = folder.Path() / "peer";
    std::string url;
    std::unique_ptr<TestSupport::ServerProcess> program;
    std::unique_ptr<ChatConsoleTesting::ConsoleProcess> console;
    GameUiManager* home = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
};

TEST_F(ChatHubConsoleTest, ThePeersMessagesRaiseTheBadgesInPlaceAndItsLeavingGreysTheDot) {
    console = std::make_unique<ChatConsoleTesting::ConsoleProcess>(
        std::vector<std::string>{"--headless", "--data-dir", peerDir.string(), "--server", url, "--chat-console"});
    ASSERT_TRUE(Until([&] { return !console->Lines("event state connected").empty() || console->Ended(); })) << Says();

    // The player waits on the home screen: its chat's warm-up found no conversation and joined the
    // friend's direct channel, which is how the friend's messages reach it live.
    BootHome();
    if (HasFatalFailure()) return;
    auto* chat = dynamic_cast<Chat::Application::ChatApplicationService*>(&home->Router<ChatRouter>().chatService());
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(Until([&] {
        for (const auto& joined : chat->Host().Channels().GetJoinedSnapshot())
            if (joined.TargetId == peer) return true;
        return false;
    })) << "the player's chat never joined the friend's channel";

    const std::string opened = Ask("dm " + me, "dm ");
    ASSERT_EQ(opened.rfind("ok ", 0), 0u) << Says();
    const std::string channel = opened.substr(3, opened.find(' ', 3) - 3);
    ASSERT_EQ(Ask("send " + channel + " salaam", "send ").rfind("ok", 0), 0u) << Says();
    ASSERT_EQ(Ask("send " + channel + " khubi?", "send ").rfind("ok", 0), 0u) << Says();
    EXPECT_TRUE(Until([&] { return IconBadge() == "2"; })) << "icon badge " << IconBadge();

    home->SceneUiController->ChatBtnPressed.Raise();
    ChatHubWindow* hub = Hub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->sceneObject().activeSelf());
    EXPECT_EQ(hub->ChatService(), chat);
    ASSERT_TRUE(Until([&] { return Unread(OnlyRow()) == "2" && !hub->directLoadInFlight(); })) << Says();
    ConversationItemView* row = OnlyRow();
    EXPECT_EQ(*row->TargetUserId(), peer);
    EXPECT_EQ(row->_nameText->text(), "sara");
    ASSERT_TRUE(Until([&] { return !Grey(OnlyRow()); })) << "the peer is online";

    const int version = hub->loadVersion();
    ASSERT_EQ(Ask("send " + channel + " inja-i?", "send ").rfind("ok", 0), 0u) << Says();
    EXPECT_TRUE(Until([&] { return Unread(row) == "3"; })) << "row badge " << Unread(row);
    EXPECT_TRUE(Until([&] { return IconBadge() == "3"; })) << "icon badge " << IconBadge();
    EXPECT_EQ(OnlyRow(), row) << "the same row, updated in place";
    EXPECT_EQ(hub->loadVersion(), version) << "no reload";

    console->Type("quit");
    ASSERT_TRUE(Until([&] { return console->Ended(); })) << Says();
    EXPECT_EQ(console->ExitCode(), 0) << Says();
    EXPECT_TRUE(Until([&] { return Grey(OnlyRow()); })) << "the peer's dot after it left";
    EXPECT_EQ(OnlyRow(), row);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
