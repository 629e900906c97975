// The group windows in the home screen on the local server's core with the game's own server
// modules, against players run as chat consoles on its loopback port. A creates a group (500
// coins), invites friend B from the friends window, closes the group, takes C's join request
// and reads C's message in the group chat. In B's group A is a moderator: the kick button shows
// on plain members only, and a kick of an admin that the client forces is refused by the server.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/application/chat_application_service.h"
#include "chat/console_process.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui/groups/group_create_window.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/online_fixture.h"
#include "home_ui/routers/chat_router.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::ChatUiTests {
namespace {

namespace Presentation = Chat::Presentation;
namespace UI = Platform::UI;
using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupRole;
using ChatConsoleTesting::ConsoleProcess;
using HomeDesign::Ui_Menus::ChatRouter;
using HomeDesign::Ui_Menus::GameUiManager;
using ServerClock = std::chrono::steady_clock;

struct Peer {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

// The friends window's template as the hub's child: a panel, a state view and the list.
Presentation::FriendsListWindow& BuildFriendsWindowForTest(Platform::SceneObject& parent) {
    auto node = [](Platform::SceneObject& p, const char* name) -> Platform::SceneObject& {
        Platform::SceneObject& o = p.CreateChild(name);
        o.SetLayer(p.layer());
        UI::EnsureRectTransform(o).Stretch();
        return o;
    };
    Platform::SceneObject& object = node(parent, "FriendsListWindow");
    object.AddComponent<UI::Canvas>();
    object.AddComponent<UI::GraphicRaycaster>();
    Platform::SceneObject& panel = node(object, "Panel");
    node(node(panel, "Header"), "Title").AddComponent<UI::TextLabel>();
    Platform::SceneObject& stateObject = node(panel, "ScreenState");
    auto& state = stateObject.AddComponent<Presentation::ChatScreenStateView>();
    state._loadingRoot = &node(stateObject, "Loading");
    state._contentRoot = &node(stateObject, "Content");
    state._emptyRoot = &node(stateObject, "Empty");
    state._errorRoot = &node(stateObject, "Error");
    state._emptyText = &node(*state._emptyRoot, "Text").AddComponent<UI::TextLabel>();
    state._errorText = &node(*state._errorRoot, "Text").AddComponent<UI::TextLabel>();
    Platform::SceneObject& scroll = node(*state._contentRoot, "FriendsScroll");
    auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
    Platform::SceneObject& viewport = node(scroll, "Viewport");
    Platform::SceneObject& content = node(viewport, "Content");
    scrollRect.SetViewport(viewport.GetComponent<UI::RectTransform>());
    scrollRect.SetContent(content.GetComponent<UI::RectTransform>());
    auto& window = object.AddComponent<Presentation::FriendsListWindow>();
    window._screenState = &state;
    window._listRoot = content.GetComponent<UI::RectTransform>();
    object.SetActive(false);
    return window;
}

class GroupWindowsOnServer : public HomeUiTests::OnlineHubFixture {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        OnlineHubFixture::SetUp();
        signal(SIGPIPE, SIG_IGN);  // a console that ended must not end the test with it
        port = server.Start();
        ASSERT_NE(port, 0);
        for (const Peer& p : peers) {
            std::filesystem::create_directories(p.dataDir);
            std::ofstream(p.dataDir / "device_id") << p.deviceId << "\n";
            server.Core().Data().PutAccount(p.deviceId, p.userId, p.name);
            server.Core().Data().UpdateWallet(p.userId, {{"coins", 1000}});
        }
    }
    void TearDown() override {
        for (auto& c : consoles) c.reset();
        HomeDesign::Ui_Menus::ExtraModalWindows().clear();
        OnlineHubFixture::TearDown();
    }

    // The home screen with the chat hub and its child windows, as boot fills the slot.
    GameUiManager& Home() {
        HomeDesign::Ui_Menus::ExtraModalWindows().push_back(
            {"ChatHubWindow", [](Platform::SceneObject& root) -> Core::Modules::GUI::Window& {
                 auto& hub = Presentation::ChatHubWindow::Build(root);
                 Platform::SceneObject& at = hub.sceneObject();
                 hub.modalWindows.emplace_back(&ChatUi::DirectChatWindow::Build(at));
                 hub.modalWindows.emplace_back(&Presentation::GroupListWindow::Build(at));
                 hub.modalWindows.emplace_back(&Presentation::GroupCreateWindow::Build(at));
                 hub.modalWindows.emplace_back(&Presentation::GroupDetailsWindow::Build(at));
                 hub.modalWindows.emplace_back(&Presentation::GroupChatWindow::Build(at));
                 hub.modalWindows.emplace_back(&BuildFriendsWindowForTest(at));
                 return hub;
             }});
        ChatRouter::ServiceFactory() = [] { return std::make_unique<Chat::Application::ChatApplicationService>(); };
        GameUiManager& h = Build();
        h.Init();
        profile = HomeUiTests::MakeProfile();
        h.SetProfile(profile.get());
        home = &h;
        return h;
    }
    template <typename T>
    T& Child() {
        auto* hub = dynamic_cast<Presentation::ChatHubWindow*>(home->Router<ChatRouter>().ChatHubWindow.Get());
        T* found = nullptr;
        EXPECT_TRUE(hub && hub->TryGetModal(found));
        return *found;
    }
    Presentation::ChatHubWindow& Hub() {
        return *dynamic_cast<Presentation::ChatHubWindow*>(home->Router<ChatRouter>().ChatHubWindow.Get());
    }

    // Frames and console output until `done` holds or the test's bound passed.
    bool Until(const std::function<bool()>& done) {
        while (!done() && ServerClock::now() < limit) {
            Step();
            for (auto& c : consoles)
                if (c) c->Pump(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::unique_ptr<ConsoleProcess>& Console(int i) {
        consoles[i] = std::make_unique<ConsoleProcess>(
            std::vector<std::string>{"--headless", "--data-dir", peers[i].dataDir.string(), "--server",
                                     "http://127.0.0.1:" + std::to_string(port), "--chat-console"});
        return consoles[i];
    }
    // Types the command and waits for the line that answers it (its prefix taken off).
    std::string Ask(int i, const std::string& command, const std::string& answer) {
        ConsoleProcess& c = *consoles[i];
        const std::size_t mark = c.LineCount();
        c.Type(command);
        Until([&] { return !c.Lines(answer, mark).empty() || c.Ended(); });
        const auto found = c.Lines(answer, mark);
        return found.empty() ? std::string("(none)") : found.front();
    }
    int Coins(const std::string& userId) {
        auto account = server.Core().Data().FindAccount(userId);
        return account ? nlohmann::json::parse(account->wallet).value("coins", -1) : -1;
    }
    static bool Shows(const Presentation::ChatScreenStateView* view, Presentation::ChatUiState state) {
        if (!view) return false;
        const Platform::SceneObject* roots[] = {view->_loadingRoot.Get(), view->_contentRoot.Get(),
                                                view->_emptyRoot.Get(), view->_errorRoot.Get()};
        for (int i = 0; i < 4; ++i)
            if (!roots[i] || roots[i]->activeSelf() != (i == static_cast<int>(state))) return false;
        return true;
    }
    Presentation::ChatMemberItemView* MemberRow(Presentation::GroupDetailsWindow& w, const std::string& userId) {
        for (const auto& row : w.members())
            if (row && row->model() && row->model()->User && row->model()->User->UserId == userId) return row.Get();
        return nullptr;
    }
    static bool Visible(const Platform::Ref<UI::Button>& b) { return b && b->sceneObject().activeSelf(); }

    TestSupport::TempDir folder{"group-windows-on-server"};
    std::vector<Peer> peers{
        {"7e4b2d35-6c8f-4d9e-8b43-2c3d4e5f6a01", "b8888888-8888-4888-8888-888888888882", "bahar", folder.Path() / "b"},
        {"7e4b2d35-6c8f-4d9e-8b43-2c3d4e5f6a02", "c8888888-8888-4888-8888-888888888883", "cyrus", folder.Path() / "c"}};
    std::unique_ptr<ConsoleProcess> consoles[2];
    std::uint16_t port = 0;
    const ServerClock::time_point limit = ServerClock::now() + std::chrono::seconds(240);
    GameUiManager* home = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
};

TEST_F(GroupWindowsOnServer, CreateInviteAcceptTalkAndTheServerKeepsTheRights) {
    const std::string b = peers[0].userId, c = peers[1].userId;
    Home();
    const std::string a = Connect();
    ASSERT_FALSE(a.empty());
    server.Core().Data().UpdateWallet(a, {{"coins", 1000}});
    server.Core().Data().AddFriends(a, {b});
    server.Core().Data().AddFriends(b, {a});
    Console(0);
    Console(1);
    for (auto& console : consoles)
        ASSERT_TRUE(Until([&] { return !console->Lines("event state connected", 0).empty() || console->Ended(); }))
            << console->Output();
    home->SceneUiController->ChatBtnPressed.Raise();
    ASSERT_TRUE(Hub().sceneObject().activeSelf());

    // A creates a group: 500 coins off, the window closes.
    Hub().OpenCreateGroup();
    auto& create = Child<Presentation::GroupCreateWindow>();
    ASSERT_TRUE(create.sceneObject().activeSelf());
    create.nameInput->SetText("  Kooche ");
    create.descriptionInput->SetText("<b>bold</b>\u202e");
    create.createButton->onClick.Raise();
    ASSERT_TRUE(Until([&] { return !create.sceneObject().activeSelf(); })) << create._screenState->_errorText->text();
    EXPECT_EQ(Coins(a), 1000 - 500);
    auto groups = server.Core().Data().ListGroups("Kooche", 10, "").first;
    ASSERT_EQ(groups.size(), 1u);
    const std::string g = groups[0].id;

    // The owner's details: invite opens the friends window in invite mode; inviting B closes it
    // and opens the details again, now with B.
    Hub().OpenGroupDetails(g);
    auto& details = Child<Presentation::GroupDetailsWindow>();
    ASSERT_TRUE(Until([&] { return details.membership() == ChatGroupMembershipState::Owner && details.members().size() == 1; }));
    EXPECT_EQ(details._groupNameText->text(), "Kooche");
    EXPECT_EQ(details._descriptionText->text(), "<b>bold</b>");
    EXPECT_FALSE(details._descriptionText->richText());
    ASSERT_TRUE(Visible(details._inviteButton));
    details._inviteButton->onClick.Raise();
    auto& friends = Child<Presentation::FriendsListWindow>();
    ASSERT_TRUE(friends.sceneObject().activeSelf());
    EXPECT_EQ(friends.mode(), Presentation::FriendsWindowMode::InviteToGroup);
    ASSERT_TRUE(Until([&] { return friends.items().size() == 1 && friends.items()[0]; }));
    EXPECT_EQ(friends.items()[0]->userId(), b);
    friends.items()[0]->OpenChatRequested.Raise(friends.items()[0]->model());
    ASSERT_TRUE(Until([&] { return !friends.sceneObject().activeSelf() && details.sceneObject().activeSelf(); }));
    EXPECT_EQ(details.groupId(), g);
    ASSERT_TRUE(Until([&] { return MemberRow(details, b) != nullptr; }));

    // The group made closed through the server's test API: C's join is a request that A's
    // details list, and A accepts it from the request row.
    server.Core().Data().SetGroupOpen(g, false);
    ASSERT_EQ(Ask(1, "group-join " + g, "group-join "), "ok " + g + " ") << consoles[1]->Output();
    Hub().OpenGroupDetails(g);
    ASSERT_TRUE(Until([&] { return details.requestRows().size() == 1 && details.requestRows()[0]; }));
    EXPECT_TRUE(details._requestsSection->sceneObject().activeSelf());
    Presentation::FriendRequestItemView* request = details.requestRows()[0].Get();
    EXPECT_EQ(request->model()->User->UserId, c);
    request->_acceptButton->onClick.Raise();
    ASSERT_TRUE(Until([&] {
        return MemberRow(details, c) && Shows(details._screenState.Get(), Presentation::ChatUiState::Content);
    }));
    EXPECT_TRUE(details.requestRows().empty());
    EXPECT_FALSE(details._requestsSection->sceneObject().activeSelf());

    // C's message in A's group chat, with its sender's name; the join notices show no bubble.
    details._openChatButton->onClick.Raise();
    auto& chat = Child<Presentation::GroupChatWindow>();
    ASSERT_TRUE(chat.sceneObject().activeSelf());
    ASSERT_TRUE(Until([&] { return !chat.channelId.empty(); }));
    ASSERT_EQ(Ask(1, "gsend " + g + " salaam", "gsend ").rfind("ok ", 0), 0u) << consoles[1]->Output();
    auto shown = [&]() -> Presentation::ChatMessageItemView* {
        for (const auto& row : chat.messageList->items())
            if (row && row->BoundMessage() && row->BoundMessage()->Text == "salaam") return row.Get();
        return nullptr;
    };
    ASSERT_TRUE(Until([&] { return shown() != nullptr; }));
    EXPECT_EQ(shown()->senderName->text(), "cyrus");
    // The channel holds the server's join notices (B's and C's); no row shows one.
    int notices = 0;
    for (const auto& m : chat.ChatService()->GetCachedChannelMessages(chat.channelId))
        notices += !Chat::Infrastructure::ChatMessageMapper::ShouldDisplay(m.get());
    EXPECT_GE(notices, 1);
    for (const auto& row : chat.messageList->items())
        if (row) {
            EXPECT_TRUE(Chat::Infrastructure::ChatMessageMapper::ShouldDisplay(row->BoundMessage().get()));
        }

    // B's group: A joins from the group list and is made a moderator; C is a plain member.
    const std::string created = Ask(0, "group-create Dasht", "group-create ");
    ASSERT_EQ(created.rfind("ok ", 0), 0u) << consoles[0]->Output();
    const std::string g2 = created.substr(3, created.find(' ', 3) - 3);
    ASSERT_EQ(Ask(1, "group-join " + g2, "group-join "), "ok " + g2 + " ") << consoles[1]->Output();
    chat.Close();
    Hub().OpenGroupList();
    auto& list = Child<Presentation::GroupListWindow>();
    auto rowOf = [&](const std::string& id) -> Presentation::GroupItemView* {
        for (const auto& row : list.items())
            if (row && row->groupModel() && row->groupModel()->GroupId == id) return row.Get();
        return nullptr;
    };
    ASSERT_TRUE(Until([&] { return rowOf(g2) != nullptr; }));
    EXPECT_EQ(rowOf(g2)->groupModel()->Membership, ChatGroupMembershipState::None);
    ASSERT_TRUE(rowOf(g2)->actionButton);
    rowOf(g2)->actionButton->onClick.Raise();
    ASSERT_TRUE(Until([&] {
        return rowOf(g2) && rowOf(g2)->groupModel()->Membership == ChatGroupMembershipState::Member;
    }));
    ASSERT_EQ(Ask(0, "mod-assign " + g2 + " " + a, "mod-assign ").rfind("ok", 0), 0u) << consoles[0]->Output();

    Hub().OpenGroupDetails(g2);
    ASSERT_TRUE(Until([&] { return details.groupId() == g2 && MemberRow(details, c) && MemberRow(details, b); }));
    EXPECT_TRUE(Visible(MemberRow(details, c)->_kickButton));
    EXPECT_FALSE(Visible(MemberRow(details, b)->_kickButton));

    // C becomes an admin: no kick for the moderator on that row any more.
    ASSERT_EQ(Ask(0, "promote " + g2 + " " + c, "promote ").rfind("ok", 0), 0u) << consoles[0]->Output();
    Hub().OpenGroupDetails(g2);
    ASSERT_TRUE(Until([&] {
        auto* row = MemberRow(details, c);
        return row && row->model()->Role == ChatGroupRole::Admin && Shows(details._screenState.Get(), Presentation::ChatUiState::Content);
    }));
    Presentation::ChatMemberItemView* admin = MemberRow(details, c);
    EXPECT_FALSE(Visible(admin->_kickButton));

    // Asked directly, the server refuses the moderator's kick of the admin ...
    auto refused = details.ChatService()->KickGroupMemberAsync(g2, c);
    ASSERT_TRUE(Until([&] { return refused.IsCompleted(); }));
    EXPECT_FALSE(refused.Result().Success);
    EXPECT_EQ(refused.Result().ErrorMessage, ChatUiStrings::PermissionDenied());
    // ... and so it does when the client forces the button: the refusal shows, the admin stays.
    admin->model()->CanKick = true;
    details.OnKick(admin->model());
    ASSERT_TRUE(Until([&] { return Shows(details._screenState.Get(), Presentation::ChatUiState::Error); }));
    EXPECT_EQ(details._screenState->_errorText->text(), "اجازه انجام این کار را ندارید.");
    EXPECT_EQ(MemberRow(details, c), admin);
    EXPECT_EQ(server.Core().Data().GroupState(g2, c), 1);

    for (auto& console : consoles) {
        console->Type("quit");
        EXPECT_TRUE(Until([&] { return console->Ended(); })) << console->Output();
    }
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
