// The group details window: the footer by membership, what is asked for by role, the requests
// section, load numbers, presence updates, member actions and their refusals, and the lock.

#include "chat_group_windows_fixture.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "economy/chat_ui_strings.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatGroupJoinRequestModel;
using Chat::Domain::ChatGroupMemberModel;
using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatServiceResult;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatMemberItemView;
using Chat::Presentation::ChatUiState;
using Chat::Presentation::GroupDetailsWindow;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::SceneObject;
namespace UI = Platform::UI;
using DM = ChatGroupMembershipState;

// One string serves as user id, user name and display name, so a test can look for the same text
// in a service call and in a row.
std::shared_ptr<ChatUserModel> DetailsPerson(const std::string& id) {
    auto u = std::make_shared<ChatUserModel>();
    u->UserId = id;
    u->Username = id;
    u->DisplayName = id;
    return u;
}

// The id is fixed at "g1", so the record fits a window opened for that id. Only the membership and
// the name vary from test to test.
std::shared_ptr<ChatGroupModel> DetailsGroup(DM membership, const std::string& name = "Tabriz") {
    auto g = std::make_shared<ChatGroupModel>();
    g->GroupId = "g1";
    g->Name = name;
    g->Description = "about";
    g->Membership = membership;
    return g;
}

// Kick is the one permission a test can grant here; the remaining flags and the presence keep the
// model's defaults. A member made with kick false therefore stands for somebody the viewer can't
// act on.
std::shared_ptr<ChatGroupMemberModel> DetailsMember(const std::string& id, bool kick = false) {
    auto m = std::make_shared<ChatGroupMemberModel>();
    m->User = DetailsPerson(id);
    m->CanKick = kick;
    return m;
}

// Holds one unlocked details window, built, bound and initialised but not yet opened. Make
// supplies just the name, the description and two footer buttons. The leave, delete and join
// buttons and the requests section that the tests read are the window's own additions.
class ChatGroupDetailsTest : public ChatGroupWindowsFixture {
protected:
    void SetUp() override {
        ChatGroupWindowsFixture::SetUp();
        window = &Make("GroupDetailsWindow");
    }
    // Assembles a window by hand and ends with Init. The children, the row template, the service
    // and the navigator are all in place before Init runs, so keep new parts above that call. A
    // test may call it again for a second window, which then shares the same scripted service and
    // navigator.
    GroupDetailsWindow& Make(const char* name, bool locked = false) {
        GroupDetailsWindow& w = Window<GroupDetailsWindow>(name);
        SceneObject& object = w.sceneObject();
        // The lock is put on ahead of Init, so the window never runs its set-up without it.
        if (locked) object.AddComponent<Chat::Presentation::ChatUiInspectorLayout>();
        // Child 0 is the panel because Window creates it first under the object. The member row
        // template is added to the same object further down and so doesn't disturb that index.
        SceneObject& panel = object.GetChild(0);
        Ui("GroupName", &panel).AddComponent<UI::TextLabel>();
        Ui("Description", &panel).AddComponent<UI::TextLabel>();
        for (const char* b : {"InviteButton", "OpenChatButton"}) {
            SceneObject& button = Ui(b, &panel);
            button.AddComponent<UI::Image>();
            button.AddComponent<UI::Button>();
            Ui("Label", &button).AddComponent<UI::TextLabel>();
        }
        // Hangs under the state view's content root and not directly under the panel, so it is
        // hidden together with the content when another state shows.
        Ui("MessageContent", w._screenState->_contentRoot.Get());
        SceneObject& row = Ui("MemberItem", &object);
        row.AddComponent<UI::Image>();
        // The template is handed over by pointer and then switched off, so the sample row itself
        // isn't drawn among the members.
        w._memberItemTemplate = &row.AddComponent<ChatMemberItemView>();
        row.SetActive(false);
        w.BindService(&service);
        w.BindNavigator(&navigator);
        w.Init();
        return w;
    }
    // A button that was never created counts as hidden, so an expected false holds for a missing
    // button as well as for an inactive one. It reads the button's own flag and ignores whether a
    // parent is switched off.
    static bool Visible(const Platform::Ref<UI::Button>& b) { return b && b->sceneObject().activeSelf(); }
    GroupDetailsWindow* window = nullptr;
};

// A single window is reopened for all five memberships, so a button left over from the case before
// would fail the next one. Owner follows None, for example: join must vanish while chat, invite
// and delete appear.
TEST_F(ChatGroupDetailsTest, FooterFollowsMembership) {
    struct Case {
        DM membership;
        bool chat, invite, leave, remove, join;
    };
    for (const Case& c : {Case{DM::None, false, false, false, false, true},
                          Case{DM::Owner, true, true, false, true, false},
                          Case{DM::Admin, true, true, true, false, false},
                          Case{DM::Member, true, false, true, false, false},
                          Case{DM::JoinRequestPending, false, false, false, false, true}}) {
        window->OpenForGroup("g1");
        service.groupReads.CompleteLast(DetailsGroup(c.membership));
        const int m = static_cast<int>(c.membership);
        EXPECT_EQ(Visible(window->_openChatButton), c.chat) << m;
        EXPECT_EQ(Visible(window->_inviteButton), c.invite) << m;
        EXPECT_EQ(Visible(window->_leaveButton), c.leave) << m;
        EXPECT_EQ(Visible(window->_deleteGroupButton), c.remove) << m;
        EXPECT_EQ(Visible(window->_joinButton), c.join) << m;
        // Join shows both for an outsider and for someone whose request is pending. The pending
        // case keeps the button as a notice: it can't be pressed, and its label says that the
        // request was sent.
        if (c.join) {
            EXPECT_EQ(window->_joinButton->interactable(), c.membership == DM::None) << m;
            EXPECT_EQ(window->_joinButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(),
                      c.membership == DM::None ? "پیوستن" : "درخواست ارسال شد");
        }
        if (c.membership == DM::Owner) {
            EXPECT_EQ(window->_deleteGroupButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(), "حذف گروه");
            EXPECT_EQ(window->_inviteButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(), "دعوت");
            EXPECT_EQ(window->_openChatButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(), "گفتگو");
        }
        if (c.membership == DM::Member) {
            EXPECT_EQ(window->_leaveButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(), "خروج");
        }
        // Answers what this opening asked for before the next begins. The chat flag is true for
        // exactly the memberships that load members (owner, admin, member), and the invite flag
        // for those that also load join requests (owner, admin).
        if (c.chat) service.memberLoads.CompleteLast({});
        if (c.invite) service.joinRequestLoads.CompleteLast({});
    }
}

TEST_F(ChatGroupDetailsTest, OutsiderAndMemberAreAskedOnlyWhatTheyMaySee) {
    window->OpenForGroup("g1");
    // The name carries a markup tag and a right-to-left isolate, U+2067. The tag must stay as
    // plain letters, which is why rich text has to be off, while the invisible control is dropped.
    service.groupReads.CompleteLast(DetailsGroup(DM::None, "<color=red>x</color>\u2067"));
    EXPECT_EQ(window->_groupNameText->text(), "<color=red>x</color>");
    EXPECT_FALSE(window->_groupNameText->richText());
    EXPECT_EQ(window->_descriptionText->text(), "about");
    // An outsider's window reaches the content state without a member load; waiting for one would
    // leave it loading for good.
    EXPECT_EQ(service.memberLoads.size(), 0u);
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));

    // Owner with requests: the section shows with one row each.
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Owner));
    // Null entries are treated differently in the two lists. The three member answers, one of them
    // null, still give three entries in members(), while the three requests give one row, since
    // the null one and the one without a user are left out.
    service.memberLoads.CompleteLast({DetailsMember("a"), nullptr, DetailsMember("b")});
    auto request = std::make_shared<ChatGroupJoinRequestModel>();
    request->User = DetailsPerson("peer");
    service.joinRequestLoads.CompleteLast({request, nullptr, std::make_shared<ChatGroupJoinRequestModel>()});
    EXPECT_TRUE(window->_requestsSection->sceneObject().activeSelf());
    EXPECT_EQ(window->requestRows().size(), 1u);
    EXPECT_EQ(window->members().size(), 3u);

    // A plain member is not asked for requests and sees no left-over section.
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Member));
    service.memberLoads.CompleteLast({DetailsMember("a")});
    // The size counts answered calls too, so this 1 is the owner's load from the opening before. A
    // 2 would mean that the plain member had been asked as well.
    EXPECT_EQ(service.joinRequestLoads.size(), 1u);
    EXPECT_FALSE(window->_requestsSection->sceneObject().activeSelf());
    EXPECT_FALSE(window->_requestsHeader->sceneObject().activeSelf());

    // Admin with zero requests: section and header hidden.
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Admin));
    service.memberLoads.CompleteLast({});
    service.joinRequestLoads.CompleteLast({});
    EXPECT_FALSE(window->_requestsSection->sceneObject().activeSelf());
    EXPECT_FALSE(window->_requestsHeader->sceneObject().activeSelf());

    // A group the service does not return: the id as name, the membership asked separately.
    window->OpenForGroup("g-lost");
    service.groupReads.CompleteLast(nullptr);
    // The other openings fill without this read being answered, because the group record brings
    // its own membership. With a null record there is nothing to take it from.
    service.membershipReads.CompleteLast(DM::None);
    EXPECT_EQ(window->_groupNameText->text(), "g-lost");
    EXPECT_EQ(window->_descriptionText->text(), "");
}

TEST_F(ChatGroupDetailsTest, OnlyTheNewestLoadFillsAndPresenceReachesTheFirstMatch) {
    window->OpenForGroup("g1");
    // Remembers the index of the first load, because CompleteLast will reach the second one once
    // the window has been opened again.
    const std::size_t first = service.groupReads.size() - 1;
    // Pressed before the group has been read: the membership isn't known yet, so the window
    // refuses with the text that chat is for members.
    window->OnOpenChatClicked();
    EXPECT_EQ(window->_screenState->_errorText->text(), "برای گفتگو باید عضو گروه باشید.");
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Member, "newer"));
    // The older answer arrives after the newer one. If it got through, the name would read
    // "older", the membership would be Owner and a second member load would have started.
    service.groupReads.Complete(first, DetailsGroup(DM::Owner, "older"));
    EXPECT_EQ(window->_groupNameText->text(), "newer");
    EXPECT_EQ(window->membership(), DM::Member);
    ASSERT_EQ(service.memberLoads.size(), 1u);
    // Two records share one user id. The presence event stops at the first match, so the second
    // keeps Unknown.
    auto a1 = DetailsMember("a"), a2 = DetailsMember("a");
    service.memberLoads.CompleteLast({a1, a2});
    service.RaisePresence("a", ChatPresenceStatus::Online);
    EXPECT_EQ(a1->Presence, ChatPresenceStatus::Online);
    EXPECT_EQ(a2->Presence, ChatPresenceStatus::Unknown);

    window->OnOpenChatClicked();
    EXPECT_EQ(navigator.calls.back(), "chat:g1");
    // A failure of a stale load does not cover the fresh content.
    service.RaiseGroupsChanged();
    // Each change event starts a reload while the window is open. The first reload's index is kept
    // so that it can fail after the second has been answered.
    const std::size_t stale = service.groupReads.size() - 1;
    service.RaiseGroupsChanged();
    service.groupReads.CompleteLast(DetailsGroup(DM::None));
    service.groupReads.Fail(stale);
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));
}

TEST_F(ChatGroupDetailsTest, ActionsRunTheirCallAndRefusalsShowTheServiceText) {
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Admin));
    auto plain = DetailsMember("plain", true);
    service.memberLoads.CompleteLast({plain, DetailsMember("admin")});
    service.joinRequestLoads.CompleteLast({});
    ASSERT_EQ(window->members().size(), 2u);
    EXPECT_TRUE(window->members()[0]->_kickButton->sceneObject().activeSelf());
    EXPECT_FALSE(window->members()[1]->_kickButton->sceneObject().activeSelf());

    // Records without a user or without any flag are ignored.
    window->OnKick(DetailsMember("admin"));
    window->OnKick(std::make_shared<ChatGroupMemberModel>());
    window->OnKick(nullptr);
    EXPECT_EQ(service.memberActions.size(), 0u);

    window->members()[0]->_kickButton->onClick.Raise();
    ASSERT_EQ(service.memberActions.size(), 1u);
    EXPECT_EQ(service.memberActions.argument(0), "kick:g1:plain");
    // A refusal puts the service's own words into the error text and leaves both member rows in
    // place.
    service.memberActions.CompleteLast(ChatServiceResult::Fail("اجازه انجام این کار را ندارید."));
    EXPECT_EQ(window->_screenState->_errorText->text(), "اجازه انجام این کار را ندارید.");
    EXPECT_EQ(window->members().size(), 2u);

    window->_leaveButton->onClick.Raise();
    service.leaves.CompleteLast(ChatServiceResult::Fail("not now"));
    EXPECT_EQ(window->_screenState->_errorText->text(), "not now");
    // A refused leave must not close the window; only the later successful one does.
    EXPECT_TRUE(window->sceneObject().activeSelf());
    // Delete is the owner's only: nothing is sent for an admin.
    window->OnDeleteGroupClicked();
    EXPECT_EQ(service.deletes.size(), 0u);
    window->OnLeaveClicked();
    service.leaves.CompleteLast(ChatServiceResult::Ok());
    EXPECT_FALSE(window->sceneObject().activeSelf());
}

TEST_F(ChatGroupDetailsTest, JoinRequestsAreTheFriendsRequestRowsAndTheirAnswersReload) {
    window->OpenForGroup("g1");
    service.groupReads.CompleteLast(DetailsGroup(DM::Owner));
    service.memberLoads.CompleteLast({});
    auto request = std::make_shared<ChatGroupJoinRequestModel>();
    request->User = DetailsPerson("peer");
    request->User->DisplayName = "Sima\u202e";
    service.joinRequestLoads.CompleteLast({request});
    ASSERT_EQ(window->requestRows().size(), 1u);
    Chat::Presentation::FriendRequestItemView* row = window->requestRows()[0].Get();
    ASSERT_NE(row, nullptr);
    // One line: the requester only, the name's controls dropped.
    EXPECT_EQ(row->_nameText->text(), ChatUiStrings::FriendRequestRequesterLabel() + ": Sima");
    EXPECT_EQ(row->model()->User, request->User);

    // Copied before the accept below, whose success starts a reload. The last step still needs
    // this record, whatever the reload does to the rows.
    const auto answered = row->model();
    const std::size_t loads = service.groupReads.size();
    row->_rejectButton->onClick.Raise();
    // A refused answer changes nothing on the server side, so no new group read may follow. The
    // same row can then be accepted, and that success adds exactly one read.
    service.requestAnswers.CompleteLast(ChatServiceResult::Fail("no"));
    EXPECT_EQ(window->_screenState->_errorText->text(), "no");
    EXPECT_EQ(service.groupReads.size(), loads);
    row->_acceptButton->onClick.Raise();
    ASSERT_EQ(service.requestAnswers.size(), 2u);
    // Both kinds of answer go into one list in the order they were pressed, so index 0 is the
    // reject and index 1 the accept.
    EXPECT_EQ(service.requestAnswers.argument(0), "reject:g1:peer");
    EXPECT_EQ(service.requestAnswers.argument(1), "accept:g1:peer");
    service.requestAnswers.CompleteLast(ChatServiceResult::Ok());
    EXPECT_EQ(service.groupReads.size(), loads + 1);
    // Without a service nothing is sent.
    window->BindService(nullptr);
    window->OnAcceptJoinRequest(answered);
    EXPECT_EQ(service.requestAnswers.size(), 2u);
}

TEST_F(ChatGroupDetailsTest, LockedWindowCreatesNothingButStillFills) {
    GroupDetailsWindow& locked = Make("LockedDetails", true);
    SceneObject& panel = locked.sceneObject().GetChild(0);
    // Counted after Init, so the comparison covers what opening adds to the panel. The search for
    // the footer dock covers Init as well.
    const std::size_t children = panel.childCount();
    locked.OpenForGroup("g1");
    EXPECT_EQ(panel.childCount(), children);
    EXPECT_EQ(DirectChild(&panel, "FooterDock"), nullptr);
    service.groupReads.CompleteLast(DetailsGroup(DM::Member, "named"));
    service.memberLoads.CompleteLast({DetailsMember("a")});
    EXPECT_EQ(locked._groupNameText->text(), "named");
    // Both buttons were made by hand in Make. The lock stops new objects and layout, yet the
    // membership still decides which existing button shows.
    EXPECT_TRUE(locked._openChatButton->sceneObject().activeSelf());
    EXPECT_FALSE(locked._inviteButton->sceneObject().activeSelf());
    EXPECT_EQ(locked.members().size(), 1u);
    EXPECT_TRUE(Shows(*locked._screenState, ChatUiState::Content));
}

TEST_F(ChatGroupDetailsTest, TheHubFindsAndOpensTheDetailsForAGroup) {
    auto& hub = Chat::Presentation::ChatHubWindow::Build(*canvas_);
    window->sceneObject().SetParent(&hub.sceneObject(), false);
    // The window is parented to the hub and listed among its modal windows before the hub's Init,
    // and the hub is open before it is asked for the details.
    hub.modalWindows.emplace_back(window);
    hub.BindService(&service);
    hub.Init();
    hub.Open();
    hub.OpenGroupDetails("g7");
    EXPECT_EQ(window->groupId(), "g7");
    // Stops the test when nothing was read, since size() - 1 on an empty list would wrap round to
    // a huge index.
    ASSERT_GE(service.groupReads.size(), 1u);
    EXPECT_EQ(service.groupReads.argument(service.groupReads.size() - 1), "g7");
    EXPECT_TRUE(window->sceneObject().activeSelf());
}

// Opens three times and closes twice, so the window is open for the press. If each opening added
// another listener to the button, one press would send three leaves instead of one.
TEST_F(ChatGroupDetailsTest, AReopenedWindowsFooterAnswersEachPressOnce) {
    for (int opening = 0; opening < 3; ++opening) {
        window->OpenForGroup("g1");
        service.groupReads.CompleteLast(DetailsGroup(DM::Member));
        service.memberLoads.CompleteLast({});
        if (opening < 2) window->Close();
    }
    window->_leaveButton->onClick.Raise();
    EXPECT_EQ(service.leaves.size(), 1u);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
