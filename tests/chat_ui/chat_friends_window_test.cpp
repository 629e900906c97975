// The friends window: its mode panels taken from the template or built, the header by mode, the
// friends list (cache first, then fresh, stale results dropped), presence, blocking and the
// group-invite mode.

#include <memory>
#include <string>
#include <vector>

#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatServiceResult;
using Chat::Domain::ChatUiState;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatScreenStateView;
using Chat::Presentation::FriendsListWindow;
using Chat::Presentation::FriendsWindowMode;
using Chat::Presentation::IChatNavigator;
using Chat::Presentation::LayoutWords::DirectChild;
using Chat::Presentation::UserSearchResultItemView;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Drives the friends window against a scripted service whose answers are released by hand, so
// checks can sit between a request and its reply. MakeWindow assembles a small template and
// returns an initialised window with no mode opened. A test then opens a mode, completes or fails
// a queued call, and reads the rows, status texts and panel visibility. Service calls are kept in
// the order they were made, and the index passed to Complete picks which one is answered, which is
// how late answers are produced. The service and navigator belong to the fixture and record what
// the window asked of them.
std::shared_ptr<ChatFriendModel> WindowFriend(const std::string& id, bool online = false) {
    auto f = std::make_shared<ChatFriendModel>();
    f->User = std::make_shared<ChatUserModel>();
    f->User->UserId = id;
    f->User->Username = id;
    f->IsOnline = online;
    return f;
}

// Adds recorded, manually answered versions of the request, search and invite calls on top of the
// base service, which supplies the friend and request loads, the cached friends, the blocks and
// the presence events.
class InvitingService : public Testing::ScriptedChatService {
public:
    // An entry holds the argument it was called with and stays pending until the test completes or
    // fails it. The size of a list therefore tells how many calls the window has sent so far.
    Testing::ScriptedCalls<ChatServiceResult> invites, accepts, rejects;
    Result AcceptFriendRequestAsync(std::string userId, Token) override { return accepts.Add(std::move(userId)); }
    Testing::ScriptedCalls<ChatServiceResult> sends;
    Testing::ScriptedCalls<std::vector<std::shared_ptr<ChatUserModel>>> searches;
    // A nullopt answer is a successful look-up that found no relationship. A look-up that goes
    // wrong is scripted with Fail instead, and the window must treat the two differently.
    Testing::ScriptedCalls<std::optional<Chat::Domain::ChatFriendState>> relations;
    using Testing::ScriptedChatService::SendFriendRequestAsync;
    // Declaring this override would hide any other base overloads of the same name, so the
    // using-declaration above brings them back into scope. The relationship look-up below has one
    // for the same reason.
    Result SendFriendRequestAsync(std::string userId, Token) override { return sends.Add(std::move(userId)); }
    Task<std::vector<User>> SearchUsersAsync(std::string query, Token) override { return searches.Add(std::move(query)); }
    using Testing::ScriptedChatService::GetFriendRelationshipAsync;
    Task<std::optional<Chat::Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string userId, Token) override {
        return relations.Add(std::move(userId));
    }
    Result RejectFriendRequestAsync(std::string userId, Token) override { return rejects.Add(std::move(userId)); }
    // A scripted call records a single string, so both ids are joined: inviting "a" to "g7" is
    // read back as "g7/a".
    Result InviteToGroupAsync(std::string groupId, std::string userId, Token) override {
        return invites.Add(groupId + "/" + userId);
    }
};

// Records direct chats and group details in one list, with a prefix that tells them apart, so a
// single comparison checks target, kind and order. The other destinations do nothing and leave no
// trace in the list.
class FriendsRecordingNavigator : public IChatNavigator {
public:
    std::vector<std::string> opened;
    void OpenDirectChat(const std::string& userId) override { opened.push_back("chat:" + userId); }
    void OpenGroupList() override {}
    void OpenCreateGroup() override {}
    void OpenGroupDetails(const std::string& groupId) override { opened.push_back("group:" + groupId); }
    void OpenGroupChat(const std::string&) override {}
    void OpenFriendsList() override {}
    void OpenGroupInvite(const std::string&) override {}
    void OpenAddFriend() override {}
    void OpenFriendRequests() override {}
};

class ChatFriendsWindowTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        canvas_ = &CanvasOf({720, 1280});
    }

    // withPanel false: a template without "Panel", the list straight under the window.
    FriendsListWindow& MakeWindow(bool withPanel = true) {
        // Nothing is loaded here; the caller has to open a mode first. With the panel, the list
        // sits at Panel/ScreenState/Content/FriendsScroll/Viewport/Content.
        SceneObject& object = Ui("FriendsListWindow", canvas_);
        object.AddComponent<UI::Canvas>();
        object.AddComponent<UI::GraphicRaycaster>();
        SceneObject* listParent = &object;
        if (withPanel) {
            SceneObject& panel = Ui("Panel", &object);
            SceneObject& header = Ui("Header", &panel);
            Ui("Title", &header).AddComponent<UI::TextLabel>();
            SceneObject& state = Ui("ScreenState", &panel);
            auto& view = state.AddComponent<ChatScreenStateView>();
            // The references are wired by hand, as a template would carry them. Shows needs these
            // four roots to be set, or it reports false for any state.
            view._loadingRoot = &Ui("Loading", &state);
            view._contentRoot = &Ui("Content", &state);
            view._emptyRoot = &Ui("Empty", &state);
            view._errorRoot = &Ui("Error", &state);
            view._emptyText = &Ui("Text", view._emptyRoot.Get()).AddComponent<UI::TextLabel>();
            view._errorText = &Ui("Text", view._errorRoot.Get()).AddComponent<UI::TextLabel>();
            // Placing the list under the content root makes it appear and vanish with the Content
            // state. Without the panel there is no state view, and the list has the window itself
            // as its parent.
            listParent = view._contentRoot.Get();
            panel_ = &panel;
        }
        SceneObject& scroll = Ui("FriendsScroll", listParent);
        auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
        SceneObject& viewport = Ui("Viewport", &scroll);
        SceneObject& content = Ui("Content", &viewport);
        scrollRect.SetViewport(&Rect(viewport));
        scrollRect.SetContent(&Rect(content));
        auto& window = object.AddComponent<FriendsListWindow>();
        window._listRoot = &Rect(content);
        // The window starts inactive. Init comes last, when the list root, the service and the
        // navigator are already in place.
        object.SetActive(false);
        window.BindService(&service);
        window.BindNavigator(&navigator);
        window.Init();
        return window;
    }

    // Empty row handles are skipped, and the order of the rows is kept, so comparisons against
    // this list check the order as well as the ids.
    static std::vector<std::string> RowIds(const FriendsListWindow& window) {
        std::vector<std::string> ids;
        for (const auto& row : window.items())
            if (row) ids.push_back(row->userId());
        return ids;
    }
    // True when exactly the root of the given state is active. A missing state view or a missing
    // root gives false, so a half-wired template cannot pass as showing a state.
    static bool Shows(const FriendsListWindow& window, ChatUiState state) {
        const ChatScreenStateView* view = window._screenState.Get();
        if (!view) return false;
        // The order must match the values of ChatUiState, because the index is compared with the
        // enum value. If Content is 1, roots[1] has to be active and the other three inactive.
        const SceneObject* roots[] = {view->_loadingRoot.Get(), view->_contentRoot.Get(), view->_emptyRoot.Get(),
                                      view->_errorRoot.Get()};
        for (int i = 0; i < 4; ++i)
            if (!roots[i] || roots[i]->activeSelf() != (i == static_cast<int>(state))) return false;
        return true;
    }

    InvitingService service;
    FriendsRecordingNavigator navigator;
    SceneObject* canvas_ = nullptr;
    // Set by MakeWindow when it builds the panel; it stays null for a window made without one.
    SceneObject* panel_ = nullptr;
};

// One window goes through the modes without being closed in between, so each opening has to
// replace the header left by the one before.
TEST_F(ChatFriendsWindowTest, HeaderFollowsTheModeAndBlankInviteDoesNothing) {
    FriendsListWindow& window = MakeWindow();
    struct Case {
        // The lambdas in the table capture nothing, so they convert to a plain function pointer.
        void (*open)(FriendsListWindow&);
        FriendsWindowMode mode;
        const char* header;
    };
    const Case cases[] = {
        {[](FriendsListWindow& w) { w.OpenList(); }, FriendsWindowMode::List, "دوستان"},
        {[](FriendsListWindow& w) { w.OpenAddFriend(); }, FriendsWindowMode::AddFriend, "افزودن دوست"},
        {[](FriendsListWindow& w) { w.OpenRequests(); }, FriendsWindowMode::Requests, "درخواست\u200cها"},
        {[](FriendsListWindow& w) { w.OpenGroupInvite("g1"); }, FriendsWindowMode::InviteToGroup, "دعوت به گروه"},
    };
    for (const Case& c : cases) {
        c.open(window);
        EXPECT_EQ(window.mode(), c.mode);
        EXPECT_EQ(window._headerTitle->text(), c.header);
    }
    // Taken after "g1" was opened. A single space and an empty id must both be turned away before
    // anything changes: same load version, same mode, and "g1" still the group to invite to.
    const std::int32_t version = window.loadVersion();
    window.OpenGroupInvite(" ");
    window.OpenGroupInvite("");
    EXPECT_EQ(window.loadVersion(), version);
    EXPECT_EQ(window.mode(), FriendsWindowMode::InviteToGroup);
    EXPECT_EQ(window.inviteGroupId(), "g1");
}

// The template holds just a header and a state view. Opening one mode is enough to create both
// extra panels, so the requests panel is expected here before its mode was ever opened.
TEST_F(ChatFriendsWindowTest, BareTemplateBuildsBothPanelsAndShowsOnePerMode) {
    FriendsListWindow& window = MakeWindow();
    window.OpenAddFriend();
    ASSERT_NE(window.addFriendPanel(), nullptr);
    ASSERT_NE(window.requestsPanel(), nullptr);
    EXPECT_EQ(window.addFriendPanel()->name(), "AddFriendPanel");
    EXPECT_EQ(window.requestsPanel()->name(), "RequestsPanel");
    EXPECT_EQ(window.addFriendPanel()->parent(), panel_);
    EXPECT_TRUE(window.addFriendPanel()->activeSelf());
    EXPECT_FALSE(window.requestsPanel()->activeSelf());
    EXPECT_FALSE(window.listPanel()->activeSelf());
    // The header is drawn above the panels built at run time.
    EXPECT_EQ(DirectChild(panel_, "Header"), &panel_->GetChild(panel_->childCount() - 1));
    // Switching straight from one mode to another must put the previous panel away, without a
    // Close in between.
    window.OpenRequests();
    EXPECT_FALSE(window.addFriendPanel()->activeSelf());
    EXPECT_TRUE(window.requestsPanel()->activeSelf());
    window.OpenList();
    EXPECT_FALSE(window.requestsPanel()->activeSelf());
    EXPECT_TRUE(window.listPanel()->activeSelf());
}

// The inactive duplicate comes first among the children, so taking the first match by name would
// pick the wrong panel.
TEST_F(ChatFriendsWindowTest, ActivePanelOfDuplicatesIsUsedAndTheOtherPutAway) {
    FriendsListWindow& window = MakeWindow();
    SceneObject& stale = Ui("AddFriendPanel", panel_);
    stale.SetActive(false);
    SceneObject& current = Ui("AddFriendPanel", panel_);
    // The one requests panel is inactive. It still has to be used, since an inactive panel is
    // passed over only when an active one of the same name exists.
    SceneObject& staleRequests = Ui("RequestsPanel", panel_);
    staleRequests.SetActive(false);
    window.OpenList();
    EXPECT_EQ(window.addFriendPanel(), &current);
    EXPECT_EQ(window.requestsPanel(), &staleRequests);
    EXPECT_FALSE(stale.activeSelf());
    // The five are Header, ScreenState, the two add-friend panels and the requests panel, so
    // nothing was built beside them and the unused duplicate was hidden, not removed.
    EXPECT_EQ(panel_->childCount(), 5u);
}

// An outdated template: an add-friend panel without its results area, and a requests panel with a
// backdrop of its own, a viewport that catches touches and no status line.
TEST_F(ChatFriendsWindowTest, TemplatePanelsMissingPartsAreRepairedAndStyled) {
    FriendsListWindow& window = MakeWindow();
    SceneObject& add = Ui("AddFriendPanel", panel_);
    SceneObject& input = Ui("SearchInput", &add);
    auto& field = input.AddComponent<UI::InputField>();
    auto& placeholder = Ui("Placeholder", &input).AddComponent<UI::TextLabel>();
    field.SetPlaceholder(&placeholder);
    SceneObject& search = Ui("SearchButton", &add);
    search.AddComponent<UI::Button>().SetTargetGraphic(&search.AddComponent<UI::Image>());
    auto& searchLabel = Ui("Label", &search).AddComponent<UI::TextLabel>();
    SceneObject& hint = Ui("Hint", &add);
    auto& hintLabel = hint.AddComponent<UI::TextLabel>();
    SceneObject& requests = Ui("RequestsPanel", panel_);
    SceneObject& ownBackdrop = Ui("ModalBackdrop", &requests);
    SceneObject& scroll = Ui("RequestScroll", &requests);
    auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
    SceneObject& viewport = Ui("Viewport", &scroll);
    auto& viewportImage = viewport.AddComponent<UI::Image>();
    // Set explicitly, so that finding it false later shows that the window changed it.
    viewportImage.raycastTarget = true;
    SceneObject& content = Ui("Content", &viewport);
    scrollRect.SetViewport(&Rect(viewport));
    scrollRect.SetContent(&Rect(content));

    window.OpenAddFriend();
    EXPECT_EQ(window.addFriendPanel(), &add);
    EXPECT_EQ(window._searchInput.Get(), &field);
    EXPECT_EQ(placeholder.text(), "نام کاربری یا شناسه کاربر");
    EXPECT_EQ(searchLabel.text(), "جستجو");
    // Nothing in the set-up gives the hint a height, so the 72 comes from the window styling a
    // part it found in the template.
    EXPECT_FLOAT_EQ(Rect(hint).sizeDelta().y, 72);
    EXPECT_EQ(hintLabel.text(), ChatUiStrings::AddFriendHint());
    ASSERT_NE(window.searchResultsArea(), nullptr);
    // Negating turns an upward offset into a distance downwards: an offsetMax().y of -228 reads as
    // 228 below the top.
    EXPECT_FLOAT_EQ(-window.searchResultsArea()->offsetMax().y, 228);
    field.SetText("roya");
    window._searchButton->onClick.Raise();
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = "u1";
    user->Username = "roya";
    // A search result becomes a row after two answers, first the search and then the relationship
    // look-up for that user. Leaving out the second would leave searchItems empty.
    service.searches.CompleteLast({user});
    service.relations.CompleteLast(std::nullopt);
    ASSERT_EQ(window.searchItems().size(), 1u);
    // Row, "Content", "Viewport", "SearchResults".
    EXPECT_EQ(window.searchItems()[0]->sceneObject().parent()->parent()->parent(),
              &window.searchResultsArea()->sceneObject());

    window.OpenRequests();
    EXPECT_EQ(window.requestsPanel(), &requests);
    // Destruction is deferred, so the pending mark is checked instead of the object being gone; no
    // frame has run yet.
    EXPECT_TRUE(ownBackdrop.IsPendingDestroy());
    EXPECT_FALSE(viewportImage.raycastTarget);
    service.requestLoads.CompleteLast({WindowFriend("p1")});
    ASSERT_EQ(window.requestItems().size(), 1u);
    EXPECT_EQ(window.requestItems()[0]->sceneObject().parent(), &content);
    // The first load had a row to show. Reopening with an empty answer needs the status line that
    // this template lacks, so it has to be created under the template's own requests panel.
    window.OpenRequests();
    service.requestLoads.CompleteLast({});
    ASSERT_NE(window.requestsStatusText(), nullptr);
    EXPECT_EQ(window.requestsStatusText()->sceneObject().parent(), &requests);
    EXPECT_EQ(window.requestsStatusText()->text(), "درخواست دوستی جدیدی ندارید.");
    EXPECT_FALSE(scroll.activeSelf());
}

// The rows settle their heights in the next layout pass; the fresh list is at its top after it,
// even when the player had scrolled the cached one down meanwhile.
TEST_F(ChatFriendsWindowTest, FreshListComesBackToItsTop) {
    FriendsListWindow& window = FriendsListWindow::Build(*canvas_);
    RunFrames(1);
    window.BindService(&service);
    window.BindNavigator(&navigator);
    window.Init();
    // Thirty rows are meant to overflow the viewport. The assertion on the scroll position below
    // guards this, because with a list that fits there would be nothing to scroll back from.
    for (int i = 0; i < 30; ++i) service.cachedFriends.push_back(WindowFriend("f" + std::to_string(i)));
    window.OpenList();
    RunFrames(2);
    UI::ScrollRect* scroll = window._listRoot->sceneObject().GetComponentInParent<UI::ScrollRect>(true);
    ASSERT_NE(scroll, nullptr);
    // 0 is the bottom of the list and 1 is its top.
    scroll->SetVerticalNormalizedPosition(0);
    RunFrames(1);
    ASSERT_LT(scroll->verticalNormalizedPosition(), 0.5f) << "the list is taller than its viewport";
    // The fresh answer holds the same friends as the cache, so the list keeps its length and a
    // changed position can only come from the reset to the top.
    service.friendLoads.CompleteLast(service.cachedFriends);
    RunFrames(2);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

// With no panel to hold them, the extra panels are not built and addFriendPanel stays null.
// Loading and drawing the list must not depend on them, nor on a state view.
TEST_F(ChatFriendsWindowTest, WithoutPanelTheListStillRendersIntoTheListRoot) {
    FriendsListWindow& window = MakeWindow(false);
    window.OpenList();
    EXPECT_EQ(window.addFriendPanel(), nullptr);
    ASSERT_EQ(service.friendLoads.size(), 1u);
    service.friendLoads.CompleteLast({WindowFriend("a"), WindowFriend("b")});
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(window.items()[0]->sceneObject().parent(), &window._listRoot->sceneObject());
}

// The cached rows are checked before the load is answered, which shows that they do not wait for
// it. The fresh answer then replaces them instead of being merged, leaving "f1" alone.
TEST_F(ChatFriendsWindowTest, CachedRowsAtOnceThenFreshAFailedLoadKeepsThem) {
    FriendsListWindow& window = MakeWindow();
    service.cachedFriends = {WindowFriend("c1"), WindowFriend("c2")};
    window.OpenList();
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_TRUE(Shows(window, ChatUiState::Content));
    service.friendLoads.CompleteLast({WindowFriend("f1")});
    RunFrames(1);
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"f1"}));

    // Reopening draws the cache again, and the scripted cache still holds c1 and c2. That is why
    // those two are expected after the failure, and not "f1" from the earlier load.
    window.OpenList();
    service.friendLoads.Fail(service.friendLoads.size() - 1);
    RunFrames(1);
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_TRUE(Shows(window, ChatUiState::Content));
    // The window handles the failed load itself, so the task it exposes still ends successfully.
    EXPECT_TRUE(window.lastLoad().IsCompletedSuccessfully());

    // With nothing cached there are no rows to fall back on, so the state view follows the load
    // itself: Loading while pending, Error after a failure, Empty after a successful answer
    // without friends.
    service.cachedFriends.clear();
    window.OpenList();
    EXPECT_TRUE(Shows(window, ChatUiState::Loading));
    service.friendLoads.Fail(service.friendLoads.size() - 1);
    EXPECT_TRUE(Shows(window, ChatUiState::Error));
    window.OpenList();
    service.friendLoads.CompleteLast({});
    EXPECT_TRUE(Shows(window, ChatUiState::Empty));
}

TEST_F(ChatFriendsWindowTest, StaleLoadIsDropped) {
    FriendsListWindow& window = MakeWindow();
    window.OpenList();
    window.OpenList();
    ASSERT_EQ(service.friendLoads.size(), 2u);
    // Index 1 belongs to the second opening and is answered first. The first opening's answer
    // arrives last, and without the version check it would overwrite "new" with old1 and old2.
    service.friendLoads.Complete(1, {WindowFriend("new")});
    service.friendLoads.Complete(0, {WindowFriend("old1"), WindowFriend("old2")});
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"new"}));
}

TEST_F(ChatFriendsWindowTest, PresenceUpdatesTheMatchingRowInListModeOnly) {
    FriendsListWindow& window = MakeWindow();
    window.OpenList();
    service.friendLoads.CompleteLast({WindowFriend("a"), WindowFriend("b")});
    // Only the row with the matching id may change. An id that is not in the list must be ignored
    // without touching the others.
    service.RaisePresence("b", ChatPresenceStatus::Online);
    service.RaisePresence("nobody", ChatPresenceStatus::Online);
    EXPECT_FALSE(window.items()[0]->model()->IsOnline);
    EXPECT_TRUE(window.items()[1]->model()->IsOnline);

    // Invite mode shows the same kind of rows, but presence is not applied to them. The friend is
    // a new model that starts offline, so the earlier events cannot affect the check.
    window.OpenGroupInvite("g1");
    service.friendLoads.CompleteLast({WindowFriend("a")});
    service.RaisePresence("a", ChatPresenceStatus::Online);
    EXPECT_FALSE(window.items()[0]->model()->IsOnline);
    window.Close();
    window.OpenList();
    service.friendLoads.CompleteLast({WindowFriend("a")});
    // The mode is List again and the row is still there, so being closed is the one thing that
    // keeps this event from reaching it.
    window.Close();
    service.RaisePresence("a", ChatPresenceStatus::Online);
    EXPECT_FALSE(window.items()[0]->model()->IsOnline);
}

TEST_F(ChatFriendsWindowTest, ChatButtonOpensTheChatAndBlockingReloadsEvenWhenRefused) {
    FriendsListWindow& window = MakeWindow();
    window.OpenList();
    service.friendLoads.CompleteLast({WindowFriend("a")});
    window.items()[0]->_openChatButton->onClick.Raise();
    EXPECT_EQ(navigator.opened, (std::vector<std::string>{"chat:a"}));

    window.items()[0]->_blockButton->onClick.Raise();
    ASSERT_EQ(service.blocks.size(), 1u);
    EXPECT_EQ(service.blocks.argument(0), "a");
    // Counted before the refusal is delivered, so the extra load below is tied to the answer and
    // not to the click.
    const std::size_t loads = service.friendLoads.size();
    service.blocks.Complete(0, ChatServiceResult::Fail("refused"));
    EXPECT_EQ(service.friendLoads.size(), loads + 1);
    service.friendLoads.CompleteLast({WindowFriend("b")});
    EXPECT_EQ(RowIds(window), (std::vector<std::string>{"b"}));
    // A refusal is an ordinary result, not a failed task, so the action counts as completed even
    // though nobody was blocked.
    EXPECT_TRUE(window.lastAction().IsCompletedSuccessfully());
}

TEST_F(ChatFriendsWindowTest, InviteModeShowsOnlyInviteAndSucceedsOrShowsTheRefusal) {
    FriendsListWindow& window = MakeWindow();
    window.OpenGroupInvite("g7");
    service.friendLoads.CompleteLast({WindowFriend("a"), WindowFriend("b")});
    // In this mode the chat button doubles as the invite button: it carries the invite label, and
    // clicking it sends an invitation instead of opening a chat.
    for (const auto& row : window.items()) {
        EXPECT_EQ(row->_openChatLabel->text(), ChatUiStrings::Invite());
        EXPECT_FALSE(row->_blockButton->sceneObject().activeSelf());
    }
    window.items()[0]->_openChatButton->onClick.Raise();
    ASSERT_EQ(service.invites.size(), 1u);
    EXPECT_EQ(service.invites.argument(0), "g7/a");
    // After a refusal the window stays in invite mode, shows the service's own text and navigates
    // nowhere.
    service.invites.Complete(0, ChatServiceResult::Fail("این کاربر قبلاً عضو است."));
    EXPECT_TRUE(Shows(window, ChatUiState::Error));
    EXPECT_EQ(window._screenState->_errorText->text(), "این کاربر قبلاً عضو است.");
    EXPECT_TRUE(navigator.opened.empty());
    EXPECT_EQ(window.mode(), FriendsWindowMode::InviteToGroup);

    // The error overlay covers the list here; the player comes back to the list and tries again.
    window.OpenGroupInvite("g7");
    service.friendLoads.CompleteLast({WindowFriend("a"), WindowFriend("b")});
    // Read just before the successful invitation, so the drop by one belongs to that success and
    // not to the earlier refusal or the reopening.
    const int foreground = service.foregroundCount;
    window.items()[1]->_openChatButton->onClick.Raise();
    ASSERT_EQ(service.invites.size(), 2u);
    EXPECT_EQ(service.invites.argument(1), "g7/b");
    ChatServiceResult ok;
    ok.Success = true;
    service.invites.Complete(1, ok);
    EXPECT_EQ(navigator.opened, (std::vector<std::string>{"group:g7"}));
    EXPECT_EQ(service.foregroundCount, foreground - 1);
    EXPECT_TRUE(window.lastAction().IsCompletedSuccessfully());
}

TEST_F(ChatFriendsWindowTest, NoRequestsHidesTheScrollAndCentresTheText) {
    FriendsListWindow& window = MakeWindow();
    window.OpenRequests();
    SceneObject* scroll = window.RequestScrollRoot();
    ASSERT_NE(scroll, nullptr);
    // The scroll stays visible while the load is pending; it is the empty answer that hides it and
    // brings up the text.
    EXPECT_TRUE(scroll->activeSelf());
    ASSERT_EQ(service.requestLoads.size(), 1u);
    service.requestLoads.CompleteLast({});
    EXPECT_FALSE(scroll->activeSelf());
    UI::TextLabel* status = window.requestsStatusText();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->sceneObject().activeSelf());
    EXPECT_EQ(status->text(), "درخواست دوستی جدیدی ندارید.");
    EXPECT_EQ(status->horizontalAlignment(), UI::HorizontalAlign::Center);
}

TEST_F(ChatFriendsWindowTest, AnsweredRequestReloadsARefusalShowsOnTheStatusLine) {
    FriendsListWindow& window = MakeWindow();
    window.OpenRequests();
    service.requestLoads.CompleteLast({WindowFriend("p1"), WindowFriend("p2")});
    ASSERT_EQ(window.requestItems().size(), 2u);
    EXPECT_FALSE(window.requestsStatusText()->sceneObject().activeSelf());

    window.requestItems()[0]->_acceptButton->onClick.Raise();
    ASSERT_EQ(service.accepts.size(), 1u);
    EXPECT_EQ(service.accepts.argument(0), "p1");
    // A refused answer must not reload. Both the version and the number of loads stay as they
    // were, and the refusal appears on the status line that was hidden while there were rows.
    const std::int32_t version = window.loadVersion();
    service.accepts.Complete(0, ChatServiceResult::Fail("درخواست پیدا نشد."));
    EXPECT_EQ(service.requestLoads.size(), 1u);
    EXPECT_EQ(window.loadVersion(), version);
    EXPECT_TRUE(window.requestsStatusText()->sceneObject().activeSelf());
    EXPECT_EQ(window.requestsStatusText()->text(), "درخواست پیدا نشد.");

    window.OpenRequests();
    service.requestLoads.CompleteLast({WindowFriend("p1"), WindowFriend("p2")});
    window.requestItems()[1]->_rejectButton->onClick.Raise();
    ASSERT_EQ(service.rejects.size(), 1u);
    EXPECT_EQ(service.rejects.argument(0), "p2");
    ChatServiceResult ok;
    ok.Success = true;
    // An accepted rejection does reload, raising the version by exactly one. The three loads
    // counted below are the first opening, the reopening and this reload.
    const std::int32_t before = window.loadVersion();
    service.rejects.Complete(0, ok);
    EXPECT_EQ(window.loadVersion(), before + 1);
    ASSERT_EQ(service.requestLoads.size(), 3u);
    service.requestLoads.CompleteLast({WindowFriend("p1")});
    ASSERT_EQ(window.requestItems().size(), 1u);
    EXPECT_EQ(window.requestItems()[0]->model()->User->UserId, "p1");
    EXPECT_TRUE(window.lastAction().IsCompletedSuccessfully());
}

// The requests load is still pending when the window moves to the list. Its late answer must not
// create rows, bring back the requests panel or show the status line.
TEST_F(ChatFriendsWindowTest, RequestsAnsweredAfterReopeningInAnotherModeChangeNothing) {
    FriendsListWindow& window = MakeWindow();
    window.OpenRequests();
    window.OpenList();
    service.requestLoads.CompleteLast({WindowFriend("p1")});
    EXPECT_TRUE(window.requestItems().empty());
    EXPECT_FALSE(window.requestsPanel()->activeSelf());
    EXPECT_FALSE(window.requestsStatusText()->sceneObject().activeSelf());
}

// The display name falls back to the username when none is given: SearchUser("u1", "roya")
// displays as "roya", while a third argument such as "Roya A" replaces it.
std::shared_ptr<ChatUserModel> SearchUser(const std::string& id, const std::string& username,
                                          const std::string& display = {}) {
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = id;
    user->Username = username;
    user->DisplayName = display.empty() ? username : display;
    return user;
}

// Shares the set-up, service and window builder of the friends fixture. Deriving from it does not
// run the friends tests a second time.
class ChatAddFriendTest : public ChatFriendsWindowTest {
protected:
    FriendsListWindow& OpenSearch() {
        FriendsListWindow& window = MakeWindow();
        window.OpenAddFriend();
        return window;
    }
    static void Type(FriendsListWindow& window, const std::string& text) { window._searchInput->SetText(text); }
    // A missing or inactive label gives "<hidden>", so one comparison covers both visibility and
    // text, and old text on a hidden label is not taken for a current status.
    static std::string Status(const FriendsListWindow& window) {
        UI::TextLabel* label = window.searchStatusText();
        return label && label->sceneObject().activeSelf() ? label->text() : std::string("<hidden>");
    }
    // Distance of the results area below the top, positive downwards.
    static float ResultsTop(const FriendsListWindow& window) { return -window.searchResultsArea()->offsetMax().y; }
};

TEST_F(ChatAddFriendTest, StatusFollowsTheSearch) {
    FriendsListWindow& window = OpenSearch();
    EXPECT_EQ(Status(window), "<hidden>");
    // Spaces alone count as no input: the prompt is shown and no search is sent. In the next
    // search " nobody " is sent as "nobody".
    Type(window, "   ");
    window._searchButton->onClick.Raise();
    EXPECT_EQ(Status(window), "نام کاربری یا شناسه کاربر");
    EXPECT_EQ(service.searches.size(), 0u);

    Type(window, " nobody ");
    window._searchButton->onClick.Raise();
    ASSERT_EQ(service.searches.size(), 1u);
    EXPECT_EQ(service.searches.argument(0), "nobody");
    EXPECT_EQ(Status(window), "در حال جستجو…");
    service.searches.CompleteLast({});
    EXPECT_EQ(Status(window), "کاربری پیدا نشد.");

    // Absent users and users without an id are skipped; a failing look-up keeps the rows made.
    Type(window, "ro");
    window._searchButton->onClick.Raise();
    // Of the four entries, the null one and the one without an id are passed over before any
    // look-up, so the first relationship asked for is u1.
    service.searches.CompleteLast({nullptr, SearchUser("", "ghost"), SearchUser("u1", "roya"), SearchUser("u2", "rozi")});
    ASSERT_EQ(service.relations.size(), 1u);
    EXPECT_EQ(service.relations.argument(0), "u1");
    service.relations.CompleteLast(std::nullopt);
    // Look-ups run one after another, so the one for u2 exists only once u1 has been answered. Its
    // failure leaves the row for u1 in place and puts the error text on the status line.
    service.relations.Fail(1);
    ASSERT_EQ(window.searchItems().size(), 1u);
    EXPECT_EQ(Status(window), "جستجو انجام نشد. دوباره تلاش کنید.");

    Type(window, "roya");
    window._searchButton->onClick.Raise();
    service.searches.CompleteLast({SearchUser("u1", "roya")});
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::Mutual);
    ASSERT_EQ(window.searchItems().size(), 1u);
    EXPECT_EQ(Status(window), "کاربر پیدا شد — روی «افزودن دوست» بزنید.");

    // The field still holds "roya", so the missing connection is what decides the status here, and
    // it is noticed at the click.
    service.available = false;
    window._searchButton->onClick.Raise();
    EXPECT_EQ(Status(window), "به سرور متصل نیستید.");
}

TEST_F(ChatAddFriendTest, PendingButtonNamesTheFirstResultAndMovesTheResults) {
    FriendsListWindow& window = OpenSearch();
    EXPECT_FLOAT_EQ(ResultsTop(window), 228);
    Type(window, "roya");
    window._searchButton->onClick.Raise();
    // The add button appears as soon as the search is answered, before any relationship is known,
    // and takes its name from the first result. It pushes the results area from 228 down to 332,
    // which is 104 lower.
    service.searches.CompleteLast({SearchUser("u1", "roya"), SearchUser("u2", "royaa", "Roya A")});
    ASSERT_NE(window.sendFriendRequestButton(), nullptr);
    EXPECT_TRUE(window.sendFriendRequestButton()->sceneObject().activeSelf());
    EXPECT_EQ(window.sendFriendRequestLabel()->text(), "افزودن دوست: roya");
    EXPECT_FLOAT_EQ(ResultsTop(window), 332);
    // Two calls are needed because answering the look-up for u1 is what starts the one for u2.
    service.relations.CompleteLast(std::nullopt);
    service.relations.CompleteLast(std::nullopt);
    EXPECT_EQ(window.searchItems().size(), 2u);

    // Reopening the mode clears the previous search: no button, no rows, and the results area back
    // at 228.
    window.OpenAddFriend();
    EXPECT_FALSE(window.sendFriendRequestButton()->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(ResultsTop(window), 228);
    EXPECT_TRUE(window.searchItems().empty());

    // Another player's name on the button stays text.
    Type(window, "mark");
    window._searchButton->onClick.Raise();
    service.searches.CompleteLast({SearchUser("u3", "mark", "<b>\u202eMark</b>")});
    EXPECT_FALSE(window.sendFriendRequestLabel()->richText());
    EXPECT_EQ(window.sendFriendRequestLabel()->text(), "افزودن دوست: <b>Mark</b>");
}

TEST_F(ChatAddFriendTest, EnterAndTheButtonEachStartOneSearch) {
    FriendsListWindow& window = OpenSearch();
    // Closing and reopening would leave handlers doubled if they were added again on opening; one
    // click would then start two searches.
    window.Close();
    window.OpenAddFriend();
    Type(window, "roya");
    window._searchButton->onClick.Raise();
    EXPECT_EQ(service.searches.size(), 1u);
    // The query is read from the input field, so the text passed with the submit event has no
    // influence and "roya" is searched again.
    window._searchInput->onSubmit.Raise("ignored");
    EXPECT_EQ(service.searches.size(), 2u);
    EXPECT_EQ(service.searches.argument(1), "roya");
}

TEST_F(ChatAddFriendTest, NewerSearchOutdatesTheOlder) {
    FriendsListWindow& window = OpenSearch();
    Type(window, "old");
    window._searchButton->onClick.Raise();
    Type(window, "new");
    window._searchButton->onClick.Raise();
    service.searches.Complete(1, {SearchUser("n1", "new")});
    // The older answer comes last. It must neither start a look-up, which is why one relationship
    // call is expected, nor rename the button.
    service.searches.Complete(0, {SearchUser("o1", "old")});
    ASSERT_EQ(service.relations.size(), 1u);
    EXPECT_EQ(service.relations.argument(0), "n1");
    service.relations.CompleteLast(std::nullopt);
    ASSERT_EQ(window.searchItems().size(), 1u);
    EXPECT_EQ(window.searchItems()[0]->UserId(), std::optional<std::string>("n1"));
    EXPECT_EQ(window.sendFriendRequestLabel()->text(), "افزودن دوست: new");
}

TEST_F(ChatAddFriendTest, AddingAcceptsAnIncomingRequestOrShowsTheRefusal) {
    FriendsListWindow& window = OpenSearch();
    Type(window, "sara");
    window._searchButton->onClick.Raise();
    service.searches.CompleteLast({SearchUser("s1", "sara"), SearchUser("f1", "friend")});
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::InviteReceived);
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::Mutual);
    // Kept to check later that the same row is updated in place. It is not used after the next
    // search, which replaces the rows.
    UserSearchResultItemView* saraRow = window.searchItems()[0];

    // The pending button names sara; she asked the player, so the add accepts.
    window.sendFriendRequestButton()->onClick.Raise();
    EXPECT_EQ(Status(window), "در حال بارگذاری…");
    // The relationship is asked for again at the click, although the row already had an answer.
    // InviteReceived leads to accepting the request, so nothing is added to sends.
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::InviteReceived);
    ASSERT_EQ(service.accepts.size(), 1u);
    EXPECT_EQ(service.accepts.argument(0), "s1");
    EXPECT_EQ(service.sends.size(), 0u);
    ChatServiceResult ok;
    ok.Success = true;
    service.accepts.CompleteLast(ok);
    EXPECT_EQ(Status(window), "درخواست دوستی ارسال شد.");
    // After a success the button is disabled and shows the result, so the same request cannot be
    // sent by a second click.
    EXPECT_FALSE(window.sendFriendRequestButton()->interactable());
    EXPECT_EQ(window.sendFriendRequestLabel()->text(), "درخواست دوستی ارسال شد.");
    EXPECT_EQ(saraRow->relationship(), std::optional(Chat::Domain::ChatFriendState::Mutual));

    // An existing friend: the service's refusal shows and the button can be tried again.
    Type(window, "friend");
    window._searchButton->onClick.Raise();
    service.searches.CompleteLast({SearchUser("f1", "friend")});
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::Mutual);
    window.sendFriendRequestButton()->onClick.Raise();
    // A Mutual answer does not stop the window by itself: the request is still sent, and the
    // refusal text comes from the service.
    service.relations.CompleteLast(Chat::Domain::ChatFriendState::Mutual);
    ASSERT_EQ(service.sends.size(), 1u);
    service.sends.CompleteLast(ChatServiceResult::Fail("شما قبلاً با این کاربر دوست هستید."));
    EXPECT_EQ(Status(window), "شما قبلاً با این کاربر دوست هستید.");
    EXPECT_TRUE(window.sendFriendRequestButton()->interactable());
}

TEST_F(ChatFriendsWindowTest, HubOpensTheWindowInTheModeAsked) {
    auto& hub = Chat::Presentation::ChatHubWindow::Build(*canvas_);
    FriendsListWindow& window = MakeWindow();
    // The window is built on the canvas and then moved under the hub. It is listed among the modal
    // windows before the hub's Init and Open, so the hub can find it when a mode is asked for.
    window.sceneObject().SetParent(&hub.sceneObject(), false);
    hub.modalWindows.emplace_back(&window);
    hub.BindService(&service);
    hub.Init();
    hub.Open();
    hub.OpenFriendRequests();
    EXPECT_EQ(window.mode(), FriendsWindowMode::Requests);
    hub.OpenGroupInvite("g3");
    EXPECT_EQ(window.mode(), FriendsWindowMode::InviteToGroup);
    EXPECT_EQ(window.inviteGroupId(), "g3");
    hub.OpenAddFriend();
    EXPECT_EQ(window.mode(), FriendsWindowMode::AddFriend);
    // List is checked last, coming from another mode, so the check cannot pass on a mode the
    // window merely started in.
    hub.OpenFriendsList();
    EXPECT_EQ(window.mode(), FriendsWindowMode::List);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
