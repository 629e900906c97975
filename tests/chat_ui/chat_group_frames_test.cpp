// The group list and a group's details, from the templates the game builds, drawn headless with
// a scripted service and compared with docs/chat-group-list.png and docs/chat-group-details.png
// (RGB). GLIMMARK_UPDATE_DOCS=1 writes the pictures anew.

#include <cstdlib>
#include <memory>
#include <string>

#include "chat_group_windows_fixture.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "platform/render/image_decoder.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatGroupJoinRequestModel;
using Chat::Domain::ChatGroupMemberModel;
using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatGroupRole;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatHubWindow;
using Chat::Presentation::GroupDetailsWindow;
using Chat::Presentation::GroupListWindow;

// Presence is set to online or offline and never left unknown, so the picture has a definite state
// for each person.
std::shared_ptr<ChatUserModel> FramePerson(const std::string& id, const std::string& name, bool online) {
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = id;
    user->Username = id;
    user->DisplayName = name;
    user->Presence = online ? ChatPresenceStatus::Online : ChatPresenceStatus::Offline;
    return user;
}

// The member count is always 12, whatever number of members a test loads, which keeps the drawn
// count the same from run to run.
std::shared_ptr<ChatGroupModel> FrameGroup(const std::string& id, const std::string& name, const std::string& about,
                                           ChatGroupMembershipState membership, bool open = true) {
    auto group = std::make_shared<ChatGroupModel>();
    group->GroupId = id;
    group->Name = name;
    group->Description = about;
    group->Membership = membership;
    group->OpenMembership = open;
    group->MemberCount = 12;
    return group;
}

// Unlike the behaviour tests, these windows come from their own Build functions and are opened
// through the hub, so the pictures cover the real templates and the hub's path to them.
class ChatGroupFramesTest : public ChatGroupWindowsFixture {
protected:
    void SetUp() override {
        ChatGroupWindowsFixture::SetUp();
        // Adds the sprite record to the colour record that the base fixture has already loaded;
        // both have to be in place before the windows are built.
        UseShippedRecord("Ui/Theme/ChatUiSprites");
        hub = &ChatHubWindow::Build(*canvas_);
        list = &GroupListWindow::Build(hub->sceneObject());
        details = &GroupDetailsWindow::Build(hub->sceneObject());
        // Both windows join the hub's list before Init, the same order as in the details test that
        // opens through the hub.
        hub->modalWindows.emplace_back(list);
        hub->modalWindows.emplace_back(details);
        RunFrames(1);  // the root canvas takes the screen's size
        hub->BindService(&service);
        hub->Init();
        hub->Open();
        RunFrames(1);
    }

    // Call this last, once the scripted answers are in: it runs two more frames first, so that the
    // new rows are laid out and drawn before the comparison.
    void ExpectPicture(const std::string& name) {
        RunFrames(2);
        ExpectFrameIsDocPicture(name);
    }

    ChatHubWindow* hub = nullptr;
    GroupListWindow* list = nullptr;
    GroupDetailsWindow* details = nullptr;
};

TEST_F(ChatGroupFramesTest, TheGroupListDrawsAsItsPicture) {
    hub->OpenGroupList();
    ASSERT_TRUE(list->sceneObject().activeSelf());
    // The three rows cover a group one belongs to, one that can be joined, and a closed one with a
    // request pending, so each kind of row action is in the picture.
    service.discoverLoads.CompleteLast(
        {FrameGroup("g1", "چایخانه", "گروه بازیکنان شهر", ChatGroupMembershipState::Member),
         FrameGroup("g2", "باغ انار", "هر شب یک مسابقه", ChatGroupMembershipState::None),
         FrameGroup("g3", "کاروان", "فقط با دعوت", ChatGroupMembershipState::JoinRequestPending, false)});
    // A wrong row count ends the test here, with a clearer message than a picture that differs.
    ASSERT_EQ(list->items().size(), 3u);
    ExpectPicture("chat-group-list.png");
}

TEST_F(ChatGroupFramesTest, AGroupsDetailsDrawAsTheirPicture) {
    hub->OpenGroupDetails("g1");
    ASSERT_TRUE(details->sceneObject().activeSelf());
    service.groupReads.CompleteLast(
        FrameGroup("g1", "چایخانه", "گروه بازیکنان شهر", ChatGroupMembershipState::Owner));
    auto member = [](const std::string& id, const std::string& name, ChatGroupRole role, bool online, bool moderate) {
        auto m = std::make_shared<ChatGroupMemberModel>();
        m->User = FramePerson(id, name, online);
        m->Role = role;
        m->CanKick = m->CanBan = moderate;
        // Promote and demote exclude each other by role. With moderation on, the admin u1 gets
        // kick, ban and demote, and the member u2 gets kick, ban and promote; the owner u0 is
        // passed false and gets none.
        m->CanPromote = moderate && role == ChatGroupRole::Member;
        m->CanDemote = moderate && role == ChatGroupRole::Admin;
        return m;
    };
    service.memberLoads.CompleteLast({member("u0", "آرش", ChatGroupRole::Owner, true, false),
                                      member("u1", "رویا", ChatGroupRole::Admin, true, true),
                                      member("u2", "دارا", ChatGroupRole::Member, false, true)});
    // The owner's view also loads join requests, and one is answered here so that the requests
    // section appears in the picture.
    auto request = std::make_shared<ChatGroupJoinRequestModel>();
    request->User = FramePerson("u3", "سیما", false);
    service.joinRequestLoads.CompleteLast({request});
    ASSERT_EQ(details->members().size(), 3u);
    ASSERT_EQ(details->requestRows().size(), 1u);
    ExpectPicture("chat-group-details.png");
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
