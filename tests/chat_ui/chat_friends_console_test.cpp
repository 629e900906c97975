// The friends window on the real chat service against the local server program with the game's
// modules, and a chat console as the other player: the console asks for friendship, the window's
// requests mode lists the request and accepts it, the list shows the console's player online and
// then offline when that console quits, and the search reads them as a friend; a name nobody has
// finds nobody.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "chat/console_process.h"
#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui_fixture.h"
#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "economy/chat_ui_strings.h"
#include "platform/device/device.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Presentation::FriendsListWindow;
using ConsoleClock = std::chrono::steady_clock;
using FriendsConsoleJson = nlohmann::json;

// Plays two people against one local server: player A is the hub, chat service and window in this
// process, and player B is a console program in its own process. SetUp seeds both accounts and
// starts the server, then the test starts B, connects A and builds the window, in that order,
// since each step needs the one before. Nothing moves by itself here: waits go through Until,
// which runs frames, drains the hub and reads the console. The navigator records the chats the
// window asks to open and ignores other navigation.
class ConsoleNavigator : public Chat::Presentation::IChatNavigator {
public:
    std::vector<std::string> chats;
    void OpenDirectChat(const std::string& userId) override { chats.push_back(userId); }
    void OpenGroupList() override {}
    void OpenCreateGroup() override {}
    void OpenGroupDetails(const std::string&) override {}
    void OpenGroupChat(const std::string&) override {}
    void OpenFriendsList() override {}
    void OpenGroupInvite(const std::string&) override {}
    void OpenAddFriend() override {}
    void OpenFriendRequests() override {}
};

class ChatFriendsConsoleTest : public ChatUiFixture {
protected:
    // The seed ties each device id to its user id, so logging in from a device leads to a user id
    // the test already knows.
    const std::string deviceA = "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f", userA = "a7777777-7777-4777-8777-777777777777";
    const std::string deviceB = "9c6d2e57-8dab-4fbc-8c65-4e5f6a7b8c95", userB = "b8888888-8888-4888-8888-888888888888";

    void SetUp() override {
        ChatUiFixture::SetUp();
#if !defined(QUILLMOOR_DEV_BUILD)
        // Skipping leaves SetUp here, before a server exists, yet TearDown still runs. It must
        // therefore cope with a chat, hub, console and server that were never made.
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        UseShippedRecord("Ui/Theme/ChatUiColors");
        signal(SIGPIPE, SIG_IGN);  // a console that ended must not end the test with it
        Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
        // Preferences and credentials live in memory, so a session saved on the machine cannot
        // decide who logs in, and nothing is left behind on disk.
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        // Gives this process A's device id, the one the hub logs in with.
        Platform::Device::Use(std::make_shared<Platform::RecordingDevice>(deviceA));
        AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
        Nakama::NakamaEnvironment::ResetForTests();
        Nakama::NakamaEnvironment::UseRecord(std::nullopt);

        const auto dataB = folder.Path() / "b";
        std::filesystem::create_directories(dataB);
        // The console is started on this folder and takes B's identity from the file, so it has to
        // be written before StartConsoleB.
        std::ofstream(dataB / "device_id") << deviceB << "\n";
        FriendsConsoleJson seed = {{"accounts",
                                    {{{"device_id", deviceA}, {"user_id", userA}, {"username", "azita"}},
                                     {{"device_id", deviceB}, {"user_id", userB}, {"username", "bijan"}}}}};
        // The temporary stream closes at the end of this statement, so the seed is complete on
        // disk before the server starts and reads it.
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        server = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed",
                                     (folder.Path() / "seed.json").string()});
        // Port 0 is how a server that did not start shows itself; without this check the address
        // below would be useless.
        ASSERT_NE(server->Port(), 0) << "glimmark-server did not start";
        url = "http://127.0.0.1:" + std::to_string(server->Port());
        // The port is known only once the server runs, so the override comes last. The console
        // gets the same url on its command line.
        Nakama::NakamaEnvironment::SetServerOverride(Nakama::ServerOverride::Parse(url));
    }
    void TearDown() override {
        // Goes from the users down to what they use: the chat before the hub whose socket it works
        // on, both before the server. The check covers a test that was skipped or failed before
        // ConnectA.
        if (chat) chat->Dispose();
        chat.reset();
        hub.reset();
        Nakama::CloudSyncCoordinator::DestroyInstance();
        Networking::ConnectivityService::DestroyInstance();
        // Runs what the shutdown above may have queued, so that it does not wait for the next
        // test.
        Platform::MainThreadQueue::Instance().Drain();
        consoleB.reset();
        server.reset();
        // The launch mode belongs to the whole process, so it is put back for the tests that
        // follow.
        AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::None);
        ChatUiFixture::TearDown();
    }

    // Frames, the hub's queue and the console's output, until `done` or the bound (a loaded machine
    // under the sanitizers is slow).
    bool Until(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(40)) {
        const auto end = ConsoleClock::now() + bound;
        // The condition is asked before the first frame, so one that already holds costs no time.
        while (!done() && ConsoleClock::now() < end) {
            RunFrames(1);
            // Either side may be missing: StartConsoleB waits before there is a hub.
            if (hub) hub->DrainMainThreadActions();
            if (consoleB) consoleB->Pump(std::chrono::milliseconds(5));
        }
        // Asked once more, so a condition met in the very last turn counts even though the time is
        // up. `done` can thus run again after it was true and must not change anything.
        return done();
    }
    std::string AskB(const std::string& command, const std::string& answer) {
        // Taken before typing: only lines after this mark count, so an earlier answer that starts
        // the same way is not mistaken for the new one.
        const std::size_t mark = consoleB->LineCount();
        consoleB->Type(command);
        // A console that has ended will not answer, so the wait stops at once and does not use up
        // its 40 seconds.
        Until([&] { return !consoleB->Lines(answer, mark).empty() || consoleB->Ended(); });
        const auto found = consoleB->Lines(answer, mark);
        // "(none)" stands for no answer; it does not begin with "ok", so the caller's check fails
        // and shows a readable value.
        return found.empty() ? std::string("(none)") : found.front();
    }
    void StartConsoleB() {
        consoleB = std::make_unique<ChatConsoleTesting::ConsoleProcess>(std::vector<std::string>{
            "--headless", "--data-dir", (folder.Path() / "b").string(), "--server", url, "--chat-console"});
        ASSERT_TRUE(Until([&] { return !consoleB->Lines("event state connected").empty() || consoleB->Ended(); }))
            << consoleB->Output();
        // The wait above is also satisfied by a console that ended, so this tells a connection
        // from an early exit.
        ASSERT_FALSE(consoleB->Ended()) << consoleB->Output();
    }
    // Player A in this process: the hub logged in and the chat open on its socket.
    void ConnectA() {
        hub = std::make_unique<Nakama::NakamaController>();
        hub->serverKey = GLIMMARK_SERVER_KEY;
        auto connect = hub->ConnectLocalAsync();
        // A finished login is not enough: the chat needs the socket, which may open later than the
        // task completes.
        ASSERT_TRUE(Until([&] { return connect.IsCompleted() && hub->IsSocketConnected(); }));
        ASSERT_TRUE(connect.Result());
        // Shows that the device id really led to the seeded account; B's request is addressed to
        // this id.
        ASSERT_EQ(hub->Session()->UserId(), userA);
        chat = std::make_shared<Chat::Application::ChatServiceHost>();
        auto init = chat->EnsureInitializedAsync();
        ASSERT_TRUE(Until([&] { return init.IsCompleted(); }));
        // IsCompleted is also true for a task that failed, so success is checked apart from the
        // wait.
        ASSERT_TRUE(init.IsCompletedSuccessfully());
    }
    // Needs ConnectA first, because the window is bound to the chat it made. Service and navigator
    // are bound before Init.
    FriendsListWindow& Window() {
        FriendsListWindow& window = FriendsListWindow::Build(CanvasOf({720, 1280}));
        window.BindService(chat.get());
        window.BindNavigator(&navigator);
        window.Init();
        return window;
    }
    // A missing or hidden label counts as no status, so text left in a label that is switched off
    // does not end a wait too early.
    static bool SearchStatusIs(const FriendsListWindow& window, const std::string& text) {
        const auto* label = window.searchStatusText();
        return label && label->sceneObject().activeSelf() && label->text() == text;
    }

    // Declared first and so destroyed last: the server and the console work with files in this
    // folder.
    TestSupport::TempDir folder{"chat-friends-console"};
    std::unique_ptr<TestSupport::ServerProcess> server;
    std::string url;
    std::unique_ptr<ChatConsoleTesting::ConsoleProcess> consoleB;
    std::unique_ptr<Nakama::NakamaController> hub;
    std::shared_ptr<Chat::Application::ChatServiceHost> chat;
    ConsoleNavigator navigator;
};

TEST_F(ChatFriendsConsoleTest, APeersRequestIsAcceptedInTheWindowAndThePeerReadsAsAnOnlineFriend) {
    // The console asks first: the chat keeps its friends for a few seconds after it opens.
    ASSERT_NO_FATAL_FAILURE(StartConsoleB());
    // rfind with position 0 tests the beginning: an answer starting with "ok" gives 0, and
    // anything else gives npos.
    ASSERT_EQ(AskB("friend-add " + userA, "friend-add ").rfind("ok", 0), 0u) << consoleB->Output();
    // A failed ASSERT inside a helper leaves just the helper; this wrapper makes it stop the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(ConnectA());
    FriendsListWindow& window = Window();

    // The requests mode lists the console's request; accepting reloads it empty.
    window.OpenRequests();
    ASSERT_TRUE(Until([&] { return window.requestItems().size() == 1; })) << consoleB->Output();
    // Guards the dereferences below; a row without a model or user would crash the test and not
    // fail it.
    ASSERT_TRUE(window.requestItems()[0]->model() && window.requestItems()[0]->model()->User);
    EXPECT_EQ(window.requestItems()[0]->model()->User->UserId, userB);
    EXPECT_NE(window.requestItems()[0]->_nameText->text().find("bijan"), std::string::npos);
    window.requestItems()[0]->_acceptButton->onClick.Raise();
    ASSERT_TRUE(Until([&] {
        const auto* status = window.requestsStatusText();
        return window.requestItems().empty() && status && status->sceneObject().activeSelf() &&
               status->text() == ChatUiStrings::NoFriendRequests();
    }));

    // The list shows the console's player online; its row opens the chat.
    window.OpenList();
    // Searches the rows anew at each call, so no row pointer is kept across frames in which the
    // list may be rebuilt. Null covers no row, a row without a model and a row shown offline.
    auto onlineRow = [&]() -> Chat::Presentation::FriendItemView* {
        for (const auto& row : window.items())
            if (row && row->userId() == userB && row->model() && row->model()->IsOnline) return row.Get();
        return nullptr;
    };
    ASSERT_TRUE(Until([&] { return onlineRow() != nullptr; }));
    onlineRow()->_openChatButton->onClick.Raise();
    // Comparing the whole list also proves that one press opened one chat.
    EXPECT_EQ(navigator.chats, (std::vector<std::string>{userB}));

    // The search reads the console's player as a friend, and a name nobody has finds nobody.
    window.OpenAddFriend();
    window._searchInput->SetText("bijan");
    window._searchButton->onClick.Raise();
    // The hint marks the end of the search, so the rows are read only after it shows.
    ASSERT_TRUE(Until([&] { return SearchStatusIs(window, ChatUiStrings::SearchResultActionHint()); }));
    ASSERT_EQ(window.searchItems().size(), 1u);
    EXPECT_EQ(window.searchItems()[0]->UserId(), std::optional<std::string>(userB));
    EXPECT_EQ(window.searchItems()[0]->relationship(), std::optional(Chat::Domain::ChatFriendState::Mutual));
    EXPECT_EQ(window.searchItems()[0]->relationshipText->text(), ChatUiStrings::AlreadyFriends());
    EXPECT_FALSE(window.searchItems()[0]->canAct());
    window._searchInput->SetText("nobody_by_this_name");
    window._searchButton->onClick.Raise();
    // This text differs from the hint of the search before, so the wait cannot pass on the old
    // status. The earlier result must be gone too.
    EXPECT_TRUE(Until([&] { return SearchStatusIs(window, "کاربری پیدا نشد."); }));
    EXPECT_TRUE(window.searchItems().empty());

    // The console quits: the open list follows its player going offline.
    window.OpenList();
    // The row has to be seen online first: an empty list also has no online row, and the offline
    // wait below would then pass at once.
    ASSERT_TRUE(Until([&] { return onlineRow() != nullptr; }));
    consoleB->Type("quit");
    ASSERT_TRUE(Until([&] { return consoleB->Ended(); })) << consoleB->Output();
    EXPECT_EQ(consoleB->ExitCode(), 0) << consoleB->Output();
    EXPECT_TRUE(Until([&] { return onlineRow() == nullptr; }));
    // Proves that the player went offline and did not just vanish from the list.
    ASSERT_EQ(window.items().size(), 1u);
    EXPECT_FALSE(window.items()[0]->model()->IsOnline);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
