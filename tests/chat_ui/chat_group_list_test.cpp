// The group list window: load numbers keep only the newest answer, the empty text, each row's
// action by membership, a refused join, the create button's place and the layout lock.

#include "chat_group_windows_fixture.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatServiceResult;
using Chat::Presentation::ChatUiState;
using Chat::Presentation::GroupItemView;
using Chat::Presentation::GroupListWindow;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Name and id differ on purpose of the tests' reading: rows are told apart by id, while the name
// only has to be present.
std::shared_ptr<ChatGroupModel> ListGroup(const std::string& id, ChatGroupMembershipState membership) {
    auto g = std::make_shared<ChatGroupModel>();
    g->GroupId = id;
    g->Name = "Group " + id;
    g->MemberCount = 3;
    g->Membership = membership;
    return g;
}

// Holds one unlocked list window that is ready but not opened, so no load has been asked for when
// a test begins and call indices start at 0.
class ChatGroupListTest : public ChatGroupWindowsFixture {
protected:
    void SetUp() override {
        ChatGroupWindowsFixture::SetUp();
        window = &Window<GroupListWindow>("GroupListWindow");
        Build(*window);
    }
    // Fills in by hand the parts the window needs, then binds the service and the navigator, and
    // calls Init last. The optional lock goes on before any of it.
    void Build(GroupListWindow& w, bool locked = false) {
        SceneObject& object = w.sceneObject();
        if (locked) object.AddComponent<Chat::Presentation::ChatUiInspectorLayout>();
        SceneObject& panel = object.GetChild(0);
        SceneObject& create = Ui("CreateGroupButton", &panel);
        create.AddComponent<UI::Image>();
        w.createGroupButton = &create.AddComponent<UI::Button>();
        Ui("Label", &create).AddComponent<UI::TextLabel>();
        // The scroll area belongs under the content root, so the rows disappear when the loading,
        // empty or error state shows.
        SceneObject& content = *w._screenState->_contentRoot.Get();
        SceneObject& scroll = Ui("Scroll", &content);
        auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
        SceneObject& list = Ui("List", &scroll);
        scrollRect.SetContent(&Rect(list));
        w.listRoot = &Rect(list);
        SceneObject& row = Ui("GroupItem", &object);
        row.AddComponent<UI::Image>();
        row.AddComponent<UI::Button>();
        // The row template is kept by pointer and switched off, so it neither draws nor counts
        // among the items.
        w.itemTemplate = &row.AddComponent<GroupItemView>();
        row.SetActive(false);
        w.BindService(&service);
        w.BindNavigator(&navigator);
        w.Init();
    }
    // Reads the default window's rows in order and keeps duplicates, so comparing the result
    // checks order and count together. Null rows are skipped, but a row that exists must have a
    // group model.
    std::vector<std::string> RowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : window->items())
            if (row) ids.push_back(row->groupModel()->GroupId);
        return ids;
    }
    GroupListWindow* window = nullptr;
};

TEST_F(ChatGroupListTest, OnlyTheNewestLoadFillsTheList) {
    window->OpenList();
    window->OpenList();
    ASSERT_EQ(service.discoverLoads.size(), 2u);
    // Calls keep their index after they are answered. Index 1 is the second opening, answered
    // first; index 0 then comes late and must not replace "new".
    service.discoverLoads.Complete(1, {ListGroup("new", ChatGroupMembershipState::None)});
    service.discoverLoads.Complete(0, {ListGroup("old", ChatGroupMembershipState::None)});
    EXPECT_EQ(RowIds(), std::vector<std::string>{"new"});
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));

    // A stale failure does not cover the fresh list; a current one shows the generic error.
    window->OpenList();
    window->OpenList();
    service.discoverLoads.Complete(3, {ListGroup("a", ChatGroupMembershipState::None)});
    service.discoverLoads.Fail(2);
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));
    window->OpenList();
    // Openings so far used indices 0 to 3, so 4 is the current load and its failure may show.
    service.discoverLoads.Fail(4);
    EXPECT_EQ(window->_screenState->_errorText->text(), "بارگذاری نشد. دوباره تلاش کنید.");

    window->OpenList();
    // The answer has one entry, but it is null, so no row is made and the window counts the list
    // as empty.
    service.discoverLoads.CompleteLast({nullptr});
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Empty));
    EXPECT_EQ(window->_screenState->_emptyText->text(), "گروهی پیدا نشد.");
    EXPECT_TRUE(window->items().empty());
}

TEST_F(ChatGroupListTest, RowActionFollowsMembership) {
    window->OpenList();
    service.discoverLoads.CompleteLast({ListGroup("open", ChatGroupMembershipState::None),
                                        ListGroup("wait", ChatGroupMembershipState::JoinRequestPending),
                                        ListGroup("mine", ChatGroupMembershipState::Owner),
                                        ListGroup("adm", ChatGroupMembershipState::Admin),
                                        ListGroup("mem", ChatGroupMembershipState::Member)});
    ASSERT_EQ(window->items().size(), 5u);
    // Starts at 1 to leave the joinable group for later. Of the four presses the pending row's
    // does nothing, which is why three chats are recorded and no join.
    for (std::size_t i = 1; i < 5; ++i) window->items()[i]->actionButton->onClick.Raise();
    EXPECT_EQ(navigator.calls, (std::vector<std::string>{"chat:mine", "chat:adm", "chat:mem"}));
    EXPECT_EQ(service.joins.size(), 0u);
    // The row's own button is separate from its action button: it opens the details even for the
    // group whose action does nothing.
    window->items()[1]->button->onClick.Raise();
    EXPECT_EQ(navigator.calls.back(), "details:wait");

    // A refused join shows its text and keeps the rows.
    window->items()[0]->actionButton->onClick.Raise();
    ASSERT_EQ(service.joins.size(), 1u);
    EXPECT_EQ(service.joins.argument(0), "open");
    service.joins.CompleteLast(ChatServiceResult::Fail("این گروه پر است."));
    EXPECT_EQ(window->_screenState->_errorText->text(), "این گروه پر است.");
    // The rows survive the refusal although the error state covers them, so the next step can
    // still use the first one.
    EXPECT_EQ(window->items().size(), 5u);

    // A join that succeeds reloads, and the change event's reload wins.
    // (The error state hides the rows, so the next press reaches the window by the row's event.)
    const std::size_t loads = service.discoverLoads.size();
    window->items()[0]->ActionRequested.Raise(window->items()[0]->groupModel());
    service.joins.CompleteLast(ChatServiceResult::Ok("open"));
    ASSERT_EQ(service.discoverLoads.size(), loads + 1);
    // With loads at 1, the join's own reload is index 1 and the event's is index 2. The newest is
    // answered first with "open", and the late "stale" answer at index 1 must then be ignored.
    service.RaiseGroupsChanged();
    service.discoverLoads.CompleteLast({ListGroup("open", ChatGroupMembershipState::Member)});
    service.discoverLoads.Complete(loads, {ListGroup("stale", ChatGroupMembershipState::None)});
    EXPECT_EQ(RowIds(), std::vector<std::string>{"open"});

    window->OnCreateClicked();
    EXPECT_EQ(navigator.calls.back(), "create");
    window->Close();
    const std::size_t after = service.discoverLoads.size();
    service.RaiseGroupsChanged();
    // A closed window no longer reacts to the change event, so the number of loads stays the same.
    EXPECT_EQ(service.discoverLoads.size(), after);
}

TEST_F(ChatGroupListTest, CreateButtonSitsAtThePanelsTopRightUnlessLocked) {
    window->OpenList();
    const UI::RectTransform& rect = Rect(window->createGroupButton->sceneObject());
    EXPECT_EQ(rect.anchorMin(), (Platform::Vector2{1, 1}));
    EXPECT_EQ(rect.pivot(), (Platform::Vector2{1, 1}));
    EXPECT_EQ(rect.sizeDelta(), (Platform::Vector2{168, 56}));
    // With anchor and pivot both at the top right, the offset leaves a gap of 24 to the right and
    // above. The button's left edge is thus 24 + 168 = 192 from the panel's right side, and its
    // bottom 24 + 56 = 80 below the top.
    EXPECT_EQ(rect.anchoredPosition(), (Platform::Vector2{-24, -24}));
    EXPECT_EQ(window->createGroupButton->sceneObject().GetComponent<UI::Image>()->color(),
              (Platform::Color{0.16f, 0.5f, 0.36f, 1}));
    EXPECT_EQ(window->createGroupButton->sceneObject().GetComponentInChildren<UI::TextLabel>()->text(), "ساخت گروه");

    auto& locked = Window<GroupListWindow>("LockedGroupList");
    Build(locked, true);
    UI::RectTransform& lockedRect = Rect(locked.createGroupButton->sceneObject());
    // These odd values are set after Init and before opening, so any layout work done by OpenList
    // would overwrite them and show up below. The panel gets the same treatment as the button.
    lockedRect.SetAnchors({0.3f, 0.3f}, {0.4f, 0.4f});
    lockedRect.SetSizeDelta({10, 10});
    UI::RectTransform& panel = Rect(locked.sceneObject().GetChild(0));
    panel.SetAnchors({0.1f, 0.1f}, {0.2f, 0.2f});
    locked.OpenList();
    EXPECT_EQ(lockedRect.anchorMin(), (Platform::Vector2{0.3f, 0.3f}));
    EXPECT_EQ(lockedRect.sizeDelta(), (Platform::Vector2{10, 10}));
    EXPECT_EQ(panel.anchorMin(), (Platform::Vector2{0.1f, 0.1f}));
}

TEST_F(ChatGroupListTest, UnavailableServiceShowsNotConnectedAndAsksNothing) {
    // Set before the window opens, because the availability has to be known before a load would
    // start. The window goes to the error state without a single call.
    service.available = false;
    window->OpenList();
    EXPECT_EQ(service.discoverLoads.size(), 0u);
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Error));
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
