// The host's direct conversation list on a hub over the in-memory local server with the game's
// modules: loads shared and served from the store within the TTL, the merge rules, the friend
// discovery's bound, the live messages' path into the store and the inbox, and entries that do
// not read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatServiceHost;
using Infrastructure::ChatChannelKind;
using ListJson = nlohmann::json;
using ListConversation = ChatServiceHost::Conversation;
using ListMessage = ChatServiceHost::Message;

// SetUp seeds this peer on the server. Its id sorts after the "0a..." ids that some tests use,
// which is how the first test tells the store's order by peer from the newest-first order.
const std::string kListPeer = "0c000000-0000-4000-8000-00000000000c";

// The outgoing flag is not worked out from the sender, so a test that plays the local user's own
// message must pass true itself.
ListMessage ListMsg(std::string id, std::string channel, std::string sender, std::int64_t time, bool outgoing = false,
                    std::string text = "salam") {
    auto m = std::make_shared<Domain::ChatMessageModel>();
    m->MessageId = std::move(id);
    m->ChannelId = std::move(channel);
    m->SenderUserId = std::move(sender);
    m->CreateTimeUnix = time;
    m->IsOutgoing = outgoing;
    m->Text = std::move(text);
    return m;
}

// The activity time is not taken from the last message. A caller that wants the two to agree
// passes the same time twice, as in ListMsg(..., 100) with an activity of 100.
ListConversation ListSummary(std::string peer, std::string channel = {}, ListMessage last = nullptr,
                             std::int64_t activity = 0) {
    auto s = std::make_shared<Domain::ChatConversationModel>();
    s->TargetUserId = std::move(peer);
    s->ChannelId = std::move(channel);
    s->LastMessage = std::move(last);
    s->LastActivityUnix = activity;
    return s;
}

class DirectListTest : public HubFixture {
protected:
    // Added to the real clock each time the host asks for the time, so setting it ages the host's
    // last refresh without waiting. It is an offset from now and does not add up: 5s and later 9s
    // means nine seconds ahead, not fourteen.
    std::chrono::seconds skew{0};
    // The clock lambda holds a bare pointer to the fixture, so the host must not outlive it.
    // TearDown drops the host for that reason.
    std::shared_ptr<ChatServiceHost> host =
        std::make_shared<ChatServiceHost>([this] { return std::chrono::system_clock::now() + skew; });

    void SetUp() override {
        HubFixture::SetUp();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server.Core().SeedAccount("list-peer-device", kListPeer, "peer");
    }
    // The host works over the fixture's hub, so it is disposed and released before the base class
    // takes its own parts down.
    void TearDown() override {
        host->Dispose();
        host.reset();
        HubFixture::TearDown();
    }
    // Call this first in a test: Me() reads the hub's session, which needs the connection made
    // here. Tests that count requests take their baseline after it, so that the warm-up's own
    // calls are left out.
    void Initialize() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        auto init = host->EnsureInitializedAsync();
        ASSERT_TRUE(Finish(init));
        ASSERT_TRUE(host->IsInitialized());
        Advance(3s);  // the warm-up and its background unread pass end
    }
    std::string Me() const { return hub->Session()->UserId(); }
    // An rpc can travel over HTTP or the socket, so both logs are added up. The socket match
    // includes the quotes around the name, which keeps a longer rpc name that merely contains this
    // one from counting. The result is a running total, so tests compare it with an earlier value.
    std::size_t Calls(const std::string& rpc) const {
        std::size_t n = 0;
        for (const auto& r : server.Requests("http", "POST")) n += r.path == "/v2/rpc/" + rpc;
        for (const auto& r : server.Requests("ws", "rpc")) n += r.body.find("\"" + rpc + "\"") != std::string::npos;
        return n;
    }
    // Reads the HTTP log alone, unlike Calls. The entries keep the log's order, and tests take
    // back() as the latest upsert.
    std::vector<ListJson> Upserts() const {
        std::vector<ListJson> out;
        for (const auto& r : server.Requests("http", "POST"))
            if (r.path == "/v2/rpc/chat_upsert_conversation") {
                // The payload can arrive as a JSON string that itself holds JSON text. In that
                // case the first parse yields a string and a second one is needed to reach the
                // object's fields.
                auto body = ListJson::parse(r.body);
                out.push_back(body.is_string() ? ListJson::parse(body.get<std::string>()) : body);
            }
        return out;
    }
    // For tasks that are expected to succeed. Finish also returns true for a task that ended in
    // failure, so tests of failing refreshes call Finish themselves and then look at the task's
    // state instead of its result.
    template <typename T>
    T Run(Platform::Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
};

TEST_F(DirectListTest, LoadsShareOneRefreshAndTheStoreServesWithinTheTtl) {
    Initialize();
    // Store order (by peer) differs from the list's (newest first).
    const std::string older = "0a000000-0000-4000-8000-00000000000a";
    host->Store().UpsertDirectConversation(ListSummary(older, "4.x", ListMsg("m1", "4.x", older, 100), 100));
    host->Store().UpsertDirectConversation(ListSummary(kListPeer, "4.y", ListMsg("m2", "4.y", kListPeer, 200), 200));
    const auto before = Calls("chat_list_conversations");

    // Both loads are started before either is driven to its end, so the second finds the first
    // one's refresh still running and joins it. Awaiting the first before starting the second
    // would test the cached path instead.
    auto first = host->LoadDirectConversationsAsync();
    auto second = host->LoadDirectConversationsAsync();
    const auto a = Run(first);
    const auto b = Run(second);
    EXPECT_EQ(Calls("chat_list_conversations"), before + 1);
    ASSERT_EQ(a.size(), 2u);
    // The elements are shared pointers, so this compares identity: both callers receive the very
    // same summary objects.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0]->TargetUserId, kListPeer);

    // Five seconds is still inside the TTL and the nine used below is past it, so the two steps
    // bracket the limit.
    skew = 5s;
    const auto cached = Run(host->LoadDirectConversationsAsync());
    EXPECT_EQ(Calls("chat_list_conversations"), before + 1);
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]->TargetUserId, older);  // the store's order, not sorted

    skew = 9s;
    Run(host->LoadDirectConversationsAsync());
    EXPECT_EQ(Calls("chat_list_conversations"), before + 2);
}

// The clock is not moved between the loads, so the TTL alone would let the second be served from
// the store. An empty store is not taken as an answer, hence two calls.
TEST_F(DirectListTest, AnEmptyStoreRefreshesEveryTime) {
    Initialize();
    const auto before = Calls("chat_list_conversations");
    EXPECT_TRUE(Run(host->LoadDirectConversationsAsync()).empty());
    EXPECT_TRUE(Run(host->LoadDirectConversationsAsync()).empty());
    EXPECT_EQ(Calls("chat_list_conversations"), before + 2);
}

TEST_F(DirectListTest, AFailedRefreshReachesEveryJoinedCallerAndIsStamped) {
    Initialize();
    // The store must hold something here. An empty one refreshes on every load, which would hide
    // whether the failed attempt was stamped.
    host->Store().UpsertDirectConversation(ListSummary(kListPeer, "4.y", ListMsg("m2", "4.y", kListPeer, 200), 200));
    server.HoldRequests("POST", "/v2/rpc/chat_list_conversations");
    Platform::CancellationTokenSource cancel;
    // The token belongs to the first caller; the joined one passes none. Cancelling it still fails
    // both, because they wait on one refresh.
    auto first = host->LoadDirectConversationsAsync(cancel.Token());
    auto joined = host->LoadDirectConversationsAsync();
    Advance(200ms);
    // One held request for two callers shows that the joined load sent nothing of its own.
    ASSERT_EQ(server.HeldCount(), 1u);
    ASSERT_TRUE(host->IsDirectRefreshInFlight());
    // Cancelled while the reply is still held. Releasing first could let the refresh complete
    // before the cancellation reached it.
    cancel.Cancel();
    server.ReleaseHeld();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(joined));
    EXPECT_FALSE(first.IsCompletedSuccessfully());
    EXPECT_FALSE(joined.IsCompletedSuccessfully());
    EXPECT_FALSE(host->IsDirectRefreshInFlight());
    // Stamped: within the TTL the store answers.
    const auto calls = Calls("chat_list_conversations");
    // The failed attempt counts as the last refresh, so three seconds later the seeded summary
    // comes from the store and the call count stays put.
    skew = 3s;
    EXPECT_EQ(Run(host->LoadDirectConversationsAsync()).size(), 1u);
    EXPECT_EQ(Calls("chat_list_conversations"), calls);
}

// The merge is a static function over a map, so no server or hub is needed. Rows apply their
// merges in order, and that order matters: the first call sets the base and later ones are folded
// into it.
TEST(DirectListMerge, EachRuleOfTheMerge) {
    using Map = ChatServiceHost::ConversationMergeMap;
    // The time is part of the id, so cached(200) is message "c200" and a check can tell from the
    // id which message won.
    const auto cached = [](std::int64_t t) { return ListMsg("c" + std::to_string(t), "4.c", "p", t); };
    struct Row {
        const char* what;
        std::function<void(Map&)> merges;
        std::function<void(const Domain::ChatConversationModel&)> check;
    };
    const std::vector<Row> rows = {
        {"a newer cached message becomes the preview",
         [&](Map& m) {
             // 200 is later than 100, so both the preview and the activity time move to the second
             // summary's.
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.c", ListMsg("s", "4.c", "p", 100), 100));
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.c", cached(200), 200));
         },
         [](const auto& s) {
             EXPECT_EQ(s.LastMessage->MessageId, "c200");
             EXPECT_EQ(s.LastActivityUnix, 200);
         }},
        {"an older cached message leaves the server's preview",
         [&](Map& m) {
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.c", ListMsg("s", "4.c", "p", 100), 100));
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.c", cached(50), 50));
         },
         [](const auto& s) {
             EXPECT_EQ(s.LastMessage->MessageId, "s");
             EXPECT_EQ(s.LastActivityUnix, 100);
         }},
        {"a newer read boundary moves forward, an older one does not",
         [&](Map& m) {
             // The boundary's id and time move together, decided by the time. From r2 at 20, r1 at
             // 10 is ignored and r3 at 30 is taken.
             auto base = ListSummary("p", "4.c");
             base->LastReadMessageId = "r2";
             base->LastReadCreateTimeUnix = 20;
             ChatServiceHost::MergeDirectConversation(m, base);
             auto older = ListSummary("p");
             older->LastReadMessageId = "r1";
             older->LastReadCreateTimeUnix = 10;
             ChatServiceHost::MergeDirectConversation(m, older);
             auto newer = ListSummary("p");
             newer->LastReadMessageId = "r3";
             newer->LastReadCreateTimeUnix = 30;
             ChatServiceHost::MergeDirectConversation(m, newer);
         },
         [](const auto& s) {
             EXPECT_EQ(s.LastReadMessageId, "r3");
             EXPECT_EQ(s.LastReadCreateTimeUnix, 30);
         }},
        {"the later merge's flags win",
         [&](Map& m) {
             // The second summary is older, with activity 50 against 100, and still clears both
             // flags. Flags follow the order of the merges, not the times.
             auto pinned = ListSummary("p", "4.c", nullptr, 100);
             pinned->IsPinned = pinned->IsMuted = true;
             ChatServiceHost::MergeDirectConversation(m, pinned);
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.c", cached(50), 50));
         },
         [](const auto& s) {
             EXPECT_FALSE(s.IsPinned);
             EXPECT_FALSE(s.IsMuted);
         }},
        {"a channel once set stays; unread counts are never merged",
         [&](Map& m) {
             // The second summary offers another channel, a count of 9 and activity 70. Activity
             // alone is taken: the count stays 2, neither replaced by 9 nor summed to 11.
             auto first = ListSummary("p", "4.first");
             first->UnreadCount = 2;
             ChatServiceHost::MergeDirectConversation(m, first);
             auto second = ListSummary("p", "4.second", nullptr, 70);
             second->UnreadCount = 9;
             ChatServiceHost::MergeDirectConversation(m, second);
         },
         [](const auto& s) {
             EXPECT_EQ(s.ChannelId, "4.first");
             EXPECT_EQ(s.UnreadCount, 2);
             EXPECT_EQ(s.LastActivityUnix, 70);
         }},
        {"a blank channel takes the incoming one; blank peers are skipped",
         [&](Map& m) {
             // A peer of one space counts as blank, and a null summary is ignored. Neither may add
             // an entry, which the loop's size check confirms.
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p"));
             ChatServiceHost::MergeDirectConversation(m, ListSummary(" ", "4.blank"));
             ChatServiceHost::MergeDirectConversation(m, nullptr);
             ChatServiceHost::MergeDirectConversation(m, ListSummary("p", "4.later"));
         },
         [](const auto& s) { EXPECT_EQ(s.ChannelId, "4.later"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Map merged;
        row.merges(merged);
        // Checked before the map's first entry is dereferenced. It also fails a row whose skipped
        // summaries left an entry behind.
        ASSERT_EQ(merged.size(), 1u);
        row.check(*merged.begin()->second);
    }
}

// Thirty of the forty friends have a message, more than the limit of 25, so the limit is really
// reached. It bounds the conversations found, not the friends tried.
TEST_F(DirectListTest, DiscoveryFromFriendsStopsAtTwentyFiveAndSkipsSilentChannels) {
    Initialize();
    const std::string me = Me();
    std::vector<std::string> friends, silent;
    for (int i = 0; i < 40; ++i) {
        char id[64];
        // Two padded digits keep each id the same length and in the same order as i: 7 gives
        // 0d000007-... and 12 gives 0d000012-...
        std::snprintf(id, sizeof id, "0d0000%02d-0000-4000-8000-00000000000d", i);
        server.Core().SeedAccount("friend-device-" + std::to_string(i), id, "f" + std::to_string(i));
        friends.push_back(id);
    }
    server.Core().Data().AddFriends(me, friends);
    for (const auto& f : friends) server.Core().Data().AddFriends(f, {me});
    // The first ten (in the server's order) never wrote; the other thirty did.
    for (int i = 0; i < 40; ++i) {
        if (i < 10) {
            silent.push_back(friends[i]);
            continue;
        }
        GlimmarkServer::ChannelMessage m;
        // A direct channel's id names its two users with the lower id first, so both sides arrive
        // at the same channel. A message seeded under the reverse order would sit in a different
        // channel.
        const bool meFirst = me < friends[i];
        m.userIdOne = meFirst ? me : friends[i];
        m.userIdTwo = meFirst ? friends[i] : me;
        m.channelId = "4." + m.userIdOne + "." + m.userIdTwo + ".";
        m.senderId = friends[i];
        m.username = "f" + std::to_string(i);
        m.content = R"({"text":"salam"})";
        m.createTime = 1700000000 + i;
        m.persistent = true;
        server.SeedMessage(m);
    }
    const auto list = Run(host->LoadDirectConversationsAsync());
    EXPECT_EQ(list.size(), 25u);
    // Friends whose channel held nothing were joined and read, and not counted.
    std::size_t joinedSilent = 0;
    for (const auto& s : silent) {
        std::string channel;
        joinedSilent += host->Channels().TryGetDirectChannel(s, channel);
    }
    std::size_t joined = host->Channels().GetJoinedSnapshot().size();
    // At least one silent friend must have been tried, or the test would say nothing about not
    // counting them. The exact number is left open.
    EXPECT_GE(joinedSilent, 1u);
    // No friend beyond the 25 found and the silent ones tried was joined. If all ten silent
    // friends were tried, the total would be 35.
    EXPECT_EQ(joined, 25u + joinedSilent);
    for (const auto& s : list) EXPECT_TRUE(s->LastMessage) << s->TargetUserId;
}

TEST_F(DirectListTest, LiveMessagesKeepTheStoreAndTheInbox) {
    Initialize();
    const std::string me = Me();
    std::vector<ListMessage> raised;
    auto watch = host->MessageReceived.Subscribe([&](const ListMessage& m) { raised.push_back(m); });

    // A new peer's first message on a channel the registry lacks.
    host->HandleBridgeMessageReceived(ListMsg("n1", "4.new", kListPeer, 1000));
    // The upsert to the server runs in the background, so time must pass before the request log is
    // read.
    Advance(500ms);
    Infrastructure::JoinedChatChannel channel;
    ASSERT_TRUE(host->Channels().TryGetByChannelId("4.new", channel));
    EXPECT_EQ(channel.Kind, ChatChannelKind::Direct);
    EXPECT_EQ(channel.TargetId, kListPeer);
    ListConversation summary;
    // This is the store's own object, not a snapshot. The checks further down read later changes
    // through the same pointer without fetching it again.
    ASSERT_TRUE(host->Store().TryGetDirectConversation(kListPeer, summary));
    EXPECT_EQ(summary->ChannelId, "4.new");
    EXPECT_EQ(summary->LastMessage->MessageId, "n1");
    EXPECT_EQ(summary->UnreadCount, 1);
    ASSERT_EQ(raised.size(), 1u);
    auto upserts = Upserts();
    ASSERT_FALSE(upserts.empty());
    EXPECT_EQ(upserts.back()["peer_id"], kListPeer);
    EXPECT_EQ(upserts.back()["channel_id"], "4.new");

    // The own message echoed back: no unread change, the channel's target named as peer.
    host->HandleBridgeMessageReceived(ListMsg("o1", "4.new", me, 1001, true));
    Advance(500ms);
    // The echo moves the preview from n1 to o1 while the count stays at the 1 that n1 gave.
    EXPECT_EQ(summary->UnreadCount, 1);
    EXPECT_EQ(summary->LastMessage->MessageId, "o1");
    upserts = Upserts();
    EXPECT_EQ(upserts.back()["peer_id"], kListPeer);

    // An edit updates the store without an unread change; a removed preview leaves the summary.
    auto edited = ListMsg("n1", "4.new", kListPeer, 1000, false, "edited");
    host->HandleBridgeMessageUpdated(edited);
    // The cache is ordered oldest first, so n1 at 1000 stands before o1 at 1001. The edit replaces
    // n1 where it is and adds no second copy.
    EXPECT_EQ(host->GetCachedChannelMessages("4.new").front()->Text, "edited");
    EXPECT_EQ(summary->UnreadCount, 1);
    host->HandleBridgeMessageRemoved("4.new", "o1");
    EXPECT_EQ(host->GetCachedChannelMessages("4.new").size(), 1u);
    EXPECT_EQ(summary->LastMessage->MessageId, "o1");

    // On the active channel the first message of a new peer counts nothing.
    const std::string other = "0e000000-0000-4000-8000-00000000000e";
    // The channel is made active before the message arrives; otherwise the peer's first message
    // would count 1, as n1 did above.
    host->SetActiveChannel(std::string("4.active"));
    host->HandleBridgeMessageReceived(ListMsg("a1", "4.active", other, 1002));
    ListConversation active;
    ASSERT_TRUE(host->Store().TryGetDirectConversation(other, active));
    EXPECT_EQ(active->UnreadCount, 0);
}

// The mend: a group's channel (its notices too) never becomes a direct conversation.
TEST_F(DirectListTest, GroupChannelsNeverBecomeDirectConversations) {
    Initialize();
    // The registered kind decides. The channel "4.new" in the test above was unknown and became
    // direct on its first message, so without this line the same could happen here.
    host->Channels().Register("3.g..", "group-id", ChatChannelKind::Group);
    const auto upsertsBefore = Upserts().size();
    host->HandleBridgeMessageReceived(ListMsg("g1", "3.g..", kListPeer, 1000));
    auto notice = ListMsg("g2", "3.g..", kListPeer, 1001);
    // A notice is played by a message with no text.
    notice->Text.clear();
    host->HandleBridgeMessageReceived(notice);
    // Gives a wrongly sent upsert time to show up in the log, so that an unchanged count means
    // something.
    Advance(500ms);
    EXPECT_TRUE(host->Store().DirectConversations().empty());
    EXPECT_EQ(Upserts().size(), upsertsBefore);
    // The cached group messages do not make one in a refresh either.
    const auto list = Run(host->RefreshDirectConversationsAsync());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(host->GetCachedChannelMessages("3.g..").size(), 2u);
}

// The decision: a conversation that a live message makes while a refresh waits is kept.
TEST_F(DirectListTest, AConversationArrivingDuringARefreshIsKept) {
    Initialize();
    // The refresh waits on the user look-up of a peer it lists, after it merged the cached messages.
    const std::string listed = "0a000000-0000-4000-8000-0000000000aa";
    host->Store().UpsertDirectConversation(ListSummary(listed, "4.listed", ListMsg("m", "4.listed", listed, 10), 10));
    // The listed peer's look-up goes through this path, so holding it stops the refresh halfway,
    // with its result not yet in the store.
    server.HoldRequests("GET", "/v2/user");
    auto refresh = host->RefreshDirectConversationsAsync();
    Advance(200ms);
    ASSERT_EQ(server.HeldCount(), 1u);
    auto late = ListMsg("l1", "4.late", kListPeer, 1000);
    // Adds kListPeer to the store while the refresh is paused. When the refresh resumes and writes
    // its result, it must not drop this entry, although its merge of cached messages came earlier.
    host->HandleBridgeMessageReceived(late);
    server.ReleaseHeld();
    const auto list = Run(refresh);
    ListConversation kept;
    ASSERT_TRUE(host->Store().TryGetDirectConversation(kListPeer, kept));
    // Exactly one: the refresh neither resets the count nor counts the message again.
    EXPECT_EQ(kept->UnreadCount, 1);
    EXPECT_EQ(kept->LastMessage, late);
    ASSERT_TRUE(host->Store().TryGetDirectConversation(listed, kept));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(DirectListTest, EntriesThatDoNotReadAreSkippedAndTheRefreshGoesOn) {
    Initialize();
    const std::string me = Me();
    // An inbox entry for a peer the server does not know, a joined channel without a peer, a
    // channel whose messages have no sender, and a summary without a peer.
    const std::string unknown = "0f000000-0000-4000-8000-00000000000f";
    GlimmarkServer::StorageWrite entry;
    entry.collection = "chat_inbox";
    entry.key = unknown;
    entry.userId = me;
    entry.value = {{"channel_id", "4.unknown"}, {"last_activity_unix", 900}, {"last_message_preview", "gone"}};
    // Written straight into the server's storage for the local user, so the refresh meets it as an
    // inbox entry although no account stands behind the peer.
    server.Core().Data().WriteObjects(std::nullopt, {entry});
    host->Channels().Register("4.nobody", "", ChatChannelKind::Direct);
    // One sender is empty and the other a single space. Neither names a peer, so the channel
    // yields no conversation.
    host->Store().MergeHistoryPage("4.anon", {ListMsg("x1", "4.anon", "", 800), ListMsg("x2", "4.anon", " ", 801)});
    host->Store().UpsertDirectConversation(ListSummary(""));
    // This channel is not registered, so its peer has to come from the messages. The newest is the
    // user's own, which leaves y1's sender as the peer.
    host->Store().MergeHistoryPage("4.mine", {ListMsg("y1", "4.mine", kListPeer, 950), ListMsg("y2", "4.mine", me, 951, true)});
    auto refresh = host->RefreshDirectConversationsAsync();
    ASSERT_TRUE(Finish(refresh));
    ASSERT_TRUE(refresh.IsCompletedSuccessfully());
    std::vector<std::string> peers;
    for (const auto& s : refresh.Result()) peers.push_back(s->TargetUserId);
    // Sorted by id so that the check does not depend on the list's order by activity.
    std::sort(peers.begin(), peers.end());
    // The unknown peer is kept even though the server has no such user. The channel without a
    // peer, the one without senders and the blank summary add nothing.
    EXPECT_EQ(peers, (std::vector<std::string>{kListPeer, unknown}));
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
