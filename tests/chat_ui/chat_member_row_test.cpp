// The group member row: buttons placed by how many the record allows, presence from the record or
// its user, presence updates by exact id, events carry the record, and the layout lock.

#include <memory>

#include "chat_ui/groups/chat_member_item_view.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/layout.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatGroupMemberModel;
using Chat::Domain::ChatGroupRole;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatMemberItemView;
using Chat::Presentation::ChatUiInspectorLayout;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Builds a fresh record on each call, so tests can tell records apart by pointer. The record and
// its user carry separate presence values, own and user, and both default to Unknown, so a test
// sets just the one it cares about.
std::shared_ptr<ChatGroupMemberModel> RowMember(const std::string& id, bool kick, bool ban, bool promote, bool demote,
                                             ChatPresenceStatus own = ChatPresenceStatus::Unknown,
                                             ChatPresenceStatus user = ChatPresenceStatus::Unknown) {
    auto m = std::make_shared<ChatGroupMemberModel>();
    m->User = std::make_shared<ChatUserModel>();
    m->User->UserId = id;
    m->User->Username = "sara";
    m->User->DisplayName = "Sara";
    m->User->Presence = user;
    m->Role = ChatGroupRole::Member;
    m->Presence = own;
    m->CanKick = kick;
    m->CanBan = ban;
    m->CanPromote = promote;
    m->CanDemote = demote;
    return m;
}

class ChatMemberRowTest : public ChatUiFixture {
protected:
    // Gives the row a parent 900 wide and leaves the view itself to the caller. Tests that need
    // labels or template buttons must add them under the row before adding ChatMemberItemView,
    // because the view looks for its children by name as it is added.
    SceneObject& Row(bool locked = false) {
        SceneObject& content = Ui("Members");
        Rect(content).SetSizeDelta({900, 1000});
        SceneObject& row = Ui("MemberItem", &content);
        // The lock has to be on the row before the view arrives, since it changes what the view
        // does while it is being added.
        if (locked) row.AddComponent<ChatUiInspectorLayout>();
        row.AddComponent<UI::Image>();
        return row;
    }
    // ASSERT_NE returns from this helper alone, so on a null button the calling test carries on.
    // The vertical band, 0.14 to 0.86, is the same for any number of buttons; only the horizontal
    // span differs.
    static void ExpectSpan(UI::Button* button, float minX, float maxX) {
        ASSERT_NE(button, nullptr);
        const UI::RectTransform& rect = UI::EnsureRectTransform(button->sceneObject());
        EXPECT_NEAR(rect.anchorMin().x, minX, 1e-4);
        EXPECT_NEAR(rect.anchorMax().x, maxX, 1e-4);
        EXPECT_NEAR(rect.anchorMin().y, 0.14f, 1e-4);
        EXPECT_NEAR(rect.anchorMax().y, 0.86f, 1e-4);
    }
};

TEST_F(ChatMemberRowTest, ButtonsSpanTheRightBandByCount) {
    // The row has no children here, so an unlocked view has to make the buttons itself, named and
    // hidden, before any record is bound.
    auto& view = Row().AddComponent<ChatMemberItemView>();
    ASSERT_NE(view._kickButton.Get(), nullptr);
    EXPECT_EQ(view._kickButton->sceneObject().name(), "KickButton");
    EXPECT_EQ(view._demoteButton->sceneObject().name(), "DemoteButton");
    EXPECT_FALSE(view._kickButton->sceneObject().activeSelf());

    // The buttons share a width of 0.20 starting at 0.78, so a single one takes all of it and ends
    // at 0.98.
    view.Bind(RowMember("u1", true, false, false, false));
    EXPECT_TRUE(view._kickButton->sceneObject().activeSelf());
    EXPECT_FALSE(view._banButton->sceneObject().activeSelf());
    ExpectSpan(view._kickButton.Get(), 0.78f, 0.98f);

    // Two buttons get 0.20 / 2 = 0.10 each with 0.01 between them, so the second starts at 0.78 +
    // 0.11 = 0.89.
    view.Bind(RowMember("u1", true, true, false, false));
    ExpectSpan(view._kickButton.Get(), 0.78f, 0.88f);
    ExpectSpan(view._banButton.Get(), 0.89f, 0.99f);

    // With four, each is 0.05 wide and the step is 0.06, so the last one starts at 0.78 + 3 * 0.06
    // = 0.96. The gaps come on top of the shared width, which is why it ends at 1.01.
    view.Bind(RowMember("u1", true, true, true, true));
    ExpectSpan(view._demoteButton.Get(), 0.96f, 1.01f);

    // No flag: nothing shown and nothing moved from where the last placement left it.
    const auto before = UI::EnsureRectTransform(view._demoteButton->sceneObject()).anchorMin();
    // The anchor was copied by value above, so the check after this bind compares with the
    // four-button placement and not with the live rect.
    view.Bind(RowMember("u1", false, false, false, false));
    for (UI::Button* b : {view._kickButton.Get(), view._banButton.Get(), view._promoteButton.Get(), view._demoteButton.Get()})
        EXPECT_FALSE(b->sceneObject().activeSelf());
    EXPECT_EQ(UI::EnsureRectTransform(view._demoteButton->sceneObject()).anchorMin().x, before.x);
}

TEST_F(ChatMemberRowTest, PresenceRoleAndNameShowAsPlainText) {
    SceneObject& row = Row();
    // These labels exist before the view does, so it takes them up as _nameText, _roleText and
    // _presenceText.
    for (const char* name : {"Name", "Role", "Presence"}) Ui(name, &row).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<ChatMemberItemView>();
    struct Case {
        ChatPresenceStatus own, user;
        bool online;
    };
    // The record's own presence wins unless it is Unknown, and then the user's decides: Online on
    // the record beats Offline on the user. Unknown on both sides shows as offline.
    for (const Case& c : {Case{ChatPresenceStatus::Unknown, ChatPresenceStatus::Online, true},
                          Case{ChatPresenceStatus::Online, ChatPresenceStatus::Offline, true},
                          Case{ChatPresenceStatus::Unknown, ChatPresenceStatus::Unknown, false},
                          Case{ChatPresenceStatus::Offline, ChatPresenceStatus::Unknown, false}}) {
        view.Bind(RowMember("u1", false, false, false, false, c.own, c.user));
        EXPECT_EQ(view._presenceText->text(), c.online ? "آنلاین" : "آفلاین");
        EXPECT_EQ(view._presenceText->color(),
                  c.online ? ChatMemberItemView::OnlineColor() : ChatMemberItemView::OfflineColor());
    }
    EXPECT_EQ(view._roleText->text(), "عضو");
    auto owner = RowMember("u2", false, false, false, false);
    owner->Role = ChatGroupRole::Owner;
    // The name carries markup and a trailing right-to-left override character. The override is
    // removed, while the tags stay as literal characters because rich text is off on the label.
    owner->User->DisplayName = "<b>Ali</b>\u202e";
    view.Bind(owner);
    EXPECT_EQ(view._roleText->text(), "مالک");
    EXPECT_EQ(view._nameText->text(), "<b>Ali</b>");
    EXPECT_FALSE(view._nameText->richText());

    // A record without a user changes nothing visible.
    auto bare = std::make_shared<ChatGroupMemberModel>();
    view.Bind(bare);
    EXPECT_EQ(view._roleText->text(), "مالک");
    // The view still takes the bare record as its model, although the labels keep the previous
    // owner's text.
    EXPECT_EQ(view.model(), bare);
}

TEST_F(ChatMemberRowTest, PresenceUpdateNeedsTheExactIdAndWritesBothRecords) {
    SceneObject& row = Row();
    Ui("Presence", &row).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<ChatMemberItemView>();
    // Both presences start Online, so a refused update and a write to just one of the two would
    // each be noticed.
    auto member = RowMember("UserA", false, false, false, false, ChatPresenceStatus::Online, ChatPresenceStatus::Online);
    view.Bind(member);
    // The id is compared with case, and an empty id matches nothing. A refused update returns
    // false and leaves both record and label alone.
    EXPECT_FALSE(view.TryUpdatePresence("usera", ChatPresenceStatus::Offline));
    EXPECT_FALSE(view.TryUpdatePresence("", ChatPresenceStatus::Offline));
    EXPECT_EQ(member->Presence, ChatPresenceStatus::Online);
    EXPECT_EQ(view._presenceText->text(), "آنلاین");
    // Unknown is stored as given in both places and shown as offline. If the user had kept Online,
    // the Unknown record would fall back to it and the label would say online.
    EXPECT_TRUE(view.TryUpdatePresence("UserA", ChatPresenceStatus::Unknown));
    EXPECT_EQ(member->Presence, ChatPresenceStatus::Unknown);
    EXPECT_EQ(member->User->Presence, ChatPresenceStatus::Unknown);
    EXPECT_EQ(view._presenceText->text(), "آفلاین");
}

TEST_F(ChatMemberRowTest, ButtonsRaiseTheirEventWithTheBoundRecord) {
    auto& view = Row().AddComponent<ChatMemberItemView>();
    auto member = RowMember("u1", true, true, true, true);
    view.Bind(member);
    int counts[4] = {};
    // Comparing shared pointers checks that the event hands over the very record that was bound,
    // not an equal copy. A true result adds one to the count of that button.
    view.KickRequested.Subscribe([&](const ChatMemberItemView::Member& m) { counts[0] += m == member; });
    view.BanRequested.Subscribe([&](const ChatMemberItemView::Member& m) { counts[1] += m == member; });
    view.PromoteRequested.Subscribe([&](const ChatMemberItemView::Member& m) { counts[2] += m == member; });
    view.DemoteRequested.Subscribe([&](const ChatMemberItemView::Member& m) { counts[3] += m == member; });
    for (UI::Button* b : {view._kickButton.Get(), view._banButton.Get(), view._promoteButton.Get(), view._demoteButton.Get()})
        b->onClick.Raise();
    // Exactly one each: a button wired to the wrong event, or wired twice, would change a count.
    for (int n : counts) EXPECT_EQ(n, 1);
    view.sceneObject().SetActive(false);
    // The handler must stay silent while the row is inactive, so raising the click directly leaves
    // the count at 1.
    view._kickButton->onClick.Raise();
    EXPECT_EQ(counts[0], 1);
}

TEST_F(ChatMemberRowTest, LockedRowIsSizedAndPlacesTemplateButtonsOnly) {
    SceneObject& row = Row(true);
    SceneObject& kick = Ui("KickButton", &row);
    kick.AddComponent<UI::Image>();
    auto& kickButton = kick.AddComponent<UI::Button>();
    // The anchors start well away from the button band, so the later span check proves that a
    // locked row still places the buttons it was given.
    Rect(kick).SetAnchors({0.1f, 0.1f}, {0.2f, 0.2f});
    SceneObject& ban = Ui("BanButton", &row);
    auto& banButton = ban.AddComponent<UI::Button>();
    const Platform::Color before = row.GetComponent<UI::Image>()->color();
    auto& view = row.AddComponent<ChatMemberItemView>();
    // Found by name only when unlocked; the template's references are used.
    EXPECT_EQ(view._kickButton.Get(), nullptr);
    // A locked view does no lookup, so the references are set by hand, and this must happen before
    // Bind places and hides the buttons.
    view._kickButton = &kickButton;
    view._banButton = &banButton;
    view.Bind(RowMember("u1", true, false, false, false));
    EXPECT_FALSE(ban.activeSelf());
    ExpectSpan(&kickButton, 0.78f, 0.98f);
    // Still just the two template buttons: a locked row creates neither the promote nor the demote
    // button, and the null references do not stop Bind.
    EXPECT_EQ(row.childCount(), 2u);
    EXPECT_EQ(row.GetComponent<UI::Image>()->color(), before);
    // The lock keeps the row's colour but not its height, which is written both to the layout
    // element and to the rect.
    EXPECT_EQ(row.GetComponent<UI::LayoutElement>()->preferredHeight(), ChatMemberItemView::PreferredHeight);
    EXPECT_EQ(Rect(row).sizeDelta().y, ChatMemberItemView::PreferredHeight);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
