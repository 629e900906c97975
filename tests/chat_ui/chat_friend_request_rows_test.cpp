// The request row and the add-friend search row: the rows built in code, their texts by form and
// relation, one event per press however often a row is bound, and other players' text kept plain.

#include <memory>
#include <optional>

#include "chat_ui/friends/friend_request_item_view.h"
#include "chat_ui/friends/user_search_result_item_view.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatFriendState;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::FriendRequestItemView;
using Chat::Presentation::UserSearchResultItemView;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Drives the request row and the search row directly: a test creates a row under a list, binds a
// hand-made record, then reads texts, anchors and colours or raises a button's onClick as a press.
// Events hand back the record that was bound, so most handlers compare it with the test's own
// shared pointer and count just that one. Rows come either from code or as copies of a built
// template row, and the two differ in when their handlers attach, which several tests pin down.
// The search row tests reuse the request row fixture for its list.
std::shared_ptr<ChatUserModel> RequestUser(const std::string& id, const std::string& username,
                                           const std::string& displayName) {
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = id;
    user->Username = username;
    user->DisplayName = displayName;
    return user;
}

// InviteReceived means the other player asked and this player has yet to answer, which is the case
// the accept and reject buttons serve. The user may be shared with the caller, as the pointer is
// moved in and not cloned.
std::shared_ptr<ChatFriendModel> Request(std::shared_ptr<ChatUserModel> user) {
    auto request = std::make_shared<ChatFriendModel>();
    request->User = std::move(user);
    request->State = ChatFriendState::InviteReceived;
    return request;
}

// Only the horizontal span differs between the parts of a request row; the vertical band 0.12 to
// 0.88 is fixed here for all of them. ASSERT_NE leaves this helper alone, not the calling test, so
// a missing child is reported and the next part is still checked.
void ExpectSpan(SceneObject* object, float minX, float maxX) {
    ASSERT_NE(object, nullptr);
    UI::RectTransform& rect = UI::EnsureRectTransform(*object);
    EXPECT_FLOAT_EQ(rect.anchorMin().x, minX) << object->name();
    EXPECT_FLOAT_EQ(rect.anchorMax().x, maxX) << object->name();
    EXPECT_FLOAT_EQ(rect.anchorMin().y, 0.12f) << object->name();
    EXPECT_FLOAT_EQ(rect.anchorMax().y, 0.88f) << object->name();
}

class ChatFriendRequestRowTest : public ChatUiFixture {
protected:
    // Gives rows a parent of a known size, 900 by 1000. Tests that put several rows under one
    // parent take the reference once and pass it on.
    SceneObject& List() {
        SceneObject& content = Ui("Content");
        Rect(content).SetSizeDelta({900, 1000});
        return content;
    }
};

TEST_F(ChatFriendRequestRowTest, BuiltInCodeWithNameLeftAndGreenAcceptRedRejectRight) {
    // Without a parent there is nowhere to build the row, and the answer is null, not a row left
    // loose.
    EXPECT_EQ(FriendRequestItemView::Create(nullptr), nullptr);
    FriendRequestItemView* row = FriendRequestItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    SceneObject& object = row->sceneObject();
    EXPECT_EQ(object.name(), "FriendRequestItem");
    // The three spans leave a gap of 0.02 between neighbours: the name ends at 0.56, accept runs
    // from 0.58 to 0.78 and reject starts at 0.8.
    ExpectSpan(DirectChild(&object, "Name"), 0.04f, 0.56f);
    ExpectSpan(DirectChild(&object, "AcceptButton"), 0.58f, 0.78f);
    ExpectSpan(DirectChild(&object, "RejectButton"), 0.8f, 0.98f);
    EXPECT_EQ(row->_acceptButton->sceneObject().GetComponent<UI::Image>()->color(),
              Platform::Color(0.16f, 0.5f, 0.36f, 1));
    EXPECT_EQ(row->_rejectButton->sceneObject().GetComponent<UI::Image>()->color(),
              Platform::Color(0.55f, 0.22f, 0.24f, 1));
    EXPECT_EQ(row->_acceptLabel->text(), "پذیرفتن");
    EXPECT_EQ(row->_rejectLabel->text(), "رد کردن");
    // A row built in code has its handlers before any bind; a template copy, tested further down,
    // does not.
    EXPECT_TRUE(row->listenersAttached());
}

TEST_F(ChatFriendRequestRowTest, FriendRequestFormHasTwoLinesGroupFormOne) {
    FriendRequestItemView* row = FriendRequestItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    // The zero-width non-joiner is part of the expected text, written as an escape because it
    // cannot be seen in the source. Exactly four hex digits belong to the escape, so the Persian
    // letters after it are ordinary text.
    const std::string requester = "درخواست\u200cدهنده: Roya";
    // The flag picks the form: true puts the friendship message on a line above the requester,
    // false leaves the requester line alone.
    row->Bind(Request(RequestUser("u1", "roya", "Roya")), true);
    row->ApplyTheme();
    EXPECT_EQ(row->_nameText->text(), "درخواست دوستی به شما داده\n" + requester);
    // The same row is bound again in the other form, so a message line left over from the first
    // bind would show up in the comparison.
    row->Bind(Request(RequestUser("u1", "roya", "Roya")), false);
    row->ApplyTheme();
    EXPECT_EQ(row->_nameText->text(), requester);
    // Without a record the text stays and the labels are still written.
    row->_acceptLabel->SetText("x");
    row->Bind(nullptr, true);
    row->ApplyTheme();
    EXPECT_EQ(row->_nameText->text(), requester);
    // The "x" written above is a marker: it would still be here if a null request made the row
    // skip its labels.
    EXPECT_EQ(row->_acceptLabel->text(), ChatUiStrings::Accept());
}

TEST_F(ChatFriendRequestRowTest, RequesterNameStaysPlainTextOnItsLine) {
    FriendRequestItemView* row = FriendRequestItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    // The name carries three hazards: tags, the right-to-left override U+202E and a line break.
    // The override and the break are dropped while the tags stay as plain characters, so the input
    // ends up as "<b>RoyaX</b>". A break that got through would let a player add a line that looks
    // like the row's own.
    row->Bind(Request(RequestUser("u1", "roya", "<b>Ro\u202Eya\nX</b>")), true);
    row->ApplyTheme();
    EXPECT_FALSE(row->_nameText->richText());
    EXPECT_EQ(row->_nameText->text(),
              ChatUiStrings::FriendRequestItemMessage() + "\n" + ChatUiStrings::FriendRequestRequesterLabel() +
                  ": <b>RoyaX</b>");
}

TEST_F(ChatFriendRequestRowTest, BindingTwiceLeavesOnePressOneEvent) {
    SceneObject& list = List();
    FriendRequestItemView* built = FriendRequestItemView::Create(&list);
    ASSERT_NE(built, nullptr);
    // A template copy attaches its handlers at the first bind.
    FriendRequestItemView* copy = FriendRequestItemView::Create(&list, built);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, built);
    // Checked before the loop below binds the copy, since the first bind changes the answer.
    EXPECT_FALSE(copy->listenersAttached());
    for (FriendRequestItemView* row : {built, copy}) {
        auto request = Request(RequestUser("u1", "roya", "Roya"));
        row->Bind(request, true);
        // The second bind is the point of the test: if each bind attached the handlers again, one
        // press would count 2.
        row->Bind(request, true);
        // Each handler adds 1 only when the event carries the bound request, so an event with
        // another record leaves the count at 0 and fails just as a missing event does.
        int accepts = 0, rejects = 0;
        // Scoped: the handlers see this pass's locals only while the pass runs.
        Platform::ScopedConnection onAccept =
            row->AcceptRequested.Subscribe([&](const FriendRequestItemView::Request& r) { accepts += r == request; });
        Platform::ScopedConnection onReject =
            row->RejectRequested.Subscribe([&](const FriendRequestItemView::Request& r) { rejects += r == request; });
        row->_acceptButton->onClick.Raise();
        row->_rejectButton->onClick.Raise();
        EXPECT_EQ(accepts, 1);
        EXPECT_EQ(rejects, 1);
    }
    // Pressing a button of a template copy raises the copy's event, not the template's.
    int templateAccepts = 0;
    // The loop's subscriptions ended with their passes, so this is the one counter left that the
    // press below could reach.
    built->AcceptRequested.Subscribe([&](const FriendRequestItemView::Request&) { ++templateAccepts; });
    copy->_acceptButton->onClick.Raise();
    EXPECT_EQ(templateAccepts, 0);
}

TEST_F(ChatFriendRequestRowTest, LockedTemplateCopyKeepsItsLayoutButBindsAndRaises) {
    SceneObject& list = List();
    FriendRequestItemView* built = FriendRequestItemView::Create(&list);
    ASSERT_NE(built, nullptr);
    // The layout component goes on the template before the copy is made, and so do the changed
    // anchors and size, because the copy takes over the template as it stands at that moment.
    built->sceneObject().AddComponent<ChatUiInspectorLayout>();
    UI::RectTransform& name = UI::EnsureRectTransform(built->_nameText->sceneObject());
    // These anchors differ on each side from the built ones (0.04 to 0.56 across, 0.12 to 0.88
    // up), so a copy that was laid out anew could not pass by chance.
    name.SetAnchors({0.1f, 0.2f}, {0.3f, 0.4f});
    Rect(built->sceneObject()).SetSizeDelta({500, 77});
    FriendRequestItemView* copy = FriendRequestItemView::Create(&list, built);
    ASSERT_NE(copy, nullptr);
    auto request = Request(RequestUser("u1", "roya", "Roya"));
    copy->Bind(request, false);
    copy->ApplyTheme();
    // Read after Bind and ApplyTheme, the two steps that could have written the standard layout
    // over the locked one.
    EXPECT_FLOAT_EQ(Rect(copy->_nameText->sceneObject()).anchorMin().x, 0.1f);
    EXPECT_FLOAT_EQ(Rect(copy->_nameText->sceneObject()).anchorMax().y, 0.4f);
    EXPECT_FLOAT_EQ(Rect(copy->sceneObject()).sizeDelta().y, 77);
    EXPECT_EQ(copy->_nameText->text(), ChatUiStrings::FriendRequestRequesterLabel() + ": Roya");
    int rejects = 0;
    copy->RejectRequested.Subscribe([&](const FriendRequestItemView::Request&) { ++rejects; });
    copy->_rejectButton->onClick.Raise();
    EXPECT_EQ(rejects, 1);
}

TEST_F(ChatFriendRequestRowTest, DestroyedRowRaisesNothing) {
    FriendRequestItemView* row = FriendRequestItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    // Taken out while the row still exists; once the row component is destroyed its fields must
    // not be read.
    UI::Button* accept = row->_acceptButton.Get();
    int accepts = 0;
    row->AcceptRequested.Subscribe([&](const FriendRequestItemView::Request&) { ++accepts; });
    // The button outlives the row component in this case: its handler must be gone.
    Platform::DestroyImmediate(*row);
    accept->onClick.Raise();
    EXPECT_EQ(accepts, 0);
}

// Adds nothing to the fixture; it gives the search row tests their own suite name while they share
// List().
class ChatSearchRowTest : public ChatFriendRequestRowTest {};

TEST_F(ChatSearchRowTest, RelationDecidesLabelLineAndAction) {
    struct Case {
        // Empty means that the two players have no relation, which is not the same as a state the
        // row does not know.
        std::optional<ChatFriendState> relation;
        const char* action;
        const char* line;
        // Expected both for the button's enabled look and for whether a press raises the event.
        bool available;
    };
    // Two relations leave something to do: none at all, where the press asks for friendship, and a
    // received request, where the same event carries the acceptance. The last case casts 7 to the
    // enum to stand for an unknown state, and the row must treat it like no relation.
    const Case cases[] = {
        {std::nullopt, "افزودن دوست", "", true},
        {ChatFriendState::Mutual, "دوستان", "شما قبلاً با این کاربر دوست هستید.", false},
        {ChatFriendState::InviteSent, "درخواست دوستی ارسال شد.", "درخواست دوستی قبلاً ارسال شده.", false},
        {ChatFriendState::InviteReceived, "پذیرفتن درخواست", "درخواست دریافتی", true},
        {ChatFriendState::Blocked, "مسدود", "این کاربر مسدود است.", false},
        {static_cast<ChatFriendState>(7), "افزودن دوست", "", true},
    };
    SceneObject& list = List();
    for (const Case& c : cases) {
        // A fresh row for each case, so no label or disabled state carries over from the case
        // before.
        UserSearchResultItemView* row = UserSearchResultItemView::Create(&list);
        ASSERT_NE(row, nullptr);
        auto user = RequestUser("u1", "roya", "Roya");
        row->Bind(user, c.relation);
        // Names the failing case in the output: the state's number, or "none" for the empty
        // relation.
        const std::string tag = c.relation ? std::to_string(static_cast<int>(*c.relation)) : "none";
        EXPECT_EQ(row->actionLabel->text(), c.action) << tag;
        EXPECT_EQ(row->relationshipText->text(), c.line) << tag;
        EXPECT_EQ(row->actionButton->interactable(), c.available) << tag;
        int requests = 0;
        Platform::ScopedConnection onAdd =
            row->AddFriendRequested.Subscribe([&](const UserSearchResultItemView::User& u) { requests += u == user; });
        row->actionButton->onClick.Raise();
        // The row itself is a button too and leads to the same event. Two presses therefore give 2
        // when the action is available, and neither may get through when it is not.
        row->sceneObject().GetComponent<UI::Button>()->onClick.Raise();
        EXPECT_EQ(requests, c.available ? 2 : 0) << tag;
    }
}

TEST_F(ChatSearchRowTest, BuiltRowPlacesItsParts) {
    EXPECT_EQ(UserSearchResultItemView::Create(nullptr), nullptr);
    UserSearchResultItemView* row = UserSearchResultItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    SceneObject& object = row->sceneObject();
    EXPECT_EQ(object.name(), "UserSearchResultItem");
    struct Part {
        const char* name;
        float minY, maxY;
    };
    // The parts share one width and stack from the top down. Relationship ends at 0.4, exactly
    // where DisplayName begins, so these two touch without overlapping; the other neighbours have
    // a gap.
    for (const Part& p : {Part{"Username", 0.66f, 0.96f}, Part{"DisplayName", 0.4f, 0.64f},
                          Part{"Relationship", 0.34f, 0.4f}, Part{"AddFriendButton", 0.04f, 0.3f}}) {
        SceneObject* child = DirectChild(&object, p.name);
        ASSERT_NE(child, nullptr) << p.name;
        EXPECT_FLOAT_EQ(Rect(*child).anchorMin().x, 0.04f) << p.name;
        EXPECT_FLOAT_EQ(Rect(*child).anchorMax().x, 0.96f) << p.name;
        EXPECT_FLOAT_EQ(Rect(*child).anchorMin().y, p.minY) << p.name;
        EXPECT_FLOAT_EQ(Rect(*child).anchorMax().y, p.maxY) << p.name;
    }
    // An unbound row already offers the action that belongs to no relation.
    EXPECT_EQ(row->actionLabel->text(), "افزودن دوست");
}

TEST_F(ChatSearchRowTest, NamesShownOnceOrByIdAndKeptPlain) {
    SceneObject& list = List();
    UserSearchResultItemView* row = UserSearchResultItemView::Create(&list);
    ASSERT_NE(row, nullptr);
    // Username and display name are equal, so the second line would repeat the first and its
    // object is switched off.
    row->Bind(RequestUser("u1", "roya", "roya"), std::nullopt);
    EXPECT_EQ(row->usernameText->text(), "roya");
    EXPECT_FALSE(row->displayNameText->sceneObject().activeSelf());

    // With both names empty the id takes the username's place, so the row still says whom it is
    // about.
    row->Bind(RequestUser("u-42", "", ""), std::nullopt);
    EXPECT_EQ(row->usernameText->text(), "u-42");
    EXPECT_FALSE(row->displayNameText->sceneObject().activeSelf());
    EXPECT_EQ(row->UserId(), std::optional<std::string>("u-42"));

    // This bind must switch the display name back on after two binds that hid it. The direction
    // marks U+2066 and U+202B are removed from the names, while the tag stays as plain text
    // because rich text is off.
    row->Bind(RequestUser("u2", "<i>ro\u2066ya", "Ro\u202Bya Ahmadi"), std::nullopt);
    EXPECT_TRUE(row->displayNameText->sceneObject().activeSelf());
    EXPECT_EQ(row->usernameText->text(), "<i>roya");
    EXPECT_EQ(row->displayNameText->text(), "Roya Ahmadi");
    EXPECT_FALSE(row->usernameText->richText());
    EXPECT_FALSE(row->displayNameText->richText());
}

TEST_F(ChatSearchRowTest, SentStateDisablesAndRepeatedBindsAttachOnce) {
    UserSearchResultItemView* row = UserSearchResultItemView::Create(&List());
    ASSERT_NE(row, nullptr);
    auto user = RequestUser("u1", "roya", "Roya");
    row->Bind(user, std::nullopt);
    row->Bind(user, std::nullopt);
    // Three binds in a row, after which a single press must still count 1.
    row->Bind(user, std::nullopt);
    int requests = 0;
    row->AddFriendRequested.Subscribe([&](const UserSearchResultItemView::User&) { ++requests; });
    row->actionButton->onClick.Raise();
    EXPECT_EQ(requests, 1);
    row->sceneObject().GetComponent<UI::Button>()->onClick.Raise();
    EXPECT_EQ(requests, 2);

    // Moves the row to the sent state without a new bind; label and line are the ones the
    // InviteSent relation gives.
    row->SetSentState();
    EXPECT_EQ(row->actionLabel->text(), "درخواست دوستی ارسال شد.");
    EXPECT_EQ(row->relationshipText->text(), "درخواست دوستی قبلاً ارسال شده.");
    EXPECT_FALSE(row->actionButton->interactable());
    // The count stays at 2, the two presses made before the request was marked as sent.
    row->actionButton->onClick.Raise();
    EXPECT_EQ(requests, 2);
}

TEST_F(ChatSearchRowTest, TemplateCopyRaisesItsOwnUser) {
    SceneObject& list = List();
    UserSearchResultItemView* built = UserSearchResultItemView::Create(&list);
    ASSERT_NE(built, nullptr);
    UserSearchResultItemView* copy = UserSearchResultItemView::Create(&list, built);
    ASSERT_NE(copy, nullptr);
    // The copy's reference must lead to its own button; one still aimed at the template's would
    // make the wrong row answer.
    ASSERT_NE(copy->actionButton.Get(), built->actionButton.Get());
    // The generic row rule sizes search rows by their kind.
    EXPECT_FLOAT_EQ(Rect(copy->sceneObject()).sizeDelta().y, 148);
    auto user = RequestUser("u9", "sara", "Sara");
    copy->Bind(user, std::nullopt);
    int requests = 0, templateRequests = 0;
    copy->AddFriendRequested.Subscribe([&](const UserSearchResultItemView::User& u) { requests += u == user; });
    // Listening on both rows shows where the press ends up: the copy's event carries its user, and
    // the template's stays silent.
    built->AddFriendRequested.Subscribe([&](const UserSearchResultItemView::User&) { ++templateRequests; });
    copy->actionButton->onClick.Raise();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(templateRequests, 0);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
