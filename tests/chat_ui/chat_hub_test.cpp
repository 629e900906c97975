// The chat hub with a scripted service: screen states, the window base's foreground reports and
// closing, navigation to child windows (test doubles), and the three tab lists with their load
// numbers, caches and change events.

#include <memory>
#include <string>

#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui/windows/chat_window_base.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/standin_online_overlay_host.h"
#include "platform/ui/canvas.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatConversationModel;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatServiceResult;
using Chat::Domain::ChatUiState;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatHubChild;
using Chat::Presentation::ChatHubTab;
using Chat::Presentation::ChatHubWindow;
using Chat::Presentation::ChatScreenStateView;
using Chat::Presentation::ChatWindowBase;
using Chat::Presentation::LayoutWords::DirectChild;
using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;
using Platform::SceneObject;
using Testing::ScriptedChatService;
namespace UI = Platform::UI;

// A child window as the later chat windows will be: a ChatWindowBase with a panel, opened by its
// own operation.
class FakeChildWindow : public ChatWindowBase {
public:
    std::string openedWith;
    int opens = 0;
    void OpenWith(const std::string& argument) {
        // The argument and the count are stored before Open, so they are already right for
        // anything that opening sets off.
        openedWith = argument;
        ++opens;
        Open();
    }
    bool CheckService() { return EnsureServiceAvailable(); }
    void CoinsLow() { ShowInsufficientCoinsFeedback(); }
};

// The routes made by Child look a window up by its type, so the second child needs a type of its
// own. It still is a FakeChildWindow, so SetUp registers the plain one first: a lookup that
// accepts derived types would take whichever comes first.
class FakeGroupDetails : public FakeChildWindow {};

// The id doubles as the user name, and the last message and activity time keep their defaults. The
// unread count is passed through unchecked, so a test can hand the hub a negative one.
std::shared_ptr<ChatConversationModel> Conversation(const std::string& id, int unread,
                                                    ChatPresenceStatus presence = ChatPresenceStatus::Offline) {
    auto c = std::make_shared<ChatConversationModel>();
    c->TargetUserId = id;
    c->TargetUser = std::make_shared<ChatUserModel>();
    c->TargetUser->UserId = id;
    c->TargetUser->Username = id;
    c->TargetUser->Presence = presence;
    c->UnreadCount = unread;
    return c;
}

std::shared_ptr<ChatFriendModel> Friend(const std::string& id) {
    auto f = std::make_shared<ChatFriendModel>();
    f->User = std::make_shared<ChatUserModel>();
    f->User->UserId = id;
    f->User->Username = id;
    return f;
}

class ChatHubTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        SceneObject& canvas = CanvasOf({720, 1280});
        hub = &ChatHubWindow::Build(canvas);
        direct = &Child<FakeChildWindow>("DirectChatWindow", ChatHubChild::DirectChat);
        details = &Child<FakeGroupDetails>("GroupDetailsWindow", ChatHubChild::GroupDetails);
    }

    // Builds a closed child window below the hub and registers it twice: in modalWindows, where
    // the hub's lookup finds it, and in childRoutes, which tells the hub how to find and open that
    // kind. A kind that no test registers here has no window to open.
    template <typename T>
    T& Child(const char* name, ChatHubChild kind) {
        SceneObject& object = Ui(name, &hub->sceneObject());
        object.AddComponent<UI::Canvas>();
        object.AddComponent<UI::GraphicRaycaster>();
        Ui("Panel", &object);
        T& window = object.AddComponent<T>();
        object.SetActive(false);
        hub->modalWindows.emplace_back(&window);
        // The kind's numeric value is the index of its route. The first function finds the window
        // or returns null, the second opens it; the static_cast in the second is valid because the
        // first yields nothing but a T. The int argument is ignored by these doubles.
        hub->childRoutes[static_cast<std::size_t>(kind)] = ChatHubWindow::ChildRoute{
            [](ChatHubWindow& h) -> Window* {
                T* found = nullptr;
                return h.TryGetModal(found) ? found : nullptr;
            },
            [](Window& w, const std::string& argument, int) { static_cast<T&>(w).OpenWith(argument); }};
        return window;
    }

    // As the home screen opens it.
    void OpenHub() {
        // Several tests run this sequence again on the same hub, so binding, Init and Open all
        // have to bear repetition. Open comes last because it starts the first load on the bound
        // service.
        hub->BindService(&service);
        hub->Init();
        hub->sceneObject().SetAsLastSibling();
        hub->Open();
    }

    ChatScreenStateView& State(ChatHubTab tab) {
        return *(tab == ChatHubTab::Direct   ? hub->_directPanelState
                 : tab == ChatHubTab::Groups ? hub->_groupsPanelState
                                             : hub->_friendsPanelState);
    }
    // True when the root of the given state is active and the other three are not. The array must
    // follow the numeric order of ChatUiState, since roots[i] is compared with the state of value
    // i: for Empty, value 2, the third root has to be the active one. All four roots must exist,
    // as they are dereferenced unchecked.
    static bool Shows(const ChatScreenStateView& view, ChatUiState state) {
        const SceneObject* roots[] = {view._loadingRoot.Get(), view._contentRoot.Get(), view._emptyRoot.Get(),
                                      view._errorRoot.Get()};
        for (int i = 0; i < 4; ++i)
            if (roots[i]->activeSelf() != (i == static_cast<int>(state))) return false;
        return true;
    }
    // The panel is switched apart from the hub's own object. Child windows hang below that object,
    // so while one is open the panel is hidden but the hub itself has to stay active.
    SceneObject* HubPanel() { return hub->Panel(); }

    ScriptedChatService service;
    ChatHubWindow* hub = nullptr;
    FakeChildWindow* direct = nullptr;
    FakeGroupDetails* details = nullptr;
};

TEST_F(ChatHubTest, SetStateShowsOneOverlayAndBlocksInputOnlyWhileLoading) {
    ChatScreenStateView& view = State(ChatHubTab::Direct);
    SceneObject& blocker = *DirectChild(&view.sceneObject(), "InputBlocker");
    // Marker texts: the loop below passes empty messages, and these must survive all four states.
    view._errorText->SetText("old error");
    view._emptyText->SetText("old empty");
    for (ChatUiState state : {ChatUiState::Loading, ChatUiState::Content, ChatUiState::Empty, ChatUiState::Error}) {
        view.SetState(state, "");
        EXPECT_TRUE(Shows(view, state)) << static_cast<int>(state);
        const bool loading = state == ChatUiState::Loading;
        EXPECT_EQ(blocker.activeSelf(), loading);
        // The blocker is checked twice, as an active object and as a raycast target, so that
        // neither half can be left on after loading ends.
        EXPECT_EQ(blocker.GetComponent<UI::Image>()->raycastTarget, loading);
    }
    // An empty message keeps the old text.
    EXPECT_EQ(view._errorText->text(), "old error");
    EXPECT_EQ(view._emptyText->text(), "old empty");
    // The error text goes to the field only, not to another label under the error root.
    auto& other = Ui("Other", view._errorRoot.Get()).AddComponent<UI::TextLabel>();
    view.SetState(ChatUiState::Error, "boom");
    EXPECT_EQ(view._errorText->text(), "boom");
    EXPECT_EQ(other.text(), "");
    // The shown root is moved to the last place among its siblings, which draws it over the
    // others.
    EXPECT_EQ(view._errorRoot->GetSiblingIndex(), view.sceneObject().childCount() - 1);
}

TEST_F(ChatHubTest, LockedStateViewSwitchesAndFrontsWithoutStretching) {
    ChatScreenStateView& view = State(ChatHubTab::Direct);
    view.sceneObject().AddComponent<Chat::Presentation::ChatUiInspectorLayout>();
    auto& rect = *view._emptyRoot->GetComponent<UI::RectTransform>();
    // Anchors that no stretched root would have. If SetState stretched the root to its parent
    // despite the layout component, anchorMin would no longer be 0.2.
    rect.SetAnchors({0.2f, 0.2f}, {0.4f, 0.4f});
    view.SetState(ChatUiState::Empty, "none");
    EXPECT_TRUE(Shows(view, ChatUiState::Empty));
    EXPECT_EQ(rect.anchorMin().x, 0.2f);
    EXPECT_EQ(view._emptyRoot->GetSiblingIndex(), view.sceneObject().childCount() - 1);
}

TEST_F(ChatHubTest, ForegroundCountFollowsHubAndChild) {
    OpenHub();
    EXPECT_EQ(service.foregroundCount, 1);
    hub->OpenGroupDetails("g1");
    // The hub's own report stays in force while its panel is hidden behind the child, so the count
    // is 2 and not 1. Closing the child takes back just the child's share.
    EXPECT_EQ(service.foregroundCount, 2);
    EXPECT_EQ(details->SortingOrder(), ChatWindowBase::ChildSortingOrder);
    EXPECT_EQ(hub->SortingOrder(), ChatWindowBase::HubSortingOrder);
    details->Close();
    EXPECT_EQ(service.foregroundCount, 1);
    EXPECT_TRUE(HubPanel()->activeSelf());
}

TEST_F(ChatHubTest, CloseOfAnInactiveWindowReportsAndSuppressesWithoutClosed) {
    details->BindService(&service);
    int closed = 0;
    details->Closed.Subscribe([&](UiWidget&) { ++closed; });
    // The window was never opened, so its canvas is switched on by hand; otherwise the check that
    // Close switches it off would prove nothing.
    details->sceneObject().GetComponent<UI::Canvas>()->SetEnabled(true);
    details->Close();
    EXPECT_EQ(closed, 0);
    // Close reports the window as not in the foreground although it never reported itself as being
    // there, and it does so exactly once.
    ASSERT_EQ(service.foregroundReports.size(), 1u);
    EXPECT_FALSE(service.foregroundReports[0]);
    EXPECT_FALSE(details->sceneObject().GetComponent<UI::Canvas>()->enabled());
    EXPECT_FALSE(details->sceneObject().GetComponent<UI::GraphicRaycaster>()->enabled());
}

TEST_F(ChatHubTest, OnlyChildWindowsSwitchTheirBackdrop) {
    OpenHub();
    hub->OpenGroupDetails("g1");
    // Child creates no such object, so the backdrop comes from the window code. It outlives the
    // closing, with its raycast target off so that it no longer catches input.
    SceneObject* backdrop = DirectChild(&details->sceneObject(), "ModalBackdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->GetComponent<UI::Image>()->raycastTarget);
    details->Close();
    EXPECT_FALSE(backdrop->GetComponent<UI::Image>()->raycastTarget);
}

TEST_F(ChatHubTest, UnavailableServiceShowsNotConnected) {
    SceneObject& stateObject = Ui("State", &details->sceneObject());
    auto& view = stateObject.AddComponent<ChatScreenStateView>();
    view._errorRoot = &Ui("Error", &stateObject);
    view._errorText = &Ui("Text", view._errorRoot.Get()).AddComponent<UI::TextLabel>();
    details->_screenState = &view;
    // No service is bound yet, which is the first way to be unavailable. The second, a bound
    // service that says it is not available, follows below and must give the same text.
    EXPECT_FALSE(details->CheckService());
    EXPECT_EQ(view._errorText->text(), "به سرور متصل نیستید.");
    service.available = false;
    details->BindService(&service);
    // Cleared so that the next check sees a text written by the second call and not the one left
    // by the first.
    view._errorText->SetText("");
    EXPECT_FALSE(details->CheckService());
    EXPECT_EQ(view._errorText->text(), ChatUiStrings::NotConnected());
    service.available = true;
    EXPECT_TRUE(details->CheckService());
}

TEST_F(ChatHubTest, CoinsFeedbackWithoutAHomeScreenUsesTheWindowsOwnText) {
    details->CoinsLow();  // nothing to show it on: nothing happens
    auto& toast = Ui("Toast", &details->sceneObject()).AddComponent<UI::TextLabel>();
    details->_insufficientCoinsTarget = &toast;
    details->CoinsLow();
    EXPECT_FALSE(toast.text().empty());
}

TEST_F(ChatHubTest, OpeningTwiceClosesTheChildAndWiresEachButtonOnce) {
    OpenHub();
    hub->OpenDirectChat("u1");
    EXPECT_TRUE(direct->sceneObject().activeSelf());
    EXPECT_FALSE(HubPanel()->activeSelf());
    // Taken after the first opening, so that the second one can be seen to raise the load number
    // and thereby outdate the load still pending from the first.
    const int before = hub->loadVersion();
    const std::size_t rowCount = hub->_friendRequestsButton->sceneObject().parent()->childCount();
    hub->Init();
    hub->Open();
    EXPECT_FALSE(direct->sceneObject().activeSelf());
    EXPECT_TRUE(HubPanel()->activeSelf());
    EXPECT_GT(hub->loadVersion(), before);
    EXPECT_EQ(hub->activeTab(), ChatHubTab::Direct);
    // The first direct load was never answered, yet opening again starts another instead of
    // waiting for it.
    EXPECT_EQ(service.directLoads.size(), 2u);
    // Init has run twice by now. A handler added again on the second run would make one click act
    // twice.
    for (UI::Button* button : {hub->_closeButton.Get(), hub->_directTabButton.Get(), hub->_groupsTabButton.Get(),
                               hub->_friendsTabButton.Get(), hub->_openGroupListButton.Get(),
                               hub->_openFriendsListButton.Get(), hub->_addFriendButton.Get(),
                               hub->_friendRequestsButton.Get(), hub->_createGroupButton.Get()})
        EXPECT_EQ(button->onClick.Count(), 1u) << button->sceneObject().name();
    // The action row and the group buttons were reused.
    EXPECT_EQ(hub->_friendRequestsButton->sceneObject().parent()->childCount(), rowCount);
    EXPECT_EQ(DirectChild(hub->_groupsPanel.Get(), "CreateGroupButton"), &hub->_createGroupButton->sceneObject());
}

TEST_F(ChatHubTest, GroupDetailsReplaceAnOpenChild) {
    OpenHub();
    hub->OpenDirectChat("u1");
    EXPECT_EQ(direct->openedWith, "u1");
    hub->OpenGroupDetails("g7");
    // The direct chat has to be closed before the details take its place, and that closing must
    // not leave the hub's panel showing behind the new child.
    EXPECT_FALSE(direct->sceneObject().activeSelf());
    EXPECT_TRUE(details->sceneObject().activeSelf());
    EXPECT_EQ(details->openedWith, "g7");
    EXPECT_FALSE(HubPanel()->activeSelf());
    // The child's canvas sorts at 130 and the hub's at 120, so the child is drawn above the hub it
    // belongs to.
    EXPECT_EQ(details->sceneObject().GetComponent<UI::Canvas>()->sortingOrder(), 130);
    EXPECT_EQ(hub->sceneObject().GetComponent<UI::Canvas>()->sortingOrder(), 120);
    // The test never binds the child itself: the hub hands over its service and itself as
    // navigator when it opens the window.
    EXPECT_EQ(details->Navigator(), hub);
    EXPECT_EQ(details->ChatService(), &service);
}

TEST_F(ChatHubTest, BlankIdsOpenNothing) {
    OpenHub();
    // Spaces, tabs and line breaks count as blank, just as the empty string does.
    for (const std::string& id : {std::string(), std::string("  "), std::string("\t\n")}) {
        hub->OpenDirectChat(id);
        hub->OpenGroupDetails(id);
        hub->OpenGroupChat(id);
        hub->OpenGroupInvite(id);
    }
    // Both counters only go up, so a sum of zero means that neither window was opened along the
    // way.
    EXPECT_EQ(direct->opens + details->opens, 0);
    EXPECT_TRUE(HubPanel()->activeSelf());
    // A child kind without a window shows the panel and opens nothing.
    hub->OpenGroupList();
    EXPECT_TRUE(HubPanel()->activeSelf());
}

TEST_F(ChatHubTest, BackKeyWithAChildClosesBothAndRaisesClosedOnce) {
    OpenHub();
    hub->OpenGroupDetails("g1");
    int closed = 0;
    hub->Closed.Subscribe([&] { ++closed; });
    // Unlike closing the child itself, which returns to the panel, the back key ends the whole
    // hub. Both foreground reports are withdrawn, taking the count from 2 to 0, while Closed is
    // raised once and not once per window.
    hub->OnBackBtnPressed();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(hub->sceneObject().activeSelf());
    EXPECT_FALSE(details->sceneObject().GetComponent<UI::Canvas>()->enabled());
    EXPECT_EQ(service.foregroundCount, 0);
}

TEST_F(ChatHubTest, CloseForGameplayRaisesNoClosedAndKeepsThePanelHidden) {
    OpenHub();
    hub->OnTabClicked(ChatHubTab::Friends);
    hub->OpenGroupDetails("g1");
    int closed = 0;
    hub->Closed.Subscribe([&] { ++closed; });
    // Read after the tab change, so the friends load started by that change carries this number.
    // Closing for gameplay raises it, which is why the late answer below finds no list to fill.
    const int version = hub->loadVersion();
    hub->CloseForGameplay();
    EXPECT_EQ(closed, 0);
    EXPECT_GT(hub->loadVersion(), version);
    EXPECT_FALSE(hub->sceneObject().activeSelf());
    EXPECT_FALSE(details->sceneObject().activeSelf());
    EXPECT_FALSE(HubPanel()->activeSelf());
    // A late answer of the friends load changes nothing.
    service.friendLoads.CompleteLast({Friend("f1")});
    EXPECT_TRUE(hub->friendItems().empty());

    OpenHub();
    // Opening again clears the leaving mark, which would otherwise keep the panel hidden, and goes
    // back to the Direct tab although Friends was active when the hub closed.
    EXPECT_FALSE(hub->leavingForGameplay());
    EXPECT_EQ(hub->activeTab(), ChatHubTab::Direct);
    EXPECT_TRUE(HubPanel()->activeSelf());
}

TEST_F(ChatHubTest, ChildClosingAfterGameplayLeavesThePanelHidden) {
    OpenHub();
    hub->OpenGroupDetails("g1");
    hub->CloseForGameplay();
    // The closing for gameplay has already put the child away, so it is made active by hand to let
    // its Close take the normal path. The hub still has its leaving mark set and must not answer
    // by showing the panel.
    details->sceneObject().SetActive(true);
    details->Close();
    EXPECT_FALSE(HubPanel()->activeSelf());
}

TEST_F(ChatHubTest, ChildClosingUnderTheOnlineOverlayLeavesThePanelHidden) {
    OpenHub();
    auto& overlay = HomeDesign::Ui_Menus::OnlineMatch3OverlayHost::EnsureExists();
    // A live root makes the overlay count as present. The hub is not closed for gameplay in this
    // test, so the overlay alone has to keep the panel hidden.
    overlay.SetLive(&Ui("OnlineMatch3Root"), nullptr);
    hub->OpenGroupDetails("g1");
    details->Close();
    EXPECT_FALSE(HubPanel()->activeSelf());
    // Once the overlay is gone the same closing shows the panel again.
    overlay.SetLive(nullptr, nullptr);
    hub->OpenGroupDetails("g1");
    details->Close();
    EXPECT_TRUE(HubPanel()->activeSelf());
}

TEST_F(ChatHubTest, CachedDirectRowsShowAtOnceAndGiveWayToTheFreshList) {
    // The null entry is skipped, so three cached entries give two rows.
    service.cachedDirect = {Conversation("a", 1), nullptr, Conversation("b", 0)};
    OpenHub();
    ASSERT_EQ(hub->directItems().size(), 2u);
    EXPECT_TRUE(Shows(State(ChatHubTab::Direct), ChatUiState::Content));
    // The fresh list replaces the cached rows and is not merged with them: a and b go, and c is
    // the single row left.
    service.directLoads.CompleteLast({Conversation("c", 4)});
    RunFrames(1);
    ASSERT_EQ(hub->directItems().size(), 1u);
    EXPECT_EQ(*hub->directItems()[0]->TargetUserId(), "c");
    EXPECT_FALSE(hub->directLoadInFlight());
}

TEST_F(ChatHubTest, FailedFreshLoadKeepsTheCache) {
    service.cachedDirect = {Conversation("a", 1)};
    OpenHub();
    // Loads are addressed by their order of issue, so 0 is the one started by the first opening.
    service.directLoads.Fail(0);
    EXPECT_EQ(hub->directItems().size(), 1u);
    EXPECT_TRUE(Shows(State(ChatHubTab::Direct), ChatUiState::Content));
    // The failure is handled inside the load, so the task that the hub keeps ends as a success and
    // nothing is thrown to its caller.
    EXPECT_TRUE(hub->lastLoad().IsCompletedSuccessfully());

    // Without a cache a failure shows the generic error; a cancelled load too.
    service.cachedDirect.clear();
    OpenHub();
    // The second opening issued load 1. With the cache emptied there is nothing to fall back on,
    // so the rows of the first opening do not save the screen from the error.
    service.directLoads.Cancel(1);
    EXPECT_TRUE(Shows(State(ChatHubTab::Direct), ChatUiState::Error));
    EXPECT_EQ(State(ChatHubTab::Direct)._errorText->text(), ChatUiStrings::ErrorGeneric());
}

TEST_F(ChatHubTest, EmptyAnswersShowTheirTexts) {
    OpenHub();
    EXPECT_TRUE(Shows(State(ChatHubTab::Direct), ChatUiState::Loading));
    // A list that holds nothing but a null entry counts as empty: the state follows the usable
    // rows and not the length of the answer.
    service.directLoads.CompleteLast({nullptr});
    EXPECT_TRUE(Shows(State(ChatHubTab::Direct), ChatUiState::Empty));
    EXPECT_EQ(State(ChatHubTab::Direct)._emptyText->text(), "هنوز گفتگویی ندارید.");
    hub->OnTabClicked(ChatHubTab::Friends);
    service.friendLoads.CompleteLast({});
    EXPECT_EQ(State(ChatHubTab::Friends)._emptyText->text(), "هنوز دوستی ندارید.");
    hub->OnTabClicked(ChatHubTab::Groups);
    service.groupLoads.CompleteLast({});
    EXPECT_EQ(State(ChatHubTab::Groups)._emptyText->text(), ChatUiStrings::NoGroups());
}

TEST_F(ChatHubTest, AStaleGroupsAnswerIsDropped) {
    OpenHub();
    hub->OnTabClicked(ChatHubTab::Groups);
    hub->OnTabClicked(ChatHubTab::Friends);
    auto group = std::make_shared<ChatGroupModel>();
    group->GroupId = "g1";
    group->Name = "Tea";
    // The groups load was issued before the change to Friends, so its number is out of date when
    // this answer arrives. The answer touches neither the rows nor the state, and the groups view
    // stays at Loading.
    service.groupLoads.CompleteLast({group});
    EXPECT_TRUE(hub->groupItems().empty());
    EXPECT_TRUE(Shows(State(ChatHubTab::Groups), ChatUiState::Loading));
}

TEST_F(ChatHubTest, UnavailableServiceShowsOfflineOnEveryTab) {
    service.available = false;
    OpenHub();
    // Direct alone is active, but the other two views must show the offline error as well, and no
    // direct load may be sent to a service that cannot answer.
    for (ChatHubTab tab : {ChatHubTab::Direct, ChatHubTab::Groups, ChatHubTab::Friends}) {
        EXPECT_TRUE(Shows(State(tab), ChatUiState::Error));
        EXPECT_EQ(State(tab)._errorText->text(), ChatUiStrings::Offline());
    }
    EXPECT_EQ(service.directLoads.size(), 0u);
}

TEST_F(ChatHubTest, ConversationsChangedUpdatesInPlaceOrReloads) {
    OpenHub();
    service.directLoads.CompleteLast({Conversation("a", 1), Conversation("b", 0)});
    ASSERT_EQ(hub->directItems().size(), 2u);
    Chat::Presentation::ConversationItemView* first = hub->directItems()[0].Get();
    // The cache comes in another order than the rows and holds a user without a row. Rows are
    // matched by user id and keep their places: a stays first and its count of -3 hides the badge,
    // b goes from 0 to 5, and z causes neither a row nor a reload.
    service.cachedDirect = {Conversation("b", 5, ChatPresenceStatus::Online), Conversation("a", -3),
                            Conversation("z", 9)};
    service.RaiseConversationsChanged();
    EXPECT_EQ(service.directLoads.size(), 1u);
    EXPECT_EQ(hub->directItems()[0].Get(), first);
    EXPECT_FALSE(first->_unreadBadge->sceneObject().activeSelf());
    EXPECT_EQ(hub->directItems()[1]->_unreadCountText->text(), "5");
    EXPECT_EQ(hub->directItems()[1]->model()->TargetUser->Presence, ChatPresenceStatus::Online);

    // A rendered user missing from the cache reloads, once while the load runs.
    service.cachedDirect = {Conversation("b", 1)};
    service.RaiseConversationsChanged();
    EXPECT_EQ(service.directLoads.size(), 2u);
    service.RaiseConversationsChanged();
    EXPECT_EQ(service.directLoads.size(), 2u);
}

TEST_F(ChatHubTest, PendingRequestsCountOnTheButtonUntilTheThemeResetsIt) {
    OpenHub();
    service.RaiseFriendsChanged();
    // The Direct tab is active here, yet a change of friends asks for the pending requests. The
    // size of 1 also shows that opening the hub had not asked for them.
    ASSERT_EQ(service.requestLoads.size(), 1u);
    service.requestLoads.CompleteLast({Friend("r1"), Friend("r2"), Friend("r3")});
    UI::TextLabel* label = hub->_friendRequestsButton->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    EXPECT_EQ(label->text(), ChatUiStrings::FriendRequests() + " (3)");
    // Applying the theme writes the button's plain text again, so the count is lost until the
    // requests are next counted.
    hub->ApplyLiveThemeColors();
    EXPECT_EQ(label->text(), ChatUiStrings::FriendRequests());
}

TEST_F(ChatHubTest, BlockingReloadsTheFriendsTabEvenWhenRefused) {
    OpenHub();
    hub->OnTabClicked(ChatHubTab::Friends);
    service.friendLoads.CompleteLast({Friend("f1"), Friend("f2")});
    service.requestLoads.CompleteLast({});
    ASSERT_EQ(hub->friendItems().size(), 2u);
    // Raised as the row would raise it, with its own model; the id handed to the service must be
    // that of the second friend.
    hub->friendItems()[1]->BlockRequested.Raise(hub->friendItems()[1]->model());
    ASSERT_EQ(service.blocks.size(), 1u);
    EXPECT_EQ(service.blocks.argument(0), "f2");
    // A refusal is an ordinary answer and not an exception, so the hub goes on to its reload and
    // the friends loads go from 1 to 2.
    service.blocks.CompleteLast(ChatServiceResult::Fail("refused"));
    EXPECT_EQ(service.friendLoads.size(), 2u);
    // A thrown failure ends without a reload.
    hub->friendItems()[0]->BlockRequested.Raise(hub->friendItems()[0]->model());
    service.blocks.Fail(1);
    EXPECT_EQ(service.friendLoads.size(), 2u);
}

TEST_F(ChatHubTest, PresenceChangesReachTheRowsOfTheActiveTab) {
    OpenHub();
    service.directLoads.CompleteLast({Conversation("a", 0)});
    service.RaisePresence("a", ChatPresenceStatus::Online);
    EXPECT_EQ(hub->directItems()[0]->model()->TargetUser->Presence, ChatPresenceStatus::Online);
    // A blank user id matches no row. Offline is the opposite of what the row now holds, so a
    // change applied by mistake would show.
    service.RaisePresence("", ChatPresenceStatus::Offline);
    EXPECT_EQ(hub->directItems()[0]->model()->TargetUser->Presence, ChatPresenceStatus::Online);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
