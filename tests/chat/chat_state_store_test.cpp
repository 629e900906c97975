// The chat's in-memory picture: when an incoming message counts as unread, what a history page
// merges, the read boundary, the hub badge, a channel's peer and latest message, the list order,
// and the events that must not fire.
#include <gtest/gtest.h>

#include "chat/infrastructure/chat_state_store.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace Infrastructure;
using namespace Domain;
using Message = ChatStateStore::Message;
using Conversation = ChatStateStore::Conversation;

// Every call makes a fresh object, so two messages with the same id still differ as pointers. The
// tests compare the shared pointers themselves, which tells whether the store holds the first
// object or the one that replaced it.
Message Msg(const std::string& id, const std::string& channel, std::int64_t time, const std::string& sender = "peer",
            const std::string& text = "salam", bool outgoing = false) {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = id;
    m->ChannelId = channel;
    m->CreateTimeUnix = time;
    m->SenderUserId = sender;
    m->Text = text;
    m->IsOutgoing = outgoing;
    return m;
}

// The tests keep the returned pointer and read counts, markers and previews through it after
// calling the store. That works only while the store changes the very object it was given instead
// of a copy.
Conversation Summary(const std::string& peer, const std::string& channel, int unread = 0) {
    auto s = std::make_shared<ChatConversationModel>();
    s->TargetUserId = peer;
    s->ChannelId = channel;
    s->UnreadCount = unread;
    s->TargetUser = std::make_shared<ChatUserModel>();
    s->TargetUser->UserId = peer;
    return s;
}

// Counts events from its construction on, so a test builds it after its setup calls to leave their
// events out of the totals. The handlers capture this, so an instance must stay where it was
// built. Each test declares it after the store, which means it is destroyed before the store.
struct Counts {
    int conversations = 0, channelMessages = 0, notifications = 0, connection = 0;
    Platform::ConnectionBag bag;
    explicit Counts(ChatStateStore& store) {
        bag.Add(store.ConversationsChanged.Subscribe([this] { ++conversations; }));
        bag.Add(store.ChannelMessagesChanged.Subscribe([this](const std::string&) { ++channelMessages; }));
        bag.Add(store.NotificationReceived.Subscribe([this](const ChatStateStore::Notification&) { ++notifications; }));
        bag.Add(store.ConnectionStateChanged.Subscribe([this] { ++connection; }));
    }
};

TEST(ChatStateStore, UnreadCountsOnlyANewIncomingMessageOutsideTheOpenChannelAndPastTheReadMarker) {
    struct Row {
        const char* what;
        std::optional<std::string> activeChannel;
        std::string lastReadId;
        bool sendTwice, outgoing, increment;
        int unread;
    };
    // The first row is the plain case that gives 1 unread, and each later row changes one input
    // from it, so a failing row points at a single rule. An open channel suppresses the count only
    // when it is the message's own channel, as the last row shows.
    const Row rows[] = {
        {"a new incoming message", std::nullopt, "", false, false, true, 1},
        {"the open channel's", "4.me.peer.", "", false, false, true, 0},
        {"the read marker's id", std::nullopt, "m1", false, false, true, 0},
        {"a duplicate id", std::nullopt, "", true, false, true, 1},
        {"an own message", std::nullopt, "", false, true, true, 0},
        {"not asked to count", std::nullopt, "", false, false, false, 0},
        {"another channel open", "2...room", "", false, false, true, 1},
    };
    for (const Row& r : rows) {
        ChatStateStore store;
        Conversation s = Summary("peer", "4.me.peer.");
        s->LastReadMessageId = r.lastReadId;
        store.UpsertDirectConversation(s);
        store.SetActiveChannel(r.activeChannel);
        Counts counts(store);
        Message first = Msg("m1", "4.me.peer.", 100, "peer", "salam", r.outgoing);
        store.UpsertMessage(first, r.increment);
        // Same id, new object and new text: the store must swap the object in. The list stays at
        // one message and unread stays at 1, yet the channel event fires again, since the visible
        // text has changed.
        Message again = Msg("m1", "4.me.peer.", 100, "peer", "salam again", r.outgoing);
        if (r.sendTwice) store.UpsertMessage(again, r.increment);
        EXPECT_EQ(s->UnreadCount, r.unread) << r.what;
        // The preview follows in every case, the replacing object included.
        EXPECT_EQ(s->LastMessage, r.sendTwice ? again : first) << r.what;
        EXPECT_EQ(s->LastActivityUnix, 100) << r.what;
        EXPECT_EQ(counts.channelMessages, r.sendTwice ? 2 : 1) << r.what;
        EXPECT_EQ(store.GetChannelMessages("4.me.peer.").size(), 1u) << r.what;
    }
}

TEST(ChatStateStore, AHistoryPageOfStoredIdsAddsNothingAndMessagesComeBackInIdOrder) {
    ChatStateStore store;
    Message b = Msg("b", "2...r", 10), a = Msg("a", "2...r", 20), c = Msg("c", "2...r", 5);
    store.UpsertMessage(b, false);
    store.UpsertMessage(a, false);
    Counts counts(store);
    // Both ids are already stored, so the page yields nothing and raises no event. The page's time
    // of 99 must not reach the stored messages either.
    EXPECT_TRUE(store.MergeHistoryPageReturningNew("2...r", {Msg("a", "2...r", 99), Msg("b", "2...r", 99)}).empty());
    EXPECT_EQ(counts.channelMessages, 0);
    EXPECT_EQ(store.GetChannelMessages("2...r")[0], a);  // the stored object, not the page's
    // The null entry, the message without an id and the already stored a are all skipped. Only c
    // is returned, and one event covers the whole page.
    auto added = store.MergeHistoryPageReturningNew("2...r", {nullptr, Msg("", "2...r", 1), c, Msg("a", "2...r", 1)});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], c);
    EXPECT_EQ(counts.channelMessages, 1);
    EXPECT_EQ(counts.conversations, 0);  // merging touches no summary
    // The times are 20 for a, 10 for b and 5 for c, so sorting by time would give c, b, a. The
    // expected a, b, c can come only from the ids.
    auto listed = store.GetChannelMessages("2...r");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], a);  // by id, against their times
    EXPECT_EQ(listed[1], b);
    EXPECT_EQ(listed[2], c);
    EXPECT_TRUE(store.GetChannelMessages("2...none").empty());
    // Removing an id that is not stored raises no event, so the count stays at 1 until the real
    // removal of a takes it to 2.
    store.RemoveMessage("2...r", "missing");
    EXPECT_EQ(counts.channelMessages, 1);
    store.RemoveMessage("2...r", "a");
    EXPECT_EQ(counts.channelMessages, 2);
    EXPECT_EQ(store.GetChannelMessages("2...r").size(), 2u);
}

TEST(ChatStateStore, TheReadBoundaryNeverMovesBackAndUnreadIsNeverNegative) {
    ChatStateStore store;
    Conversation s = Summary("peer", "4.me.peer.", 4);
    store.UpsertDirectConversation(s);
    Counts counts(store);
    store.MarkConversationRead("peer", "m5", 500);
    EXPECT_EQ(s->LastReadMessageId, "m5");
    EXPECT_EQ(s->UnreadCount, 0);
    // Unread is put back to 2 by hand so that an ignored call can be told from one that clears the
    // count again.
    s->UnreadCount = 2;
    store.MarkConversationRead("peer", "m3", 300);  // older: nothing, no event
    EXPECT_EQ(s->LastReadMessageId, "m5");
    EXPECT_EQ(s->LastReadCreateTimeUnix, 500);
    EXPECT_EQ(s->UnreadCount, 2);
    EXPECT_EQ(counts.conversations, 1);
    // A time of 0 means unknown and is not treated as older than 500. The marker takes the new id,
    // the stored time stays at 500, and a later call can still be compared with that time.
    store.MarkConversationRead("peer", "local-1", 0);  // no time: the id alone, the count cleared
    EXPECT_EQ(s->LastReadMessageId, "local-1");
    EXPECT_EQ(s->LastReadCreateTimeUnix, 500);
    EXPECT_EQ(s->UnreadCount, 0);
    // No summary has this peer, so nothing is raised. The total of 2 comes from the m5 and local-1
    // calls; the older m3 call added none.
    store.MarkConversationRead("stranger", "x", 900);
    EXPECT_EQ(counts.conversations, 2);
    store.SetDirectConversationUnread("peer", -5);
    EXPECT_EQ(s->UnreadCount, 0);
}

TEST(ChatStateStore, TheHubBadgeIsRequestsPlusPositiveUnreadAndGroupsAddNothing) {
    ChatStateStore store;
    // The unread counts 3, 0 and 1 give 4, and the two friend requests make 6. The -4 must be left
    // out of the sum, as adding it would bring the badge down to 2.
    std::vector<Conversation> summaries = {Summary("a", "4.a.me.", 3), Summary("b", "4.b.me.", 0),
                                           Summary("c", "4.c.me.", 1), Summary("d", "4.d.me.", -4)};
    store.SetDirectConversations(&summaries, false);
    store.SetIncomingFriendRequestCount(2);
    auto group = std::make_shared<ChatGroupModel>();
    group->GroupId = "g";
    std::vector<ChatStateStore::Group> groups = {group};
    store.SetGroups(&groups, true);
    // This message asks to be counted, but its channel belongs to none of the direct summaries, so
    // the badge must stay at 6.
    store.UpsertMessage(Msg("m", "3.g..", 1), true);
    EXPECT_EQ(store.GetHubBadgeCount(), 6);
    // A negative request count adds 0, which leaves the 4 unread messages alone in the badge.
    store.SetIncomingFriendRequestCount(-3);
    EXPECT_EQ(store.GetHubBadgeCount(), 4);
}

TEST(ChatStateStore, AChannelsPeerAndItsLatestDisplayableMessage) {
    ChatStateStore store;
    store.UpsertMessage(Msg("a", "4.x.", 10, "me"), false);
    store.UpsertMessage(Msg("b", "4.x.", 11, "peer"), false);
    // An empty sender is no candidate. With the caller's own id left out as well, "peer" is the
    // only sender remaining and the answer is unambiguous.
    store.UpsertMessage(Msg("c", "4.x.", 12, ""), false);
    std::string peer;
    EXPECT_TRUE(store.TryInferDirectPeerUserId("4.x.", "me", peer));
    EXPECT_EQ(peer, "peer");
    // A second foreign sender makes the channel ambiguous, so the look-up must fail instead of
    // picking one of the two.
    store.UpsertMessage(Msg("d", "4.x.", 13, "third"), false);
    EXPECT_FALSE(store.TryInferDirectPeerUserId("4.x.", "me", peer));
    EXPECT_FALSE(store.TryInferDirectPeerUserId("4.x.", "", peer));
    EXPECT_FALSE(store.TryInferDirectPeerUserId("4.none.", "me", peer));

    // The three share the time 50, and the greatest id arrives in the middle. Taking the first or
    // the last arrival would therefore give m2 or m5, not the expected m9.
    store.UpsertMessage(Msg("m2", "2...t", 50), false);
    store.UpsertMessage(Msg("m9", "2...t", 50), false);
    store.UpsertMessage(Msg("m5", "2...t", 50), false);
    store.UpsertMessage(Msg("z", "2...t", 60, "peer", "   "), false);  // blank text is not shown
    Message latest;
    ASSERT_TRUE(store.TryGetLatestDisplayableMessage("2...t", latest));
    EXPECT_EQ(latest->MessageId, "m9");  // a tie of times goes to the greatest id
    // z has the same time and a greater id, but its text is blank. It must not take part in the
    // tie at all, or y would lose to it.
    store.UpsertMessage(Msg("y", "2...t", 60), false);  // ties the blank newest one
    ASSERT_TRUE(store.TryGetLatestDisplayableMessage("2...t", latest));
    EXPECT_EQ(latest->MessageId, "y");
    // The smallest id with the newest time wins, so time is compared first and the id only settles
    // ties.
    store.UpsertMessage(Msg("a", "2...t", 70), false);
    ASSERT_TRUE(store.TryGetLatestDisplayableMessage("2...t", latest));
    EXPECT_EQ(latest->MessageId, "a");
    // A failed look-up also resets the out parameter, which still held a from the call before.
    // Callers never see a stale message.
    EXPECT_FALSE(store.TryGetLatestDisplayableMessage("2...none", latest));
    EXPECT_EQ(latest, nullptr);
}

TEST(ChatStateStore, ConversationsSortPinnedFirstThenNewerAndNullLast) {
    // Plain stack objects are enough, since the comparison takes raw pointers. The pinned one has
    // the oldest activity, 1 against 200, so only the pin can put it first.
    ChatConversationModel pinnedOld, newer, older, same;
    pinnedOld.IsPinned = true;
    pinnedOld.LastActivityUnix = 1;
    newer.LastActivityUnix = 200;
    older.LastActivityUnix = 100;
    same.LastActivityUnix = 200;
    struct Row {
        const ChatConversationModel *a, *b;
        int expected;
    };
    // Unequal pairs appear in both orders, because a sort needs the two answers to be opposite.
    // Equal activity and two nulls must both give 0.
    const Row rows[] = {{&pinnedOld, &newer, -1}, {&newer, &pinnedOld, 1}, {&newer, &older, -1},
                        {&older, &newer, 1},      {&newer, &same, 0},      {nullptr, &older, 1},
                        {&older, nullptr, -1},    {nullptr, nullptr, 0}};
    for (const Row& r : rows) EXPECT_EQ(ChatStateStore::CompareConversations(r.a, r.b), r.expected);
}

TEST(ChatStateStore, AnEditOfAnOldMessageLeavesTheConversationsPlaceInTheList) {
    ChatStateStore store;
    Conversation s = Summary("peer", "4.me.peer.");
    store.UpsertDirectConversation(s);
    store.UpsertMessage(Msg("m1", "4.me.peer.", 100), false);
    Message latest = Msg("m2", "4.me.peer.", 200);
    store.UpsertMessage(latest, false);
    // An edit takes the same path as a new message. Its time of 100 is behind the preview's 200,
    // so the summary must keep m2 and its place in the list.
    store.UpsertMessage(Msg("m1", "4.me.peer.", 100, "peer", "edited"), false);
    EXPECT_EQ(s->LastMessage, latest);
    EXPECT_EQ(s->LastActivityUnix, 200);
    // This one carries the id of the current preview, so the summary must switch to the new
    // object; otherwise the list would go on showing the old text.
    Message editedLatest = Msg("m2", "4.me.peer.", 200, "peer", "edited too");
    store.UpsertMessage(editedLatest, false);
    EXPECT_EQ(s->LastMessage, editedLatest);
}

TEST(ChatStateStore, RepeatedNotificationsAndAnUnchangedConnectionStateRaiseNothing) {
    ChatStateStore store;
    Counts counts(store);
    auto n = std::make_shared<ChatNotificationModel>();
    n->Id = "n1";
    // The second call repeats the id n1 and is dropped. The whitespace id and the null are dropped
    // as well, which leaves one event from four calls.
    store.HandleNotification(n);
    store.HandleNotification(n);
    auto blank = std::make_shared<ChatNotificationModel>();
    blank->Id = "  ";
    store.HandleNotification(blank);
    store.HandleNotification(nullptr);
    EXPECT_EQ(counts.notifications, 1);
    // A new store already counts as disconnected, so setting that state is no change and raises
    // nothing. Of the two Connected calls, only the first is a change.
    store.SetConnectionState(ChatConnectionState::Disconnected);
    EXPECT_EQ(counts.connection, 0);
    store.SetConnectionState(ChatConnectionState::Connected);
    store.SetConnectionState(ChatConnectionState::Connected);
    EXPECT_EQ(counts.connection, 1);
}

TEST(ChatStateStore, PresenceReachesEveryMatchingSummary) {
    ChatStateStore store;
    Conversation s = Summary("peer", "4.me.peer.");
    store.UpsertDirectConversation(s);
    Counts counts(store);
    std::vector<std::string> reported;
    auto listen = store.UserPresenceChanged.Subscribe(
        [&](const std::string& id, ChatPresenceStatus) { reported.push_back(id); });
    store.SetPresence("peer", ChatPresenceStatus::Online);
    // Unlike the connection state, a repeated presence is reported again: two calls give two
    // presence events and two conversation events. The blank id gives neither.
    store.SetPresence("peer", ChatPresenceStatus::Online);
    store.SetPresence(" ", ChatPresenceStatus::Online);
    EXPECT_EQ(reported, (std::vector<std::string>{"peer", "peer"}));
    EXPECT_EQ(s->TargetUser->Presence, ChatPresenceStatus::Online);
    EXPECT_EQ(counts.conversations, 2);
    EXPECT_EQ(store.GetPresence("peer"), ChatPresenceStatus::Online);
    // A user whose presence was never set reads as Unknown, not as offline.
    EXPECT_EQ(store.GetPresence("other"), ChatPresenceStatus::Unknown);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
