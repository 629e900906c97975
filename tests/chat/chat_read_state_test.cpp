// Unread counts and read boundaries: the counter's table, the forward-only boundary, the first
// guess, device entries, marking a conversation read; then history pages and opening a direct
// conversation on a hub over the in-memory local server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "economy/chat_ui_strings.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatServiceHost;
using Application::ChatUiStrings;
using Infrastructure::ChatLocalReadStore;
using Infrastructure::ChatUnreadCalculator;
using Infrastructure::UnreadBoundaryKind;
using Infrastructure::UnreadCountResult;
using Message = std::shared_ptr<Domain::ChatMessageModel>;
using Json = nlohmann::json;

// Messages are incoming unless stated otherwise, because the player's own messages do not count as
// unread.
Message M(std::string id, std::int64_t time, bool outgoing = false) {
    auto m = std::make_shared<Domain::ChatMessageModel>();
    m->MessageId = std::move(id);
    m->CreateTimeUnix = time;
    m->IsOutgoing = outgoing;
    return m;
}

TEST(UnreadCounter, CountsFromTheBoundaryItFinds) {
    // The last message is the player's own. With the boundary at m3, m4 and m5 come after it but
    // only m4 counts, so the result is 1; the next page has the same times with m5 incoming and
    // gives 2.
    const std::vector<Message> five = {M("m1", 10), M("m2", 20), M("m3", 30), M("m4", 40), M("m5", 50, true)};
    const std::vector<Message> later = {M("m1", 10), M("m2", 20), M("m3", 30), M("m4", 40), M("m5", 50)};
    // For a boundary whose id is not in the page. With time 100, only c at 110 is later; b at
    // exactly 100 counts as read, so the result is 1.
    const std::vector<Message> times = {M("a", 90), M("b", 100), M("c", 110)};
    // Equal times are ordered by id: "x2" comes after "x1" whatever the page order.
    const std::vector<Message> tie = {M("x2", 5), M("x1", 5)};
    struct Case {
        const std::vector<Message>* messages;
        std::string id;
        std::int64_t time;
        UnreadCountResult expected;
    };
    // A null entry and a message without an id are both skipped, so this page counts as empty even
    // though it has two elements and a boundary is given.
    const std::vector<Message> none = {nullptr, M("", 3)};
    // The expected kind tells how the boundary was found, which separates equal counts. Both rows
    // with 5 count the whole page: one has no boundary at all, the other has an id that is not in
    // the page and a time of 0, so there is nothing to compare with and everything is taken as
    // unread.
    const std::vector<Case> cases = {
        {&five, "m3", 0, {1, UnreadBoundaryKind::ReadMarkerInPage}},
        {&later, "m3", 0, {2, UnreadBoundaryKind::ReadMarkerInPage}},
        {&times, "gone", 100, {1, UnreadBoundaryKind::ReadTimestampOutsidePage}},
        {&later, "", 0, {5, UnreadBoundaryKind::NoReadState}},
        {&later, "gone", 0, {5, UnreadBoundaryKind::ReadMarkerMissingConservative}},
        {&none, "m1", 0, {0, UnreadBoundaryKind::EmptyHistory}},
        {&tie, "x1", 0, {1, UnreadBoundaryKind::ReadMarkerInPage}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatUnreadCalculator::CountUnread(*c.messages, c.id, c.time), c.expected) << c.id << " " << c.time;
}

TEST(ReadBoundary, MovesForwardOnly) {
    struct Case {
        std::string id;
        std::int64_t time;
        std::string newId;
        std::int64_t newTime;
        std::string expectedId;
        std::int64_t expectedTime;
    };
    // A time of 0 means the time is not known. It cannot replace a boundary that has one, since
    // nothing would show that it is later. The last row has a later time but no id, and is refused
    // whole: neither the id nor the time moves.
    const std::vector<Case> cases = {
        {"m5", 200, "m4", 150, "m5", 200},  // older: nothing
        {"m5", 200, "m6", 200, "m6", 200},  // equal time, another id: the id moves
        {"m5", 200, "m6", 0, "m5", 200},    // no time on a boundary with one: nothing
        {"m5", 0, "m6", 0, "m6", 0},        // neither has a time: the id moves
        {"", 0, "m1", 50, "m1", 50},
        {"m5", 200, "", 300, "m5", 200},
    };
    for (const auto& c : cases) {
        Domain::ChatConversationModel s;
        s.LastReadMessageId = c.id;
        s.LastReadCreateTimeUnix = c.time;
        // Changes the conversation in place and needs no host instance, hub or server.
        ChatServiceHost::ApplyReadBoundary(&s, c.newId, c.newTime);
        EXPECT_EQ(s.LastReadMessageId, c.expectedId) << c.newId << " " << c.newTime;
        EXPECT_EQ(s.LastReadCreateTimeUnix, c.expectedTime) << c.newId << " " << c.newTime;
    }
}

// A chat host with one player and a seeded peer. The hub is not made in SetUp but by Login, so a
// test can act before there is a session or set up the server's behaviour first.
class ReadStateTest : public HubFixture {
protected:
    std::shared_ptr<ChatServiceHost> host = std::make_shared<ChatServiceHost>();
    const std::string peer = "0b000000-0000-4000-8000-00000000000b";

    void SetUp() override {
        HubFixture::SetUp();
        server.Core().SeedAccount("read-peer-device", peer, "peer");
        // Loaded before any test logs in, so the chat RPCs that Calls counts have a runtime behind
        // them on the local server.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    }
    void TearDown() override {
        host->Dispose();
        host.reset();
        HubFixture::TearDown();
    }
    void Login() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    void Run(Platform::Task<void> task) { EXPECT_TRUE(Finish(task)); }
    // Needs Login first: there is no hub and no session to ask before it.
    std::string Me() const { return hub->Session()->UserId(); }
    // Counts the posts to one RPC by exact path since the last ClearRequests, so a test can show
    // that a call was made once or not at all.
    std::size_t Calls(const std::string& rpc) const {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/rpc/" + rpc;
        return n;
    }
};

TEST_F(ReadStateTest, TheFirstGuessAndDeviceEntries) {
    Login();
    struct Case {
        std::int64_t activity, boundary;
        std::string active;
        int expected;
    };
    // Activity at 200 with a boundary at 150 means something is unread, and the guess is 1 because
    // the real number is not known yet. Equal times give 0. The third row has the same gap as the
    // first but its channel is the active one, so it is taken as read.
    for (const auto& c : std::vector<Case>{{200, 150, "", 1}, {200, 200, "", 0}, {200, 150, "4.c.", 0}}) {
        Domain::ChatConversationModel s;
        s.ChannelId = "4.c.";
        // A target with no entry saved on the device, so the boundary set on the conversation is
        // the one that decides.
        s.TargetUserId = "nobody-on-this-device";
        s.LastActivityUnix = c.activity;
        s.LastReadMessageId = "r";
        s.LastReadCreateTimeUnix = c.boundary;
        host->Store().SetActiveChannel(c.active.empty() ? std::nullopt : std::optional<std::string>(c.active));
        host->ApplyUnreadHeuristic(&s);
        EXPECT_EQ(s.UnreadCount, c.expected) << c.activity << " " << c.boundary << " " << c.active;
    }
    ChatLocalReadStore store;
    // The saved form is an id, a bar and a time. A missing or unreadable time reads as 0 and the
    // id is still used. A bar in first place does not split, since that would leave an empty id:
    // "|5" is read whole as the id.
    const std::vector<std::pair<std::string, std::pair<std::string, std::int64_t>>> entries = {
        {"id", {"id", 0}}, {"id|x", {"id", 0}}, {"id|77", {"id", 77}}, {"|5", {"|5", 0}}, {"id|", {"id", 0}}};
    for (const auto& [value, expected] : entries) {
        Platform::PlayerPrefs::SetString(ChatLocalReadStore::BuildKey("me", "peer"), value);
        std::string id;
        // Starts at -1, so an expected 0 must have been written by the call.
        std::int64_t time = -1;
        EXPECT_TRUE(store.TryGetReadBoundary("me", "peer", id, time)) << value;
        EXPECT_EQ(id, expected.first) << value;
        EXPECT_EQ(time, expected.second) << value;
    }
    // The key is pinned because boundaries already saved on a device are found through it; under
    // another key they would no longer be read.
    EXPECT_EQ(ChatLocalReadStore::BuildKey("me", "peer"), "chat.read.v1.me.peer");
}

TEST_F(ReadStateTest, MarkingReadWritesOnlyAForwardBoundary) {
    Login();
    Run(host->MarkConversationReadAsync(peer, "m5", 500));
    // Gives work that outlives the returned task time to reach the server before the calls are
    // counted.
    Advance(200ms);
    const std::string key = ChatLocalReadStore::BuildKey(Me(), peer);
    EXPECT_EQ(Platform::PlayerPrefs::GetString(key), "m5|500");
    EXPECT_EQ(Calls("chat_mark_read"), 1u);
    Infrastructure::ChatStateStore::Conversation s;
    ASSERT_TRUE(host->Store().TryGetDirectConversation(peer, s));
    EXPECT_EQ(s->UnreadCount, 0);
    // A count other than 0, so that a reset by the older boundary below would be visible.
    s->UnreadCount = 4;
    server.ClearRequests();
    // The time 300 lies before the saved 500, so the call must stop before all three effects: the
    // device entry, the conversation and the RPC.
    Run(host->MarkConversationReadAsync(peer, "m3", 300));  // older: nothing anywhere
    Advance(200ms);
    EXPECT_EQ(Platform::PlayerPrefs::GetString(key), "m5|500");
    EXPECT_EQ(s->UnreadCount, 4);
    EXPECT_EQ(s->LastReadMessageId, "m5");
    EXPECT_EQ(Calls("chat_mark_read"), 0u);
}

// 35 stored: pages ask limit and direction explicitly; HasMore only for a full page with a cursor.
TEST_F(ReadStateTest, HistoryPagesRunBackwardsAndEndOnARefusal) {
    Login();
    // The two user ids go in sorted order, so both players arrive at the same channel id whoever
    // builds it.
    const std::string channel = "4." + std::min(Me(), peer) + "." + std::max(Me(), peer) + ".";
    for (int i = 0; i < 35; ++i) {
        GlimmarkServer::ChannelMessage m;
        m.channelId = channel;
        // Numbering from 100 keeps the ids equally long, h100 to h134, so they sort the same way
        // as their times.
        m.messageId = "h" + std::to_string(100 + i);
        m.senderId = peer;
        m.username = "peer";
        m.content = Json{{"v", 1}, {"text", "t" + std::to_string(i)}}.dump();
        m.createTime = m.updateTime = 1700000000 + i;
        m.persistent = true;
        m.userIdOne = std::min(Me(), peer);
        m.userIdTwo = std::max(Me(), peer);
        server.SeedMessage(m);
    }
    server.ClearRequests();
    // A limit of 0 is replaced by 30, which the request check below confirms, and -1 is handled
    // the same way further down. Of the 35 stored, the first page takes 30 and the second the
    // remaining 5.
    auto first = Run(host->LoadMessageHistoryAsync(channel, "", 0));
    ASSERT_EQ(first.Messages.size(), 30u);
    EXPECT_TRUE(first.HasMore);
    // Without this flag the checks in the loop would also pass if no history request had been
    // recorded.
    bool asked = false;
    for (auto& r : server.Requests("http", "GET"))
        if (r.path.find("/v2/channel/") == 0) {
            asked = true;
            EXPECT_NE(r.query.find("limit=30"), std::string::npos) << r.query;
            EXPECT_NE(r.query.find("forward=false"), std::string::npos) << r.query;
        }
    EXPECT_TRUE(asked);
    EXPECT_EQ(host->GetCachedChannelMessages(channel).size(), 30u);
    auto second = Run(host->LoadMessageHistoryAsync(channel, first.NextCursor, -1));
    EXPECT_EQ(second.Messages.size(), 5u);
    EXPECT_FALSE(second.HasMore);
    // The second page is added to the cached messages and does not replace them: 30 and 5 make 35.
    EXPECT_EQ(host->GetCachedChannelMessages(channel).size(), 35u);
    // A cursor the server refuses ends paging with an empty page instead of failing the task, so a
    // caller that loops on HasMore stops.
    auto rejected = Run(host->LoadMessageHistoryAsync(channel, "not-a-cursor", 30));
    EXPECT_TRUE(rejected.Messages.empty());
    EXPECT_FALSE(rejected.HasMore);
    // The match ignores case and accepts further text around the phrase.
    EXPECT_TRUE(Services::ChatHistoryService::IsInvalidCursorError("CURSOR IS INVALID or expired."));
}

// Replies the server may give: a short page with a cursor, entries that are not messages among
// ones that are, an error, a body that is not JSON.
TEST_F(ReadStateTest, HistoryRepliesReadWhatTheyCan) {
    Login();
    const std::string channel = "4." + std::min(Me(), peer) + "." + std::max(Me(), peer) + ".";
    // Builds one message as the server would send it. Adding 10 keeps the seconds at two digits,
    // as the time format requires; the callers pass 0 to 9.
    auto entry = [&](const std::string& id, int second) {
        return Json{{"channel_id", channel}, {"message_id", id}, {"sender_id", peer}, {"username", "peer"},
                    {"content", Json{{"v", 1}, {"text", id}}.dump()},
                    {"create_time", "2026-12-27T19:27:" + std::to_string(10 + second) + "Z"}, {"persistent", true}};
    };
    Json ten = Json::array();
    for (int i = 0; i < 10; ++i) ten.push_back(entry("t" + std::to_string(i), i));
    server.SetRoute("GET", "/v2/channel/" + channel, 200, Json{{"messages", ten}, {"next_cursor", "c1"}}.dump());
    auto shortPage = Run(host->LoadMessageHistoryAsync(channel, "", 30));
    EXPECT_EQ(shortPage.Messages.size(), 10u);
    // Ten messages for a limit of 30 is a short page, so it is the last one even though the reply
    // carries a cursor.
    EXPECT_FALSE(shortPage.HasMore);

    // Five returned, two not messages: three kept, one of them with a time that does not read.
    Json junkTime = entry("j", 0);
    junkTime["create_time"] = "yesterday";
    // The code field should be a number. A value of another type makes the whole entry unusable,
    // while an unreadable time above costs the message only its time.
    Json wrongKind = entry("k", 0);
    wrongKind["code"] = "one";
    server.SetRoute("GET", "/v2/channel/" + channel, 200,
                    Json{{"messages", {nullptr, entry("v1", 1), junkTime, wrongKind, entry("v2", 2)}}, {"next_cursor", "c2"}}.dump());
    // The limit equals the five raw entries. Null and the wrong kind are dropped and three are
    // kept, but whether more follows is judged by the five that came; judging by three would end
    // the history too early.
    auto mixed = Run(host->LoadMessageHistoryAsync(channel, "", 5));
    std::vector<std::string> ids;
    // The suffix is 1 for a time that was read and 0 for one that was not, so "j:0" shows the
    // message kept without a time.
    for (auto& m : mixed.Messages) ids.push_back(m->MessageId + ":" + std::to_string(m->CreateTimeUnix > 0));
    EXPECT_EQ(ids, (std::vector<std::string>{"v1:1", "j:0", "v2:1"}));
    EXPECT_TRUE(mixed.HasMore) << "the server's page was full";
    EXPECT_EQ(mixed.NextCursor, "c2");

    // An error status, a body that is not JSON, and JSON in which messages is an object instead of
    // an array. Each ends in the same empty page, and the cursor sent with the request, c9, must
    // not come back as the next one.
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{500, R"({"code":13,"message":"internal"})"},
                                                                        {200, "not json"},
                                                                        {200, R"({"messages":{}})"}}) {
        server.SetRoute("GET", "/v2/channel/" + channel, status, body);
        auto page = Run(host->LoadMessageHistoryAsync(channel, "c9", 30));
        EXPECT_TRUE(page.Messages.empty()) << body;
        EXPECT_FALSE(page.HasMore) << body;
        EXPECT_TRUE(page.NextCursor.empty()) << body;
    }
}

TEST_F(ReadStateTest, OpeningADirectConversation) {
    EXPECT_EQ(Run(host->OpenDirectChatAsync("")).ErrorMessage, ChatUiStrings::InvalidUser());
    EXPECT_TRUE(server.Requests("ws", "channel_join").empty());
    // Refuses the socket while login over HTTP still works, which gives a session without a socket
    // and so the NotConnected answer.
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    Login();
    EXPECT_EQ(Run(host->OpenDirectChatAsync(peer)).ErrorMessage, ChatUiStrings::NotConnected());
    // Nothing below connects explicitly, so opening a conversation depends on the socket coming up
    // along the way.
    server.Core().RefuseUpgradesFor(0ms);
    // "User ID not found: Invalid channel target": the server's answer for a peer it does not know
    // and for one who blocked the player.
    const auto unknown = Run(host->OpenDirectChatAsync("0f000000-0000-4000-8000-00000000000f"));
    EXPECT_FALSE(unknown.Success);
    EXPECT_EQ(unknown.ErrorMessage, ChatUiStrings::ValidationError());
    auto opened = Run(host->OpenDirectChatAsync(peer));
    ASSERT_TRUE(opened.Success) << opened.ErrorMessage;
    Infrastructure::JoinedChatChannel channel;
    ASSERT_TRUE(host->Channels().TryGetByChannelId(opened.ChannelId, channel));
    EXPECT_EQ(channel.TargetId, peer);
    Infrastructure::ChatStateStore::Conversation s;
    ASSERT_TRUE(host->Store().TryGetDirectConversation(peer, s));
    EXPECT_EQ(s->ChannelId, opened.ChannelId);
    ASSERT_TRUE(s->TargetUser);
    EXPECT_FALSE(s->LastMessage);
    EXPECT_EQ(s->UnreadCount, 0);
    // Two opens reached the server but one upsert was made: the refused peer must not leave a
    // conversation behind.
    EXPECT_EQ(Calls("chat_upsert_conversation"), 1u);
}


// The background recount: a pass superseded in its pause asks nothing; overlapping passes hold at
// most three precise recounts at once.
TEST_F(ReadStateTest, BackgroundRecountsAreSupersededAndBounded) {
    Login();
    std::vector<Platform::TaskCompletionSource<void>> pauses;
    // Replaces the pause before a recount with one the test ends by hand. The cancellation token
    // is ignored, so a superseded pass does wake up and has to notice for itself that it is no
    // longer the current one.
    host->DelayForTests = [&](std::chrono::milliseconds, Platform::CancellationToken) {
        pauses.emplace_back();
        return pauses.back().GetTask();
    };
    auto summary = [&](int i) {
        auto s = std::make_shared<Domain::ChatConversationModel>();
        s->ChannelId = "4.bg" + std::to_string(i) + ".";
        s->TargetUserId = peer;
        s->UnreadCount = 2;
        s->LastActivityUnix = 100;
        return s;
    };
    // Each precise recount reads channel history, so the number of these requests shows how many
    // recounts really ran.
    auto histories = [&] {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "GET")) n += r.path.find("/v2/channel/") == 0;
        return n;
    };
    // Room for more pauses than the six scheduled here, so the vector does not move its sources
    // while tasks taken from them are pending.
    pauses.reserve(16);
    server.ClearRequests();
    host->ScheduleBackgroundUnreadPreciseReconcile({summary(0)});
    host->ScheduleBackgroundUnreadPreciseReconcile({summary(1)});  // supersedes the first
    pauses[0].TrySetResult();
    Advance(300ms);
    ASSERT_EQ(histories(), 0u);  // the second pass is still in its pause; the first asked nothing
    server.ClearRequests();
    pauses[1].TrySetResult();
    Advance(300ms);
    EXPECT_EQ(histories(), 1u);

    server.HoldRequests("GET", "/v2/channel/4.bg10.");
    server.HoldRequests("GET", "/v2/channel/4.bg11.");
    server.HoldRequests("GET", "/v2/channel/4.bg12.");
    server.HoldRequests("GET", "/v2/channel/4.bg13.");
    // Each pass has its pause ended before the next is scheduled, so it is already recounting and
    // is not superseded. With the replies held back the four overlap: three send their request and
    // the fourth has to wait for a place.
    for (int i = 0; i < 4; ++i) {
        host->ScheduleBackgroundUnreadPreciseReconcile({summary(10 + i)});
        pauses.back().TrySetResult();
        Advance(200ms);
    }
    EXPECT_EQ(host->PreciseReconcilesRunning(), 3);
    EXPECT_EQ(server.HeldCount(), 3u);
    server.ReleaseHeld();
    Advance(500ms);
    // The fourth recount can send its request only after one of the first three has ended, so it
    // may be held after the first release and needs this second one.
    server.ReleaseHeld();
    Advance(500ms);
    EXPECT_EQ(host->PreciseReconcilesRunning(), 0);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
