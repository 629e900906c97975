// Chat on the core: history and stored notifications outlive a restart, seed files fill them, and
// malformed chat envelopes close only their own socket.
#include <thread>

#include "server_fixture.h"
#include "support/temp_dir.h"

namespace GlimmarkServerTest {
namespace {

// The sink is shared with the connection, so the test can still read the frames and closes
// recorded there after handing it over.
struct ChatSocket {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<RealtimeConnection> connection;
};

// Opens a connection without a network: the token travels in the query, and the test calls
// OnOpened itself. OpenRealtime returns either a connection or an HTTP response, and std::get
// throws if the upgrade was refused.
ChatSocket OpenChatSocket(Core& core, const std::string& userId) {
    ChatSocket s;
    auto opened = core.OpenRealtime({"GET", "/ws?status=true&token=" + core.IssueToken(userId), {}, ""}, s.sink);
    s.connection = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
    s.connection->OnOpened();
    return s;
}

const std::string kA = "0a000000-0000-4000-8000-00000000000a";
const std::string kB = "0b000000-0000-4000-8000-00000000000b";

// The first core lives in an inner scope, so it is gone before the second one opens the same state
// path. Nothing is seeded into the second core, so its answers come from the saved state.
TEST(Chat, HistoryAndStoredNotificationsOutliveARestart) {
    TestSupport::TempDir dir{"glimmark-chat-state"};
    ServerOptions options;
    options.statePath = dir.Path() / "state.json";
    {
        Core core(options);
        core.SeedAccount("chat-a", kA, "alef");
        core.SeedAccount("chat-b", kB, "be");
        for (int i = 0; i < 3; ++i) {  // a second apart: messages of one second go by id
            core.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1798000000 + i)));
            core.SendChannelMessage("2...kept", kA, "alef", Json{{"n", i}}.dump(), true);
        }
        // The last argument is false here and true in the loop above, so this message must be
        // missing from the history: three messages come back, not four.
        core.SendChannelMessage("2...kept", kA, "alef", R"({"n":99})", false);
        Notification kept, passing;
        // Both notifications go to the same user, and only the one marked persistent may be listed
        // after the restart.
        kept.userId = passing.userId = kB;
        kept.subject = "kept";
        kept.persistent = true;
        passing.subject = "passing";
        core.SendNotifications({kept, passing});
        // The state has to be on disk before the scope ends, or the second core would have nothing
        // to load.
        ASSERT_TRUE(core.FlushState());
    }
    Core again(options);
    again.LoadState();
    std::string token = again.IssueToken(kB);
    HttpResponse history = again.Handle({"GET", "/v2/channel/2...kept?limit=10", {{"Authorization", "Bearer " + token}}, ""});
    Json page = Json::parse(history.body);
    ASSERT_EQ(page["messages"].size(), 3u) << history.body;
    // The content arrives as a string of JSON and is parsed a second time. Position i must hold n
    // equal to i, so the page runs from the oldest message to the newest.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Json::parse(page["messages"][i]["content"].get<std::string>()), Json({{"n", i}}));
    HttpResponse notes = again.Handle({"GET", "/v2/notification?limit=10", {{"Authorization", "Bearer " + token}}, ""});
    Json list = Json::parse(notes.body);
    ASSERT_EQ(list["notifications"].size(), 1u) << notes.body;
    EXPECT_EQ(list["notifications"][0]["subject"], "kept");
}

TEST(Chat, ASeedFileFillsHistoryAndNotifications) {
    TestSupport::TempDir dir{"glimmark-chat-seed"};
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before ApplySeed reads it.
    std::ofstream(dir.Path() / "seed.json") << Json{
        {"accounts", {{{"device_id", "seed-a"}, {"user_id", kA}, {"username", "alef"}}}},
        {"messages", {{{"channel_id", "2...seeded"}, {"message_id", "0c000000-0000-4000-8000-000000000001"},
                       {"sender_id", kA}, {"username", "alef"}, {"content", {{"text", "hi"}}}, {"create_time", 1798000000}}}},
        {"notifications", {{{"id", "0d000000-0000-4000-8000-000000000001"}, {"user_id", kA}, {"subject", "s"}, {"code", 5}}}}}.dump();
    Core core;
    core.ApplySeed(dir.Path() / "seed.json");
    std::string token = core.IssueToken(kA);
    Json page = Json::parse(core.Handle({"GET", "/v2/channel/2...seeded?limit=5", {{"Authorization", "Bearer " + token}}, ""}).body);
    ASSERT_EQ(page["messages"].size(), 1u);
    // The seed gives the content as an object, but it is served as text, and the comparison is on
    // the exact string, including the space after the colon.
    EXPECT_EQ(page["messages"][0]["content"], R"({"text": "hi"})");
    // The seed's 1798000000 is in Unix seconds and is served as a UTC timestamp.
    EXPECT_EQ(page["messages"][0]["create_time"], "2026-12-23T04:26:40Z");
    Json notes = Json::parse(core.Handle({"GET", "/v2/notification?limit=5", {{"Authorization", "Bearer " + token}}, ""}).body);
    ASSERT_EQ(notes["notifications"].size(), 1u);
    EXPECT_EQ(notes["notifications"][0]["code"], 5);
}

TEST(Chat, AMalformedChatEnvelopeClosesOnlyItsSocketAfterTheLeaves) {
    // Each frame is valid JSON with a field of the wrong type, such as an object for content, the
    // word room for a numeric type, or a number among the usernames.
    const std::vector<std::string> frames = {
        R"({"channel_message_send":{"channel_id":"2...r","content":{"a":1}}})",
        R"({"channel_join":{"target":"r","type":"room"}})",
        R"({"channel_join":{"target":7,"type":1}})",
        R"({"channel_join":{"target":"r","type":1,"hidden":"yes"}})",
        R"({"status_follow":{"user_ids":"not a list"}})",
        R"({"status_follow":{"usernames":[1]}})",
        R"({"channel_message_update":{"channel_id":"2...r","message_id":[],"content":"{}"}})",
    };
    // A new core for each frame keeps one frame's closed socket and presences out of the next
    // round.
    for (const std::string& frame : frames) {
        Core core;
        core.SeedAccount("bad-a", kA, "alef");
        core.SeedAccount("bad-b", kB, "be");
        ChatSocket a = OpenChatSocket(core, kA), b = OpenChatSocket(core, kB);
        // Both users must be in the room before the bad frame, since b learns of a's leaving only
        // as a member. Target r with type 1 is the channel 2...r used further down.
        a.connection->OnText(R"({"cid":"1","channel_join":{"target":"r","type":1}})");
        b.connection->OnText(R"({"cid":"1","channel_join":{"target":"r","type":1}})");
        a.connection->OnText(frame);
        // Exactly one close, recorded with 0, is expected.
        ASSERT_EQ(a.sink->closes, std::vector<int>{0}) << frame;
        // The test reports the closed socket to the connection itself; the leave event and the
        // empty presence list are checked after that.
        a.connection->OnClosed();
        // Looks at the last frame b received, so nothing may follow the leave event.
        EXPECT_EQ(b.sink->sent.back()["channel_presence_event"]["leaves"][0]["user_id"], kA) << frame;
        EXPECT_TRUE(core.PresencesOf(kA).empty());
        // The other member can still send. Its content is a string, unlike the object in the first
        // bad frame.
        b.connection->OnText(R"({"cid":"2","channel_message_send":{"channel_id":"2...r","content":"{}"}})");
        EXPECT_TRUE(b.sink->sent.back().contains("channel_message_ack")) << frame;
        EXPECT_TRUE(b.sink->closes.empty());
    }
}

TEST(Chat, TheTestApiReadsPresencesAndHoldsJoins) {
    Core core;
    core.SeedAccount("api-a", kA, "alef");
    ChatSocket a = OpenChatSocket(core, kA);
    core.HoldChannelJoins(true);
    // The join runs on its own thread, so this one can look at the core while the join is held and
    // then release it.
    std::thread joiner([&] { a.connection->OnText(R"({"cid":"1","channel_join":{"target":"r","type":1,"hidden":true}})"); });
    while (core.ChannelJoinsInFlight() == 0) std::this_thread::yield();
    // A join in flight does not count as a presence yet.
    EXPECT_TRUE(core.PresencesOf(kA).empty());
    // The release has to come before join(), which would otherwise wait for a thread whose channel
    // join is still held.
    core.HoldChannelJoins(false);
    joiner.join();
    auto presences = core.PresencesOf(kA);
    ASSERT_EQ(presences.size(), 1u);
    EXPECT_EQ(presences[0].channelId, "2...r");
    EXPECT_TRUE(presences[0].hidden);
    // While upgrades are refused, OpenRealtime yields an HTTP response in place of a connection,
    // so the held type is checked before the 503 is read.
    core.RefuseUpgradesFor(std::chrono::seconds(60));
    auto refused = core.OpenRealtime({"GET", "/ws?token=" + core.IssueToken(kA), {}, ""}, std::make_shared<RecordingSink>());
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(refused));
    EXPECT_EQ(std::get<HttpResponse>(refused).status, 503);
}

}  // namespace
}  // namespace GlimmarkServerTest
