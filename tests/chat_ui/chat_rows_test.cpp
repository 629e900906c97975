// The conversation and friend rows: badges, times, previews and fallbacks of a conversation, the
// friend row's buttons by state and name, presence updates by id, and the layout lock.

#include <memory>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/rows/conversation_item_view.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatConversationModel;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatMessageState;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ConversationItemView;
using Chat::Presentation::FriendItemView;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Both names are the same, so a row shows the same text whichever it reads. Presence starts
// offline, which lets a later change to online be seen.
std::shared_ptr<ChatUserModel> User(const std::string& id, const std::string& name,
                                    ChatPresenceStatus presence = ChatPresenceStatus::Offline) {
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = id;
    user->Username = name;
    user->DisplayName = name;
    user->Presence = presence;
    user->AvatarId = 3;
    return user;
}

// Fixes the time zone and the clock so that "today" and the shown hours do not depend on the
// machine or the moment of the run.
class ChatRowsTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        // Local time is UTC+03:30; "now" is 2026-03-10 10:00 local.
        Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));
        clock_ = Platform::Clock::InstallFake(DateTime(2026, 3, 10, 6, 30, 0, DateTimeKind::Utc));
    }
    void TearDown() override {
        // The clock and the zone are set through static calls and outlive the fixture, so both are
        // put back. An empty optional ends the fixed offset.
        Platform::Clock::ResetForTests();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        ChatUiFixture::TearDown();
    }
    // Returns a row without a view; each test adds its own, after placing the template children it
    // wants the view to find.
    SceneObject& Row(const char* name, bool locked = false) {
        SceneObject& content = Ui("Content");
        Rect(content).SetSizeDelta({900, 1000});
        SceneObject& row = Ui(name, &content);
        // The lock has to be on the object before the caller adds the view, or the view could
        // build its children first.
        if (locked) row.AddComponent<ChatUiInspectorLayout>();
        row.AddComponent<UI::Image>();
        row.AddComponent<UI::Button>();
        return row;
    }
    // Day 10 at 00:05 is read as if it were UTC and moved back 12600 seconds, which gives day 9 at
    // 20:35 UTC.
    static std::int64_t LocalUnix(int day, int hour, int minute) {
        // Local wall time to UTC seconds at the fixed offset.
        return DateTime(2026, 3, day, hour, minute, 0, DateTimeKind::Utc).ToUnixTimeSeconds() - 210 * 60;
    }
    // The last message has text but no time, and the activity time is left alone too, so the time
    // test sets both itself.
    static std::shared_ptr<ChatConversationModel> Conversation(const std::string& id, int unread = 0) {
        auto c = std::make_shared<ChatConversationModel>();
        c->TargetUserId = id;
        c->TargetUser = User(id, "Roya");
        c->UnreadCount = unread;
        c->LastMessage = std::make_shared<ChatMessageModel>();
        c->LastMessage->Text = "salaam";
        return c;
    }
    std::shared_ptr<Platform::FakeClock> clock_;
};

// Zero and negative counts hide the badge. 99 is the last count shown as a number, and from 100 on
// the text stays "99+".
TEST_F(ChatRowsTest, UnreadBadgeHidesAtZeroAndCapsAt99) {
    auto& view = Row("ConversationItem").AddComponent<ConversationItemView>();
    struct Case {
        int count;
        bool shown;
        const char* text;
    };
    for (const Case& c : {Case{-4, false, nullptr}, Case{0, false, nullptr}, Case{1, true, "1"}, Case{99, true, "99"},
                          Case{100, true, "99+"}, Case{100000, true, "99+"}}) {
        view.Bind(Conversation("u1", c.count));
        EXPECT_EQ(view._unreadBadge->sceneObject().activeSelf(), c.shown) << c.count;
        // The label is compared only while the badge shows, so its text under a hidden badge is
        // left open.
        if (c.text) {
            EXPECT_EQ(view._unreadCountText->text(), c.text);
        }
    }
    // Updates the label and the bound model together without a new Bind. The label still read
    // "99+" from the last case.
    view.UpdateUnread(7);
    EXPECT_EQ(view.model()->UnreadCount, 7);
    EXPECT_EQ(view._unreadCountText->text(), "7");
}

// The activity time wins when it is positive; 0 and -5 fall back to the time of the last message.
// With neither, or with a value far beyond any date, the label is hidden and nothing is thrown.
TEST_F(ChatRowsTest, TimeShowsHoursTodayAndMonthDayOtherwise) {
    auto& view = Row("ConversationItem").AddComponent<ConversationItemView>();
    struct Case {
        std::int64_t activity;
        std::int64_t messageTime;
        const char* shown;  // nullptr: hidden
    };
    // The first and third cases are 20:35 and 20:29 UTC on the same UTC day, yet one shows "00:05"
    // and the other "03/09". The day must therefore be compared in local time.
    for (const Case& c : {Case{LocalUnix(10, 0, 5), 0, "00:05"}, Case{LocalUnix(10, 9, 41), 0, "09:41"},
                          Case{LocalUnix(9, 23, 59), 0, "03/09"}, Case{LocalUnix(9, 20, 0), 0, "03/09"},
                          Case{0, LocalUnix(10, 8, 15), "08:15"}, Case{-5, LocalUnix(1, 8, 0), "03/01"},
                          Case{0, 0, nullptr}, Case{INT64_MAX, 0, nullptr}}) {
        auto conversation = Conversation("u1");
        conversation->LastActivityUnix = c.activity;
        conversation->LastMessage->CreateTimeUnix = c.messageTime;
        view.Bind(conversation);
        UI::TextLabel& time = *view._timeText;
        if (c.shown) {
            EXPECT_TRUE(time.sceneObject().activeSelf()) << c.activity;
            EXPECT_EQ(time.text(), c.shown) << c.activity;
        } else {
            EXPECT_FALSE(time.sceneObject().activeSelf()) << c.activity;
            // One view goes through all the cases, so hiding alone would leave the previous
            // "03/01" in the label.
            EXPECT_EQ(time.text(), "");
        }
    }
}

TEST_F(ChatRowsTest, PreviewNameAndAvatarFallBack) {
    auto& view = Row("ConversationItem").AddComponent<ConversationItemView>();
    auto deleted = Conversation("u1");
    // The message still holds "salaam"; the state alone decides that the notice is shown.
    deleted->LastMessage->State = ChatMessageState::Deleted;
    view.Bind(deleted);
    EXPECT_EQ(view._previewText->text(), ChatUiStrings::MessageDeleted());
    // Pins the wording itself, since the check above would pass with whatever text the function
    // returned.
    EXPECT_EQ(ChatUiStrings::MessageDeleted(), "این پیام حذف شده.");
    EXPECT_TRUE(view._previewText->sceneObject().activeSelf());

    auto blank = Conversation("u1");
    // Spaces alone count as no preview, so the label is hidden and does not hold an empty-looking
    // line.
    blank->LastMessage->Text = "   ";
    view.Bind(blank);
    EXPECT_FALSE(view._previewText->sceneObject().activeSelf());

    // Neither a user nor a last message is set. The name falls back to the id, the dot to the
    // offline colour, and the avatar initial is hidden because there is no name to take it from.
    auto noUser = std::make_shared<ChatConversationModel>();
    noUser->TargetUserId = "user-42";
    view.Bind(noUser);
    EXPECT_EQ(view._nameText->text(), "user-42");
    EXPECT_FALSE(view._previewText->sceneObject().activeSelf());
    EXPECT_EQ(view._presenceDot->color(), Chat::Presentation::ChatUiTheme::OfflinePresenceDotColor());
    EXPECT_FALSE(view._avatarInitial->sceneObject().activeSelf());
}

TEST_F(ChatRowsTest, ConversationPresenceChangesOnlyForItsUser) {
    auto& view = Row("ConversationItem").AddComponent<ConversationItemView>();
    auto conversation = Conversation("u1");
    view.Bind(conversation);
    const Platform::Color before = view._presenceDot->color();
    // The result tells the caller whether this row shows that user. On a miss neither the dot nor
    // the model may change.
    EXPECT_FALSE(view.TryUpdatePresence("u2", ChatPresenceStatus::Online));
    EXPECT_EQ(view._presenceDot->color(), before);
    EXPECT_EQ(conversation->TargetUser->Presence, ChatPresenceStatus::Offline);
    EXPECT_TRUE(view.TryUpdatePresence("u1", ChatPresenceStatus::Online));
    // The view writes into the record it was given, so the caller's own pointer sees the new
    // presence.
    EXPECT_EQ(conversation->TargetUser->Presence, ChatPresenceStatus::Online);
    EXPECT_NE(view._presenceDot->color(), before);

    // After unbinding there is no id to match, so the update that worked for "u1" a moment ago is
    // refused.
    view.Bind(nullptr);
    EXPECT_EQ(view.TargetUserId(), nullptr);
    EXPECT_FALSE(view.TryUpdatePresence("u1", ChatPresenceStatus::Offline));
    // With no model bound the count still reaches the label, and the call must not touch a missing
    // model.
    view.UpdateUnread(3);
    EXPECT_EQ(view._unreadCountText->text(), "3");
}

TEST_F(ChatRowsTest, LockedConversationRowBuildsNothing) {
    SceneObject& row = Row("ConversationItem", true);
    // The single template child is added before the view, which has to find the label by the name
    // "Name" and must not make its own.
    UI::EnsureRectTransform(row.CreateChild("Name")).Stretch();
    row.GetChild(0).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<ConversationItemView>();
    view.Bind(Conversation("u1", 2));
    // The count stays at 1 although Bind has a badge, a preview and a presence to show. Parts the
    // locked template lacks are passed over.
    EXPECT_EQ(row.childCount(), 1u);
    EXPECT_EQ(DirectChild(&row, "AvatarColumn"), nullptr);
    EXPECT_EQ(view._nameText->text(), "Roya");
    // The reference stays empty here, while the unlocked rows above use the dot without having
    // placed one: there the view built it.
    EXPECT_FALSE(view._presenceDot);
}

class ChatFriendRowTest : public ChatRowsTest {
protected:
    // Online is stored twice, as the user's presence and as the friend's own flag, and both are
    // set from one argument so they cannot disagree.
    static std::shared_ptr<ChatFriendModel> Friend(const std::string& id, bool online = false, bool blocked = false) {
        auto f = std::make_shared<ChatFriendModel>();
        f->User = User(id, "Dara", online ? ChatPresenceStatus::Online : ChatPresenceStatus::Offline);
        f->IsOnline = online;
        f->IsBlocked = blocked;
        return f;
    }
};

TEST_F(ChatFriendRowTest, BlockButtonFollowsStateAndInviteMode) {
    auto& view = Row("FriendItem").AddComponent<FriendItemView>();
    view.Bind(Friend("f1"));
    EXPECT_TRUE(view._blockButton->sceneObject().activeSelf());
    EXPECT_EQ(view._openChatLabel->text(), "گفتگو");
    EXPECT_EQ(view._blockLabel->text(), "مسدود کردن");
    EXPECT_EQ(view._presenceText->text(), "آفلاین");
    // The same friend comes back online and blocked, so one Bind has to change the presence text
    // and hide the block button.
    view.Bind(Friend("f1", true, true));
    EXPECT_FALSE(view._blockButton->sceneObject().activeSelf());
    EXPECT_EQ(view._presenceText->text(), "آنلاین");

    // This friend is not blocked, so only the invite mode can be what hides the button. The mode
    // is set after Bind and must act on the row already shown.
    view.Bind(Friend("f2"));
    view.ConfigureInviteAction();
    EXPECT_EQ(view._openChatLabel->text(), "دعوت");
    EXPECT_FALSE(view._blockButton->sceneObject().activeSelf());
}

TEST_F(ChatFriendRowTest, PersianButtonNamesWorkAsTheEnglishOnes) {
    for (const char* chatName : {"OpenChatButton", "گفتگوButton"}) {
        // The name is made a std::string first, because comparing two char pointers would compare
        // addresses and not letters.
        const std::string blockName = std::string(chatName) == "OpenChatButton" ? "BlockButton" : "مسدودButton";
        SceneObject& row = Row("FriendItem");
        SceneObject& chat = Ui(chatName, &row);
        chat.AddComponent<UI::Image>();
        auto& chatButton = chat.AddComponent<UI::Button>();
        SceneObject& block = Ui(blockName, &row);
        block.AddComponent<UI::Image>();
        auto& blockButton = block.AddComponent<UI::Button>();
        auto& view = row.AddComponent<FriendItemView>();
        auto bound = Friend("f1");
        view.Bind(bound);
        // Comparing addresses shows that the view took over the template's buttons. A button it
        // had created itself would work too but fail here.
        EXPECT_EQ(view._openChatButton.Get(), &chatButton) << chatName;
        EXPECT_EQ(view._blockButton.Get(), &blockButton) << chatName;
        int chats = 0, blocks = 0;
        // A click counts only if the event carries the very record that was bound. The connections
        // are declared after the counters and the record they capture, so they are destroyed
        // first.
        Platform::ScopedConnection onChat =
            view.OpenChatRequested.Subscribe([&](const FriendItemView::Friend& f) { chats += f == bound; });
        Platform::ScopedConnection onBlock =
            view.BlockRequested.Subscribe([&](const FriendItemView::Friend& f) { blocks += f == bound; });
        chatButton.onClick.Raise();
        blockButton.onClick.Raise();
        EXPECT_EQ(chats, 1) << chatName;
        EXPECT_EQ(blocks, 1) << chatName;
    }
}

TEST_F(ChatFriendRowTest, PresenceUpdatesTheBoundRecordByIdOnly) {
    auto& view = Row("FriendItem").AddComponent<FriendItemView>();
    auto bound = Friend("f1");
    view.Bind(bound);
    // A foreign id has to leave the record untouched. A matching one changes the flag, the user's
    // presence and the text together.
    EXPECT_FALSE(view.TryUpdatePresence("f2", ChatPresenceStatus::Online));
    EXPECT_FALSE(bound->IsOnline);
    EXPECT_TRUE(view.TryUpdatePresence("f1", ChatPresenceStatus::Online));
    EXPECT_TRUE(bound->IsOnline);
    EXPECT_EQ(bound->User->Presence, ChatPresenceStatus::Online);
    EXPECT_EQ(view._presenceText->text(), "آنلاین");
    // Unbinding forgets the id with the record: no write into a record that is gone.
    view.Bind(nullptr);
    EXPECT_FALSE(view.TryUpdatePresence("f1", ChatPresenceStatus::Offline));
    EXPECT_EQ(view.userId(), "");
}

TEST_F(ChatFriendRowTest, LockedFriendRowCreatesAndMovesNothing) {
    SceneObject& row = Row("FriendItem", true);
    SceneObject& name = Ui("Name", &row);
    name.AddComponent<UI::TextLabel>();
    // The chat button sits one level down in a holder, where an unlocked layout might move it out.
    // Under the lock it has to be found there and left there.
    SceneObject& holder = Ui("Holder", &row);
    SceneObject& chat = Ui("OpenChatButton", &holder);
    chat.AddComponent<UI::Button>();
    auto& view = row.AddComponent<FriendItemView>();
    view.Bind(Friend("f1"));
    // Name and Holder remain the only direct children, so no block button or avatar was added for
    // Bind to fill.
    EXPECT_EQ(row.childCount(), 2u);
    EXPECT_EQ(chat.parent(), &holder);
    EXPECT_EQ(view._nameText->text(), "Dara");
    // Finding the button must not depend on its being a direct child of the row.
    EXPECT_EQ(view._openChatButton.Get(), chat.GetComponent<UI::Button>());
}

TEST_F(ChatFriendRowTest, OtherPlayersTextStaysText) {
    auto& friendView = Row("FriendItem").AddComponent<FriendItemView>();
    auto f = Friend("f1");
    // Both names carry the tag, so the check holds whichever of them the row shows.
    f->User->DisplayName = "<b>x</b>";
    f->User->Username = "<b>x</b>";
    friendView.Bind(f);
    EXPECT_EQ(friendView._nameText->text(), "<b>x</b>");
    // With rich text off the tags appear as typed, so the brackets need no replacing as they do in
    // the message bubble.
    EXPECT_FALSE(friendView._nameText->richText());

    auto& conversationView = Row("ConversationItem").AddComponent<ConversationItemView>();
    auto c = Conversation("u1");
    c->LastMessage->Text = "<color=red>hi";
    // U+202E would turn the reading direction of what follows it, so it has to be gone from the
    // shown name; the tag in the preview is kept as typed.
    c->TargetUser->DisplayName = "Ro\u202Eya";
    c->TargetUser->Username = "Ro\u202Eya";
    conversationView.Bind(c);
    EXPECT_EQ(conversationView._previewText->text(), "<color=red>hi");
    EXPECT_EQ(conversationView._nameText->text().find("\u202E"), std::string::npos);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
