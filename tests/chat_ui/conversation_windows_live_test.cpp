// The direct and group chat windows with the game's chat service on the local server program and
// its modules, player A in this process and player B a chat console (--chat-console): a Persian
// greeting each way with the peer's name, B's read mark turning A's ticks, the paid sends at 5 and 2
// coins, and a challenge B made still showing on A's invite controls. Then the group send whose
// reply is lost on the server's core on loopback: paid once, posted once, its error shown.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/application/chat_application_service.h"
#include "chat_ui/challenge/challenge_texts.h"
#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "platform/nakama/client.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "support/fake_nakama_server.h"
#include "support/program_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace Quillmoor::ChatUiTests {
namespace ConversationLiveTests {

using Chat::Presentation::ChatInputView;
using Chat::Presentation::ChatMessageItemView;
using Chat::Presentation::ChatMessageListView;
using Chat::Presentation::ChatUiTheme;
using Chat::Presentation::GroupChatWindow;
using ChatUi::DirectChatWindow;
using LiveClock = std::chrono::steady_clock;
using LiveJson = nlohmann::json;
using MessagePtr = std::shared_ptr<Chat::Domain::ChatMessageModel>;
namespace Nk = Platform::Nakama;

#ifdef GLIMMARK_PROGRAM
// The build can name the game program through a macro; without it the bare program name is used.
const char* const kLiveGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kLiveGame = "glimmark";
#endif

// One seeded account: the device id it signs in with, the user id the server knows it by, and its
// username.
struct LivePlayer {
    std::string device, id, name;
};
// The values are fixed because they are used on both sides: they seed the server's accounts and
// are given to each client as its device id. Sign-in therefore lands on the seeded account, with
// its wallet and name.
const LivePlayer kLiveA{"7e4b2d35-6c8f-4d9a-8b43-2c3d4e5f6a01", "a9999999-9999-4999-8999-999999999991", "azar"};
const LivePlayer kLiveB{"7e4b2d35-6c8f-4d9a-8b43-2c3d4e5f6a02", "b9999999-9999-4999-8999-999999999992", "bahar"};

// Player A lives in this process as hub, service and windows. A test calls either
// StartProgramWithPeer or StartCoreAlone, and both end in ConnectA. These helpers use ASSERT,
// which returns only from the helper itself, so callers check HasFatalFailure() before going on.
class ConversationLive : public ChatUiFixture {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        // The skip returns from SetUp here, with canvas and service still null. GoogleTest calls
        // TearDown all the same, which is why it tests both.
        GTEST_SKIP() << "the chat console is not in this build";
#endif
        ChatUiFixture::SetUp();
        // The hub's connection trace would bury a failure's message.
        Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
        UseShippedRecord("Ui/Theme/ChatUiColors");
        DirectChatWindow::RegisterPrototype();
        canvas = &CanvasOf({720, 1280});
    }
    // The order matters. The windows hold the service as a raw pointer, so the canvas with its
    // windows is destroyed before the service is freed. The clients go next, and the servers they
    // talk to go last.
    void TearDown() override {
        if (service) service->Dispose();
        if (canvas) Platform::DestroyImmediate(*canvas);
        peer.reset();
        service.reset();
        hub.reset();
        program.reset();
        core.reset();
        // The server override and the launch mode are process-wide, so they are put back here or
        // the next test would start with them.
        Nakama::NakamaEnvironment::ResetForTests();
        AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::None);
        ChatUiFixture::TearDown();
    }

    // The server program with both players at `coins`, B's console on it, and A's hub and chat.
    void StartProgramWithPeer(int coins) {
        // Both accounts get the same balance, so a test needs only one number to work out what A
        // has left.
        LiveJson seed = {{"accounts", LiveJson::array()}};
        for (const LivePlayer* p : {&kLiveA, &kLiveB})
            seed["accounts"].push_back(
                {{"device_id", p->device}, {"user_id", p->id}, {"username", p->name}, {"wallet", {{"coins", coins}}}});
        // The stream is a temporary and closes at the end of this statement, so the seed file is
        // complete on disk before the server is told to read it.
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        program = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder.Path() / "seed.json").string()});
        // Port 0 means that the server never reported one.
        ASSERT_NE(program->Port(), 0) << "glimmark-server did not start";
        port = program->Port();
        const auto dataB = folder.Path() / "b";
        std::filesystem::create_directories(dataB);
        // Written before the console starts, so that it finds this device id in its data directory
        // and signs in as B.
        std::ofstream(dataB / "device_id") << kLiveB.device << "\n";
        peer = std::make_unique<TestSupport::ProgramProcess>(
            kLiveGame,
            std::vector<std::string>{"--headless", "--data-dir", dataB.string(), "--server",
                                     "http://127.0.0.1:" + std::to_string(port), "--chat-console"},
            true);
        // The console was launched just before, so it connects while A does; only then is its own
        // connected line waited for.
        ConnectA();
        if (HasFatalFailure()) return;
        // The wait also stops when the console has ended, so that a console that died early does
        // not use up the full minute.
        ASSERT_TRUE(Until([&] { return !peer->Lines("event state connected").empty() || peer->Ended(); }))
            << peer->Output();
    }
    // The server's core on loopback with A alone at `coins`.
    void StartCoreAlone(int coins) {
        // Running the core in this process lets a test drop replies and read the recorded
        // requests, which the separate server program does not offer here.
        core = std::make_unique<Testing::FakeNakamaServer>();
        core->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        core->Core().SeedAccount(kLiveA.device, kLiveA.id, kLiveA.name);
        core->Core().Data().UpdateWallet(kLiveA.id, LiveJson{{"coins", coins}});
        port = core->Start();
        ASSERT_NE(port, 0);
        ConnectA();
    }

    // Needs port to be set. The stores, the launch mode and the server address are all put in
    // place before the hub is created, and the chat service is created only once the hub is
    // connected.
    void ConnectA() {
        // In-memory stores keep the test away from the preferences and credentials saved on the
        // machine, and give every connection an empty start.
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
        Nakama::NakamaEnvironment::UseRecord(std::nullopt);
        Nakama::NakamaEnvironment::SetServerOverride(
            Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
        // Must follow the switch to the in-memory preferences, or the id would be written to the
        // store that has just been replaced.
        Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, kLiveA.device);
        hub = std::make_unique<Nakama::NakamaController>();
        hub->serverKey = GLIMMARK_SERVER_KEY;
        hub->fetchAppUpdateAfterConnect = false;
        auto connect = hub->ConnectLocalAsync();
        ASSERT_TRUE(Until([&] { return connect.IsCompleted(); })) << "no connect answer";
        // Result() is read only after the completion check to its left has passed.
        ASSERT_TRUE(connect.IsCompletedSuccessfully() && connect.Result() && hub->Session());
        ASSERT_EQ(hub->Session()->UserId(), kLiveA.id);
        // The socket is waited for separately, because a successful sign-in does not yet mean that
        // it is open.
        ASSERT_TRUE(Until([&] { return hub->IsSocketConnected(); })) << "the hub's socket did not open";
        service = std::make_unique<Chat::Application::ChatApplicationService>();
        auto init = service->Host().EnsureInitializedAsync();
        ASSERT_TRUE(Until([&] { return init.IsCompleted(); }));
        ASSERT_TRUE(service->Host().IsInitialized());
    }

    // Frames, the hub's socket events and the console's output until `done`, at most `bound`
    // (generous: the sanitizer builds start and answer slowly).
    bool Until(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60)) {
        // The deadline uses the steady clock, so a change of the system time cannot shorten or
        // stretch it. It is checked between turns, so a slow turn can run a little past it.
        const auto end = LiveClock::now() + bound;
        while (!done() && LiveClock::now() < end) {
            // Hub and peer may both be missing: the hub does not exist before ConnectA, and the
            // core-only test has no console.
            if (hub) hub->DrainMainThreadActions();
            Step(0.02);
            // With a console its output is pumped on each turn; without one a short sleep keeps
            // the loop from spinning.
            if (peer) peer->Pump(std::chrono::milliseconds(5));
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition met during the last turn still counts.
        // Since done runs many times, it should only look and not change anything.
        return done();
    }
    // The first line after `from` that starts with `prefix` (without it), waited for.
    std::string AwaitPeer(const std::string& prefix, std::size_t from) {
        // The wait's own result is ignored. If no line came, the caller gets \"(none)\", which
        // fails its comparison and so shows up in the message.
        Until([&] { return !peer->Lines(prefix, from).empty() || peer->Ended(); });
        const auto found = peer->Lines(prefix, from);
        return found.empty() ? std::string("(none)") : found.front();
    }
    // The line count is taken before the command is typed, so an older line with the same prefix
    // cannot pass for the answer.
    std::string AskPeer(const std::string& command, const std::string& answer) {
        const std::size_t mark = peer->LineCount();
        peer->Type(command);
        return AwaitPeer(answer, mark);
    }
    // Asks the server for the wallet instead of reading a number off the screen. A failed call or
    // a wallet without coins gives -1, which no expected balance equals.
    int CoinsOfA() {
        auto account = hub->Client()->GetAccountAsync(*hub->Session());
        if (!Until([&] { return account.IsCompleted(); }) || !account.IsCompletedSuccessfully()) return -1;
        return LiveJson::parse(account.Result().wallet).value("coins", -1);
    }
    // Goes through the input field and the send button, as a player would, so the window's own
    // send path is tested.
    static void Type(ChatInputView& input, const std::string& text) {
        input.inputField->SetText(text);
        input.SendButton()->Press();
    }
    // Returns the first match and skips rows that are gone or have no message bound. The pointer
    // is good only while the list keeps that row, so waits call this again on each turn.
    static ChatMessageItemView* Row(ChatMessageListView& list, const std::function<bool(const MessagePtr&)>& which) {
        for (const auto& item : list.items())
            if (auto* row = item.Get(); row && row->BoundMessage() && which(row->BoundMessage())) return row;
        return nullptr;
    }
    // A missing row or tick counts as not read, which lets a wait call this before the row exists.
    // Both ticks must be visible and in the read colour; one alone is not enough.
    static bool TicksRead(const ChatMessageItemView* row) {
        if (!row || !row->tickOne || !row->tickTwo) return false;
        const auto* one = row->tickOne.Get();
        const auto* two = row->tickTwo.Get();
        return one->sceneObject().activeInHierarchy() && two->sceneObject().activeInHierarchy() &&
               one->color() == ChatUiTheme::TickReadColor() && two->color() == ChatUiTheme::TickReadColor();
    }

    // Declared first and so destroyed last, after the processes that use files in it.
    TestSupport::TempDir folder{"conversation-live"};
    // Only one of program and core is set in a test; TearDown resets both.
    std::unique_ptr<TestSupport::ServerProcess> program;
    std::unique_ptr<Testing::FakeNakamaServer> core;
    std::uint16_t port = 0;
    std::unique_ptr<TestSupport::ProgramProcess> peer;
    std::unique_ptr<Nakama::NakamaController> hub;
    std::unique_ptr<Chat::Application::ChatApplicationService> service;
    // Not owned through this pointer: TearDown destroys the object explicitly.
    Platform::SceneObject* canvas = nullptr;
};

// Each player starts with 100 coins. The steps build on each other: the id taken from the greeting
// is used again for the read mark.
TEST_F(ConversationLive, TwoPlayersChatInTheDirectWindowAndAChallengeStillShows) {
    StartProgramWithPeer(100);
    if (HasFatalFailure()) return;
    DirectChatWindow& window = DirectChatWindow::Build(*canvas);
    window.BindService(service.get());
    window.OpenForUser(kLiveB.id);
    // A channel id alone is not enough; the send button must also be pressable before anything is
    // typed.
    ASSERT_TRUE(Until([&] { return !window.channelId.empty() && window.chatInput->SendButton()->interactable(); }))
        << "A did not join";
    EXPECT_EQ(window.PeerName(), kLiveB.name);
    const std::string channel = window.channelId;
    // B opens the conversation from its own side, and its answer must begin with the channel id
    // that A's window holds.
    ASSERT_EQ(AskPeer("dm " + kLiveA.id, "dm ok ").substr(0, channel.size()), channel) << peer->Output();

    // A's greeting reaches B; A's own bubble comes with the server's id.
    std::size_t mark = peer->LineCount();
    Type(*window.chatInput, "سلام");
    const std::string received = AwaitPeer("event received " + channel + " ", mark);
    // The rest of the line reads as message id, sender and text, so the id ends at the first
    // space. If nothing came, \"(none)\" has no space, the remainder is empty and the comparison
    // below fails.
    const std::string greetingId = received.substr(0, received.find(' '));
    EXPECT_EQ(received.substr(greetingId.size()), " from " + kLiveA.id + " سلام") << peer->Output();
    ASSERT_TRUE(Until([&] { return Row(*window.messageList, [&](auto& m) { return m->MessageId == greetingId; }); }));
    // The input clears on the send's reply, which may come after the channel's copy of the message.
    Until([&] { return window.chatInput->inputField->text().empty(); });
    EXPECT_EQ(window.chatInput->inputField->text(), "");
    // One direct message costs 5, so 100 becomes 95.
    EXPECT_EQ(CoinsOfA(), 95);

    // B's answer shows in A's list as B's.
    ASSERT_EQ(AskPeer("send " + channel + " خوبی؟", "send ").rfind("ok ", 0), 0u) << peer->Output();
    ASSERT_TRUE(Until([&] { return Row(*window.messageList, [](auto& m) { return m->Text == "خوبی؟"; }); }));
    // Keeps the shared message and not the row, so the checks below do not depend on the list
    // keeping that row.
    const MessagePtr answer = Row(*window.messageList, [](auto& m) { return m->Text == "خوبی؟"; })->BoundMessage();
    EXPECT_FALSE(answer->IsOutgoing);
    EXPECT_EQ(answer->SenderUserId, kLiveB.id);
    EXPECT_EQ(answer->SenderDisplayName, kLiveB.name);

    // B reads A's greeting: both of its ticks turn to read.
    peer->Type("read " + kLiveA.id + " " + greetingId);
    // The row is looked up again on every turn, so the check still works if the list replaces its
    // rows when the read mark arrives.
    EXPECT_TRUE(Until([&] {
        return TicksRead(Row(*window.messageList, [&](auto& m) { return m->MessageId == greetingId; }));
    })) << "the greeting's ticks did not turn to read";

    // A challenge B creates for A shows on A's invite controls.
    Nk::ClientOptions options;
    // A second client signs in with B's device id next to the console, because the challenge is
    // made by a direct server call.
    options.port = port;
    options.serverKey = GLIMMARK_SERVER_KEY;
    Nk::Client clientB(options);
    auto login = clientB.AuthenticateDeviceAsync(kLiveB.device);
    ASSERT_TRUE(Until([&] { return login.IsCompleted(); }) && login.IsCompletedSuccessfully());
    // The id is sent as null because the challenge has none yet; the server's reply supplies it.
    const LiveJson create = {{"action", "create"}, {"peerId", kLiveA.id}, {"id", nullptr}, {"boardId", 3}};
    auto challenge = clientB.RpcAsync(login.Result(), "match3_invite", create.dump());
    ASSERT_TRUE(Until([&] { return challenge.IsCompleted(); }) && challenge.IsCompletedSuccessfully());
    const std::string challengeId = LiveJson::parse(challenge.Result().payload).value("id", "");
    ASSERT_FALSE(challengeId.empty()) << challenge.Result().payload;
    // Nothing is pressed or refreshed on A's side: the open window has to pick the challenge up by
    // itself. The id ties it to the one just created, and the pointer test must come first because
    // there is no invitation at the start.
    EXPECT_TRUE(Until([&] {
        return window.invitation && window.invitation->value("id", "") == challengeId &&
               window.InviteCaption() == ChatUi::ChallengeTexts::ViewInvite;
    })) << window.InviteCaption();
    EXPECT_TRUE(window.inviteButton && window.inviteButton->interactable());
    // The console is asked to quit and waited for, so that its own shutdown is tested too and not
    // left to TearDown.
    peer->Type("quit");
    EXPECT_TRUE(Until([&] { return peer->Ended(); })) << peer->Output();
}

TEST_F(ConversationLive, TwoPlayersChatInTheGroupWindowAtTwoCoinsAMessage) {
    StartProgramWithPeer(1000);
    if (HasFatalFailure()) return;
    const std::string created = AskPeer("group-create Kooche", "group-create ");
    ASSERT_EQ(created.rfind("ok ", 0), 0u) << peer->Output();
    // Cuts out the word after \"ok \". With \"ok g1 Kooche\" the next space is at 5, so two
    // characters from position 3 give \"g1\".
    const std::string group = created.substr(3, created.find(' ', 3) - 3);
    auto join = service->JoinGroupAsync(group);
    ASSERT_TRUE(Until([&] { return join.IsCompleted(); }) && join.IsCompletedSuccessfully() && join.Result().Success);
    // Read after joining, so that only the messages sent from here on count in the differences
    // below.
    const int before = CoinsOfA();

    GroupChatWindow& window = GroupChatWindow::Build(*canvas);
    window.BindService(service.get());
    window.OpenForGroup(group);
    ASSERT_TRUE(Until([&] { return !window.channelId.empty() && window.chatInput->SendButton()->interactable(); }))
        << "A did not join the group's channel";
    EXPECT_EQ(window.groupNameText->text(), "Kooche");
    // The two members are B, who created the group, and A, who has just joined.
    EXPECT_EQ(window.memberCountText->text(), "2 عضو");
    const std::string channel = window.channelId;

    std::size_t mark = peer->LineCount();
    Type(*window.chatInput, "سلام");
    const std::string received = AwaitPeer("event received " + channel + " ", mark);
    EXPECT_NE(received.find(" from " + kLiveA.id + " سلام"), std::string::npos) << peer->Output();
    // Exactly one row may show: the copy that arrives over the channel must not add a second
    // bubble for A's own message.
    ASSERT_TRUE(Until([&] { return !window.chatInput->IsSendInFlight() && window.messageList->ShownIds().size() == 1; }));
    EXPECT_EQ(CoinsOfA(), before - 2);

    ASSERT_EQ(AskPeer("gsend " + group + " خوبی؟", "gsend ").rfind("ok ", 0), 0u) << peer->Output();
    ASSERT_TRUE(Until([&] { return Row(*window.messageList, [](auto& m) { return m->Text == "خوبی؟"; }); }));
    // No frame runs between this lookup and the checks on it, so the row pointer can be used
    // directly.
    ChatMessageItemView* answer = Row(*window.messageList, [](auto& m) { return m->Text == "خوبی؟"; });
    ASSERT_TRUE(answer->senderName);
    // With several people in a group the row has to show who wrote the message, so the name must
    // be visible and not merely filled in.
    EXPECT_TRUE(answer->senderName->sceneObject().activeInHierarchy());
    EXPECT_EQ(answer->senderName->text(), kLiveB.name);

    mark = peer->LineCount();
    Type(*window.chatInput, "دوباره");
    EXPECT_NE(AwaitPeer("event received " + channel + " ", mark), "(none)") << peer->Output();
    // Three rows: A's two messages and B's one between them.
    ASSERT_TRUE(Until([&] { return !window.chatInput->IsSendInFlight() && window.messageList->ShownIds().size() == 3; }));
    // A's two sends at 2 coins each make 4; B's message costs A nothing.
    EXPECT_EQ(CoinsOfA(), before - 4);
    peer->Type("quit");
    EXPECT_TRUE(Until([&] { return peer->Ended(); })) << peer->Output();
}

// The server does its work but its answer never arrives, so the client cannot tell whether the
// message went through. Money, stored messages and request ids are therefore checked on the
// server's side, the error and the kept text in the window.
TEST_F(ConversationLive, AGroupSendWhoseReplyIsLostIsPaidAndPostedOnceAndItsErrorShown) {
    StartCoreAlone(1000);
    if (HasFatalFailure()) return;
    auto created = service->CreateGroupAsync("Kooche", "");
    ASSERT_TRUE(Until([&] { return created.IsCompleted(); }) && created.IsCompletedSuccessfully() &&
                created.Result().Success);
    // The result's ChannelId field is what OpenForGroup takes as the group. The window's own
    // channelId is filled in later, when the channel is joined.
    const std::string group = created.Result().ChannelId;
    GroupChatWindow& window = GroupChatWindow::Build(*canvas);
    window.BindService(service.get());
    window.OpenForGroup(group);
    ASSERT_TRUE(Until([&] { return !window.channelId.empty() && window.chatInput->SendButton()->interactable(); }));
    const int before = CoinsOfA();
    // Forgets the requests made by connecting and creating the group, so that the loop at the end
    // sees only what follows.
    core->ClearRequests();

    // The server runs the call each time and loses every reply, the client's own resends included.
    core->DropRpcReplies("chat_send_message", 10);
    Type(*window.chatInput, "سلام");
    // Waits for the run to finish, not for it to succeed, since this send is meant to fail.
    ASSERT_TRUE(Until([&] { return window.sendRun().IsCompleted() && !window.chatInput->IsSendInFlight(); }));
    EXPECT_FALSE(window.chatInput->statusText().empty());
    // The text stays in the field after the failure, so the player does not have to type it again.
    EXPECT_EQ(window.chatInput->inputField->text(), "سلام");
    core->DropRpcReplies("chat_send_message", 0);
    // One price of 2 is gone, however many times the client sent the call again.
    EXPECT_EQ(CoinsOfA(), before - 2);
    // Reads the channel's messages back from the server, so a second post would be found even if
    // the window showed only one.
    auto stored = hub->Client()->ListChannelMessagesAsync(*hub->Session(), window.channelId, 100, false);
    ASSERT_TRUE(Until([&] { return stored.IsCompleted(); }) && stored.IsCompletedSuccessfully());
    std::size_t posted = 0;
    // The content holds more than the bare text, so it is searched for the greeting; each message
    // that contains it adds 1.
    for (const auto& m : stored.Result().messages) posted += m.content.find("سلام") != std::string::npos;
    EXPECT_EQ(posted, 1u);
    // Every call carried the first one's request id.
    const std::regex requestId(R"(requestId\\*"\s*:\s*\\*"([0-9a-fA-F-]+))");
    // A set keeps each id once, so any number of calls with the same id leaves one entry. The
    // pattern allows backslashes before the quotes, because the payload may be JSON text inside
    // another JSON string.
    std::set<std::string> ids;
    std::size_t calls = 0;
    for (const auto& r : core->Requests()) {
        // The call's name may stand in the path or in the body, so a request is skipped only when
        // neither has it.
        if (r.path.find("chat_send_message") == std::string::npos && r.body.find("chat_send_message") == std::string::npos)
            continue;
        ++calls;
        if (std::smatch m; std::regex_search(r.body, m, requestId)) ids.insert(m[1]);
    }
    // The number of resends is left to the client, so only a lower bound is checked. The single id
    // is what ties all the calls to one send.
    EXPECT_GE(calls, 1u);
    EXPECT_EQ(ids.size(), 1u);
}

}  // namespace ConversationLiveTests
}  // namespace Quillmoor::ChatUiTests
