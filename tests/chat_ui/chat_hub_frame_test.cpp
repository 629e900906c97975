// The chat hub's three tabs drawn headless with a scripted service (Persian names, an unread
// badge, online and offline friends) and compared with docs/chat-hub-<tab>.png (RGB).
// GLIMMARK_UPDATE_DOCS=1 writes the pictures anew.

#include <cstdlib>
#include <memory>
#include <string>

#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui_fixture.h"
#include "platform/render/image_decoder.h"
#include "platform/time/clock.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatConversationModel;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatHubTab;
using Chat::Presentation::ChatHubWindow;
using Platform::SceneObject;

// The same name fills Username and DisplayName, so the picture does not depend on which of the two
// a row draws. The avatar number is fixed too, which leaves name and presence as the differences
// between two users.
std::shared_ptr<ChatUserModel> FrameUser(const std::string& id, const std::string& name, bool online) {
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = id;
    user->Username = name;
    user->DisplayName = name;
    user->AvatarId = 2;
    user->Presence = online ? ChatPresenceStatus::Online : ChatPresenceStatus::Offline;
    return user;
}

class ChatHubFrameTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        UseShippedRecord("Ui/Theme/ChatUiSprites");
        // 210 minutes is UTC+3:30, so the fake clock's 08:00 UTC is 11:30 local on the same day.
        // Without both settings the drawn times would follow the machine that runs the test.
        Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));
        Platform::Clock::InstallFake(Platform::DateTime(2026, 3, 10, 8, 0, 0, Platform::DateTimeKind::Utc));
    }
    void TearDown() override {
        // Clock and time zone are static state outside the fixture, so they are put back here; a
        // later test in the same process would otherwise keep the fake time.
        Platform::Clock::ResetForTests();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        ChatUiFixture::TearDown();
    }

    void ExpectPicture(const std::string& name) {
        RunFrames(2);
        ExpectFrameIsDocPicture(name);
    }

    // The hub is handed this object's address, so it is a fixture member that lives through
    // TearDown and not a local of the test.
    Testing::ScriptedChatService service;
};

TEST_F(ChatHubFrameTest, EachTabDrawsAsItsPicture) {
    SceneObject& canvas = CanvasOf({720, 1280});
    ChatHubWindow& hub = ChatHubWindow::Build(canvas);
    RunFrames(1);  // the root canvas takes the screen's size
    // The service has to be bound before Open, because opening starts the direct load that
    // CompleteLast answers below.
    hub.BindService(&service);
    hub.Init();
    hub.Open();
    RunFrames(1);

    auto conversation = std::make_shared<ChatConversationModel>();
    conversation->TargetUserId = "u1";
    conversation->TargetUser = FrameUser("u1", "رویا", true);
    conversation->UnreadCount = 2;
    conversation->LastMessage = std::make_shared<ChatMessageModel>();
    conversation->LastMessage->Text = "سلام، یک دست بازی؟";
    conversation->LastActivityUnix = 1773127800;  // 2026-03-10 07:30 UTC, 11:00 local
    auto older = std::make_shared<ChatConversationModel>();
    older->TargetUserId = "u2";
    older->TargetUser = FrameUser("u2", "دارا", false);
    older->LastMessage = std::make_shared<ChatMessageModel>();
    older->LastMessage->Text = "فردا می‌بینمت";
    // 227800 seconds before the other conversation, which is 2026-03-07 16:13:20 UTC or 19:43:20
    // local. This row's time therefore falls on an earlier day than the fake clock's.
    older->LastActivityUnix = 1772900000;
    service.directLoads.CompleteLast({conversation, older});
    ExpectPicture("chat-hub-direct.png");

    // Selecting the tab is what issues the groups load; it must be pending before CompleteLast can
    // answer it.
    hub.OnTabClicked(ChatHubTab::Groups);
    auto group = std::make_shared<ChatGroupModel>();
    group->GroupId = "g1";
    group->Name = "چایخانه";
    group->Description = "گروه بازیکنان شهر";
    group->Membership = ChatGroupMembershipState::Member;
    service.groupLoads.CompleteLast({group});
    ExpectPicture("chat-hub-groups.png");

    hub.OnTabClicked(ChatHubTab::Friends);
    auto online = std::make_shared<ChatFriendModel>();
    online->User = FrameUser("u1", "رویا", true);
    online->IsOnline = true;
    auto offline = std::make_shared<ChatFriendModel>();
    offline->User = FrameUser("u2", "دارا", false);
    service.friendLoads.CompleteLast({online, offline});
    // The Friends tab asks for the pending requests beside the friends. Both loads are answered
    // before the picture, the requests with an empty list, so there are none to count on the
    // button.
    service.requestLoads.CompleteLast({});
    ExpectPicture("chat-hub-friends.png");
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
