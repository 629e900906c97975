// What the match socket hands on and what it drops, against the scripted match on loopback:
// only op codes 2 and 4 of the accepted match, "visualBoard" names, unreadable messages logged
// once each; closes from the server, the client's own disconnect and leave, the end of a match,
// a second client's connect; the commands answered by the script; the size of every message.
#include <gtest/gtest.h>

#include "online/online_match3_command_sender.h"
#include "platform/nakama/envelope.h"
#include "platform/nakama/socket.h"
#include "platform/nakama/transports.h"
#include "platform/util/base64.h"
#include "support/online/socket_fixture.h"

namespace Quillmoor::Online::Testing {
namespace {

namespace Nk = Platform::Nakama;

// Follows frames in both directions: what the scripted match or the test sends is traced into the
// client's events, chats and log, and what the client writes is traced to the server and to a
// second player. Ready and PushAndWait keep those lists predictable, the first by using up the
// join broadcast, the second by closing a batch with a marker so that a dropped message can be
// told from a late one. SocketLifecycleTest inherits both helpers for closes, leaves and competing
// connects. Frames the script cannot produce are put together by hand and sent straight to the
// sockets.
std::string MatchDataFrame(const std::string& matchId, const std::string& opCode, const std::string& data) {
    nlohmann::json body{{"match_id", matchId}, {"op_code", opCode}, {"data", data}};
    return nlohmann::json{{"match_data", body}}.dump();
}

// The "data" member of a match_data envelope is base64 text, so payloads in handmade frames pass
// through here.
std::string B64(const std::string& text) { return Platform::Base64Encode(text); }

class SocketDeliveryTest : public SocketFixture {
protected:
    // Joined, with the join broadcast received and forgotten.
    Client& Ready() {
        // Waiting for the join broadcast before clearing matters: left in flight, it would turn up
        // later among the events a test counts.
        Client& c = Joined();
        EXPECT_TRUE(Pump([&] { return !RecordOf().events.empty(); }));
        RecordOf().events.clear();
        return c;
    }
    // Pushes through the script and waits for a last marker event.
    void PushAndWait(const std::string& matchId, Json pushes) {
        // Frames on one socket arrive in the order they were sent. Once the marker is seen, all
        // pushes before it have been delivered or dropped, and no fixed sleep is needed to prove a
        // drop.
        pushes.push_back({{"op", 2}, {"data", {{"type", "marker"}}}});
        Script(matchId, Json{{"push", pushes}});
        ASSERT_TRUE(Pump([&] {
            return !RecordOf().events.empty() && RecordOf().events.back().value("type", "") == "marker";
        })) << LogText();
        // The marker is taken out again, so the tests count only their own events.
        RecordOf().events.pop_back();
    }
};

TEST_F(SocketDeliveryTest, OnlyOpCodesTwoAndFourOfTheAcceptedMatch) {
    Client& c = Ready();
    // Well formed but for another match, and sent before the batch, so by the time the marker
    // arrives it has been dealt with as well.
    server->SendToSockets(MatchDataFrame("00000000-0000-4000-8000-00000000abcd.glimmark", "2", B64(R"({"type":"other"})")));
    // Of the four pushes, op 2 should end up in events and op 4 in chats; 3 and 5 go nowhere.
    PushAndWait(c.MatchId(), Json::array({{{"op", 2}, {"data", {{"type", "mine"}}}},
                                          {{"op", 3}, {"data", {{"type", "op3"}}}},
                                          {{"op", 5}, {"data", {{"type", "op5"}}}},
                                          {{"op", 4}, {"data", {{"type", "chat_message"}, {"text", "سلام"}}}}}));
    ASSERT_EQ(RecordOf().events.size(), 1u);
    EXPECT_EQ(RecordOf().events[0]["type"], "mine");
    ASSERT_EQ(RecordOf().chats.size(), 1u);
    EXPECT_EQ(RecordOf().chats[0]["text"], "سلام");
    // Messages that are passed over for their match or op code are not parse failures and leave no
    // such line.
    EXPECT_EQ(Logged("Failed to parse"), 0u);
}

TEST_F(SocketDeliveryTest, NothingBeforeTheJoinIsSent) {
    const std::string matchId = Json::parse(Rpc("match3_create", Json::object())).value("matchId", "");
    Client& c = MakeClient();
    auto connect = c.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(connect) && connect.Result());
    // The client is connected at this point but has not accepted a match, so the id in the frame
    // matches nothing.
    server->SendToSockets(MatchDataFrame(matchId, "2", B64(R"({"type":"early"})")));
    // Nothing is expected to arrive, so there is no condition to pump for; time has to pass
    // instead.
    Settle(std::chrono::milliseconds(200));
    EXPECT_TRUE(RecordOf().events.empty());
    auto join = c.JoinMatchAsync(api, session, matchId);
    ASSERT_TRUE(Await(join));
    // The same kind of frame now gets through, which shows the first was dropped for want of a
    // join and not for its form.
    server->SendToSockets(MatchDataFrame(matchId, "2", B64(R"({"type":"late"})")));
    ASSERT_TRUE(Pump([&] {
        return !RecordOf().events.empty() && RecordOf().events.back().value("type", "") == "late";
    }));
}

// A "visualBoard" names the background when it is an object with a non-blank name; any other
// value counts as absent and the message itself still arrives.
TEST_F(SocketDeliveryTest, VisualBoardNames) {
    Client& c = Ready();
    // The rows depend on their order, as one client runs through them all. The first sets
    // "garden", the next seven must leave it standing, and the last shows that a valid name still
    // replaces it.
    struct Row {
        const char* name;
        Json board;
        std::string expected;
    } rows[] = {
        {"named", Json{{"name", "garden"}}, "garden"},
        {"blank name", Json{{"name", "  "}}, "garden"},
        {"null", nullptr, "garden"},
        {"string", "palace", "garden"},
        {"number", 5, "garden"},
        {"array", Json::array({1}), "garden"},
        {"boolean", true, "garden"},
        {"no name", Json::object(), "garden"},
        {"renamed", Json{{"name", "palace"}}, "palace"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Json data{{"type", "state_sync"}, {"stateVersion", 3}};
        data["visualBoard"] = row.board;
        // The payload is dumped to text first, so the script receives a string and not an object.
        PushAndWait(c.MatchId(), Json::array({{{"op", 2}, {"data", data.dump()}}}));
        ASSERT_EQ(RecordOf().events.size(), 1u);
        EXPECT_EQ(RecordOf().events[0]["type"], "state_sync");
        EXPECT_EQ(c.LastVisualBoardName, row.expected);
        // Emptied for every row, or the size check of the next one would count this event too.
        RecordOf().events.clear();
    }
    EXPECT_EQ(Logged("Failed to parse"), 0u);
}

TEST_F(SocketDeliveryTest, UnreadableMessagesAreLoggedOnceEach) {
    Client& c = Ready();
    const std::string id = c.MatchId();
    // Five payloads: broken text, an array, a bare string, and objects nested 200 and 60 deep.
    // Only the last can be read; valid JSON that is not an object counts as unreadable too.
    PushAndWait(id, Json::array({{{"op", 2}, {"data", "not json"}},
                                 {{"op", 2}, {"data", "[1,2]"}},
                                 {{"op", 4}, {"data", "\"text\""}},
                                 {{"op", 2}, {"nest", 200}},
                                 {{"op", 2}, {"nest", 60}}}));
    // Raw frames a real server never sends.
    server->SendToSockets(MatchDataFrame(id, "2", "%%%not-base64"));
    // The payload is fine here; only the op code cannot be read as a number.
    server->SendToSockets(MatchDataFrame(id, "abc", B64(R"({"type":"x"})")));
    // A member the client does not know is ignored, so this message arrives as an event.
    server->SendToSockets(nlohmann::json{{"match_data",
                                          {{"match_id", id},
                                           {"op_code", "2"},
                                           {"data", B64(R"({"type":"extra"})")},
                                           {"unknown_member", {1, 2}}}}}
                              .dump());
    // A presence event is neither handed on nor logged; the search for "presence" at the end
    // checks that.
    server->SendToSockets(nlohmann::json{{"match_presence_event",
                                          {{"match_id", id}, {"joins", {{{"user_id", "u"}, {"session_id", "s"}}}}}}}
                              .dump());
    // The 60-deep message and "extra" are the two that survive.
    ASSERT_TRUE(Pump([&] { return RecordOf().events.size() == 2; }));
    // The presence frame was sent after "extra", so some more time is given for it to be handled
    // before the log is counted.
    Settle(std::chrono::milliseconds(100));
    // Not JSON, an array, a string, too deep, not base64, op code "abc"; the 60-deep one reads.
    EXPECT_EQ(Logged("[OnlineMatch3] Failed to parse server event: "), 6u) << LogText();
    ASSERT_EQ(RecordOf().events.size(), 2u);
    EXPECT_EQ(RecordOf().events[0]["type"], "nest");
    EXPECT_EQ(RecordOf().events[1]["type"], "extra");
    // An unreadable message costs only itself, not the connection.
    EXPECT_TRUE(c.IsConnected());
    EXPECT_EQ(Logged("presence"), 0u);
}

TEST_F(SocketDeliveryTest, AMessageOverTheLimitClosesTheSocket) {
    Client& c = Ready();
    // Pushed without the marker helper: the oversized message closes the socket, so a marker
    // behind it would not arrive.
    Script(c.MatchId(), Json{{"push", Json::array({{{"op", 2}, {"pad", 270000}}})}});
    ASSERT_TRUE(Pump([&] { return !RecordOf().lost.empty(); })) << LogText();
    EXPECT_FALSE(c.IsConnected());
    // The close also takes the client out of its match, and the oversized message is not delivered
    // in part.
    EXPECT_TRUE(c.MatchId().empty());
    EXPECT_TRUE(RecordOf().events.empty());
}

class SocketLifecycleTest : public SocketDeliveryTest {};

TEST_F(SocketLifecycleTest, AServerCloseInvalidatesTheClient) {
    Client& c = Ready();
    // Set by hand because nothing in this test sends a board name; otherwise the later check for
    // an empty name would prove nothing.
    c.LastVisualBoardName = "garden";
    // Only growth is checked below: a caller holding the old value can tell that its session is
    // over.
    const auto generation = c.SessionGeneration();
    // Starts from 1, so the 0 expected after the close is a real reset.
    ASSERT_EQ(c.LastArenaDisplayNumber, 1);
    server->Core().CloseSocketsOf(session.UserId());
    ASSERT_TRUE(Pump([&] { return !RecordOf().lost.empty(); }));
    // The reason given to the lost-connection event is the same text the log line ends with.
    EXPECT_EQ(Logged("[OnlineMatch3] Socket closed: " + RecordOf().lost[0]), 1u);
    EXPECT_GT(c.SessionGeneration(), generation);
    EXPECT_TRUE(c.MatchId().empty());
    EXPECT_TRUE(c.AcceptedMatchId().empty());
    EXPECT_TRUE(c.LastCreatedLevelId.empty());
    EXPECT_TRUE(c.LastArenaId.empty());
    EXPECT_TRUE(c.LastArenaDisplayName.empty());
    EXPECT_TRUE(c.LastVisualBoardName.empty());
    EXPECT_EQ(c.LastArenaDisplayNumber, 0);
    OnlineMatch3CommandSender sender;
    // Both sends are refused at once, so their tasks are already faulted and nothing has to be
    // awaited.
    auto command = c.SendCommandAsync(sender.CreateRequestState());
    auto chat = c.SendQuickChatAsync(Json{{"type", "chat_config"}});
    for (auto* task : {&command, &chat}) {
        ASSERT_TRUE(task->IsFaulted());
        try {
            std::rethrow_exception(task->Exception());
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Not connected to match");
        }
    }
    // The next connect cleans the dead socket up and makes a new one.
    auto again = c.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(again));
    EXPECT_TRUE(again.Result());
}

TEST_F(SocketLifecycleTest, OwnDisconnectAndLeaveRaiseNothing) {
    Client& c = Ready();
    const std::string id = c.MatchId();
    auto leave = c.LeaveCurrentMatchIfAnyAsync();
    ASSERT_TRUE(Await(leave));
    EXPECT_EQ(Logged("[OnlineMatch3] Left match " + id + " before matchmaking"), 1u);
    EXPECT_EQ(Envelopes("match_leave").size(), 1u);
    // Leaving drops the match but keeps the socket, so the client can go on to matchmaking without
    // a new connect.
    EXPECT_TRUE(c.MatchId().empty());
    EXPECT_TRUE(c.IsConnected());
    OnlineMatch3CommandSender sender;
    // Being connected is not enough to send a command; without a match the task faults at once.
    EXPECT_TRUE(c.SendCommandAsync(sender.CreateRequestState()).IsFaulted());
    auto bye = c.DisconnectAsync();
    ASSERT_TRUE(Await(bye));
    // Gives a late close notification the chance to show up before the lists are checked for being
    // empty.
    Settle(std::chrono::milliseconds(100));
    EXPECT_FALSE(c.Socket());
    EXPECT_TRUE(RecordOf().lost.empty());
    EXPECT_TRUE(RecordOf().errors.empty());
}

TEST_F(SocketLifecycleTest, AfterTheMatchEndsTheClientStaysInIt) {
    Client& c = Ready();
    const std::string id = c.MatchId();
    Script(id, Json{{"end", true}});
    // The command has to be sent when the match is gone for certain, not while it is still winding
    // down.
    ASSERT_TRUE(Pump([&] { return !MatchLive(id); }));
    OnlineMatch3CommandSender sender;
    auto sent = c.SendCommandAsync(sender.CreateRequestState());
    // Completed without a frame being run: the send does not wait for an answer, so the client
    // does not learn from it that the match is over.
    EXPECT_TRUE(sent.IsCompletedSuccessfully());
    Settle(std::chrono::milliseconds(300));
    EXPECT_TRUE(c.IsConnected());
    // Neither the end of the match nor the unanswered command clears the id.
    EXPECT_EQ(c.MatchId(), id);
    EXPECT_TRUE(RecordOf().events.empty());
    EXPECT_TRUE(RecordOf().lost.empty());
}

TEST_F(SocketLifecycleTest, ASecondClientsConnectClosesTheFirstOnesSocket) {
    Client& first = Ready();
    Client& second = MakeClient();
    auto connect = second.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(connect));
    EXPECT_TRUE(connect.Result());
    // Records are numbered in the order the clients were made: 0 is the first client, 1 the
    // second.
    ASSERT_TRUE(Pump([&] { return !RecordOf(0).lost.empty(); }));
    EXPECT_FALSE(first.IsConnected());
    EXPECT_TRUE(first.MatchId().empty());
    EXPECT_TRUE(second.IsConnected());
    // Only the displaced client is told of a loss; the one that took over sees nothing.
    EXPECT_TRUE(RecordOf(1).lost.empty());
}

// Connects of two clients started together take turns: the later one waits, then closes the
// socket the earlier one made.
TEST_F(SocketLifecycleTest, ConnectsTakeTurns) {
    Client& first = MakeClient();
    Client& second = MakeClient();
    // Both connects start before a frame has run, so they really compete.
    auto a = first.EnsureSocketConnectedAsync(api, session);
    auto b = second.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(a));
    EXPECT_TRUE(a.Result());
    // The second is still pending although the first has finished. If they ran side by side, both
    // could be done by now.
    EXPECT_FALSE(b.IsCompleted());
    ASSERT_TRUE(Await(b));
    EXPECT_TRUE(b.Result());
    ASSERT_TRUE(Pump([&] { return !RecordOf(0).lost.empty(); }));
    EXPECT_FALSE(first.IsConnected());
    EXPECT_TRUE(second.IsConnected());
    // Two lines: the first client did connect before it was displaced; its attempt was not
    // cancelled.
    EXPECT_EQ(Logged("[OnlineMatch3] Socket connected"), 2u);
}

// The match socket is a second session of the player: closing it leaves the hub's socket and
// its status presence alone.
TEST_F(SocketLifecycleTest, ClosingTheMatchSocketKeepsTheHubsSession) {
    Nk::Socket hub(server->NetOptions());
    auto open = hub.ConnectAsync(session, true);
    ASSERT_TRUE(Await(open));
    Client& c = Ready();
    // The server keeps both sessions of the one user. It does not close one for the other, unlike
    // two match clients in one process.
    EXPECT_EQ(server->Core().SessionsOf(session.UserId()).size(), 2u);
    auto bye = c.DisconnectAsync();
    ASSERT_TRUE(Await(bye));
    // Exactly one session must remain; the hub's own check after it tells which one.
    ASSERT_TRUE(Pump([&] { return server->Core().SessionsOf(session.UserId()).size() == 1u; }));
    EXPECT_TRUE(hub.IsConnected());
}

TEST_F(SocketLifecycleTest, CommandsAreAnsweredByTheScript) {
    // The other player on a plain socket: a second match client in this process would close ours.
    Session other = Login("socket-device-0002");
    Client& c = Ready();
    Nk::Socket peer(server->NetOptions());
    // Declared before the subscription: locals are destroyed in reverse order, so the handler is
    // gone before the lists it writes to.
    std::vector<Json> peerEvents, peerChats;
    Platform::ScopedConnection peerData = peer.OnMatchData([&](const Nk::MatchData& d) {
        (d.opCode == 4 ? peerChats : peerEvents).push_back(Json::parse(d.data));
    });
    auto open = peer.ConnectAsync(other, true);
    ASSERT_TRUE(Await(open));
    auto join = peer.JoinMatchAsync(c.MatchId());
    ASSERT_TRUE(Await(join));
    EXPECT_TRUE(join.Result().authoritative);
    // The size counts our client only; the peer that is joining is not in it yet.
    EXPECT_EQ(join.Result().size, 1);
    // The peer's join is broadcast to both sides. Both lists are waited for and cleared, so the
    // counts below start from zero.
    ASSERT_TRUE(Pump([&] { return !peerEvents.empty() && !RecordOf().events.empty(); }));
    RecordOf().events.clear();
    peerEvents.clear();
    // The answers are keyed by the command's type; the forfeit sent later has no entry here and
    // still ends the match.
    Script(c.MatchId(), Json{{"answers",
                              {{"request_state", {{"type", "state_sync"}, {"stateVersion", 9}}},
                               {"swap", {{"type", "swap_rejected"}, {"stateVersion", 9}}}}}});
    OnlineMatch3CommandSender sender;
    auto request = c.RequestStateAsync(sender);
    ASSERT_TRUE(Pump([&] { return !RecordOf().events.empty(); }));
    EXPECT_EQ(RecordOf().events[0]["stateVersion"], 9);
    auto swap = c.SendCommandAsync(OnlineMatch3Protocol::CreateSwapCommand("cmd-1", 0, 0, 1, 0, 9, 1));
    // The counts add up from here: we hold the state and the rejection, the peer only the
    // rejection.
    ASSERT_TRUE(Pump([&] { return RecordOf().events.size() == 2 && peerEvents.size() == 1; }));
    EXPECT_EQ(RecordOf().events[1]["type"], "swap_rejected");
    // The scripted answer contains no command id, so this one was copied from the command.
    EXPECT_EQ(RecordOf().events[1]["commandId"], "cmd-1");
    // The state went to its asker only.
    EXPECT_EQ(peerEvents[0]["type"], "swap_rejected");
    auto chat = c.SendQuickChatAsync(Json{{"type", "chat_send"}, {"messageId", "hello"}, {"sequence", 1}});
    ASSERT_TRUE(Pump([&] { return !peerChats.empty() && !RecordOf().chats.empty(); }));
    EXPECT_EQ(peerChats[0]["messageId"], "hello");
    auto forfeit = c.SendCommandAsync(OnlineMatch3Protocol::CreateForfeitCommand("cmd-2"));
    // One more for each side: the peer goes from one to two, we go from two to three.
    ASSERT_TRUE(Pump([&] { return peerEvents.size() == 2 && RecordOf().events.size() == 3; }));
    EXPECT_EQ(peerEvents[1]["type"], "match_end");
    EXPECT_EQ(peerEvents[1]["reason"], "forfeit");
}

// Frames the client wrote, for their sizes.
class RecordingTransport : public Nk::IWebSocketTransport {
public:
    // The inner transport does the work. The list is shared with the test, which can read it while
    // the client holds the transport.
    RecordingTransport(std::shared_ptr<Nk::IWebSocketTransport> inner, std::shared_ptr<std::vector<std::string>> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}
    // The handlers are passed through untouched, so incoming frames are not recorded, only those
    // that are sent.
    void Connect(const std::string& url, Platform::Net::WebSocketHandlers handlers) override {
        inner_->Connect(url, std::move(handlers));
    }
    void Send(std::string text) override {
        // Copied before the text is moved on; the other way round an emptied string could be
        // recorded.
        sent_->push_back(text);
        inner_->Send(std::move(text));
    }
    void Close() override { inner_->Close(); }

private:
    std::shared_ptr<Nk::IWebSocketTransport> inner_;
    std::shared_ptr<std::vector<std::string>> sent_;
};

TEST_F(SocketLifecycleTest, EveryMessageFitsTheServersDefaultLimit) {
    auto sent = std::make_shared<std::vector<std::string>>();
    const Nk::ClientOptions connection = server->NetOptions();
    Client::Options options;
    options.transport = [sent, connection](const Nk::SocketOptions& socket) {
        Platform::Net::WebSocketOptions ws;
        ws.maxMessageBytes = socket.maxMessageBytes;
        return std::make_shared<RecordingTransport>(std::make_shared<Nk::BeastWebSocketTransport>(ws), sent);
    };
    Client& c = Joined(options);
    // 36 characters is the length of a UUID in its usual text form.
    const std::string id36(36, 'f');
    // -2147483647 takes 11 characters, as many as a 32-bit integer can need, so the commands come
    // out about as long as their numbers can make them.
    const auto commands = {
        OnlineMatch3Protocol::CreateSwapCommand(id36, -2147483647, -2147483647, -2147483647, -2147483647,
                                                -2147483647, -2147483647),
        OnlineMatch3Protocol::CreateTapCommand(id36, -2147483647, -2147483647, -2147483647, -2147483647),
        OnlineMatch3Protocol::CreatePresentationAck(id36, -2147483647, -2147483647),
        OnlineMatch3Protocol::CreateRequestStateCommand(id36),
        OnlineMatch3Protocol::CreateForfeitCommand(id36),
    };
    for (const auto& command : commands) ASSERT_TRUE(c.SendCommandAsync(command).IsCompletedSuccessfully());
    ASSERT_TRUE(c.SendQuickChatAsync(Json{{"type", "chat_config"}}).IsCompletedSuccessfully());
    // INT64_MAX has 19 digits, the longest a positive 64-bit sequence can get.
    ASSERT_TRUE(c.SendQuickChatAsync(Json{{"type", "chat_send"}, {"messageId", id36}, {"sequence", INT64_MAX}})
                    .IsCompletedSuccessfully());
    auto* socket = c.Socket();
    auto joinWithMetadata = socket->JoinMatchAsync(c.MatchId(), {{"inviteId", std::string(64, 'i')}});
    // The outcome is not checked; the join is repeated only to record a frame with metadata in it.
    Await(joinWithMetadata);
    const std::string invite(64, 'i');
    Nk::MatchmakerAdd add;
    add.minCount = 2;
    add.maxCount = 2;
    // The 64-character invite id appears twice in this frame, here in the query and again among
    // the string properties.
    add.query = "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private "
                "+properties.inviteId:" + invite;
    add.stringProperties = {{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "private"}, {"inviteId", invite}};
    auto ticket = socket->AddMatchmakerAsync(add);  // the local server has no matchmaker yet: only its size counts
    Settle(std::chrono::milliseconds(100));
    std::size_t largest = 0;
    std::string largestFrame;
    for (const auto& frame : *sent)
        if (frame.size() > largest) {
            largest = frame.size();
            largestFrame = frame;
        }
    // One join, five commands, two chat messages, the join with metadata and the matchmaker
    // request make ten. The bound keeps the size check from passing on frames that were not sent.
    EXPECT_GE(sent->size(), 10u);
    // The frame is printed on failure, so the message that outgrew the limit can be recognised.
    EXPECT_LT(largest, 4096u) << largestFrame;
}

// The matchmaker's envelopes as a real server reads and writes them (the local server gets its
// matchmaker later: its handlers stand in here).
TEST_F(SocketLifecycleTest, MatchmakerWireForm) {
    auto seen = std::make_shared<std::vector<GlimmarkServer::Json>>();
    // The handler gets the body inside the "matchmaker_add" envelope and answers with a whole
    // envelope of its own.
    server->Core().SetRealtimeHandler("matchmaker_add", [seen](GlimmarkServer::RealtimeCall& call) {
        seen->push_back(call.body);
        return std::optional<GlimmarkServer::Json>(GlimmarkServer::Json{{"matchmaker_ticket", {{"ticket", "t-1"}}}});
    });
    server->Core().SetRealtimeHandler("matchmaker_remove", [seen](GlimmarkServer::RealtimeCall& call) {
        seen->push_back(call.body);
        // An empty object is answer enough for the removal to complete.
        return std::optional<GlimmarkServer::Json>(GlimmarkServer::Json::object());
    });
    Client& c = MakeClient();
    std::vector<Nk::MatchmakerMatched> matched;
    Platform::ScopedConnection sub =
        c.MatchmakerMatched.Subscribe([&](const Nk::MatchmakerMatched& m) { matched.push_back(m); });
    auto connect = c.EnsureSocketConnectedAsync(api, session);
    ASSERT_TRUE(Await(connect) && connect.Result());
    Nk::MatchmakerAdd add;
    // Minimum and maximum are left unset; the 2 and 2 expected on the wire are the defaults.
    add.query = "+properties.mode:online_match3";
    add.stringProperties = {{"mode", "online_match3"}};
    add.numericProperties = {{"skill", 3}};
    auto ticket = c.Socket()->AddMatchmakerAsync(add);
    ASSERT_TRUE(Await(ticket));
    EXPECT_EQ(ticket.Result().ticket, "t-1");
    auto removed = c.Socket()->RemoveMatchmakerAsync("t-1");
    ASSERT_TRUE(Await(removed));
    EXPECT_TRUE(removed.IsCompletedSuccessfully());
    ASSERT_EQ(seen->size(), 2u);
    // Compared as parsed JSON, so member order does not matter, and 3 and 3.0 count as equal.
    EXPECT_EQ((*seen)[0],
              GlimmarkServer::Json::parse(R"({"min_count":2,"max_count":2,"query":"+properties.mode:online_match3",)"
                                          R"("string_properties":{"mode":"online_match3"},"numeric_properties":{"skill":3.0}})"));
    EXPECT_EQ((*seen)[1], GlimmarkServer::Json::parse(R"({"ticket":"t-1"})"));
    // Both notifications arrive unasked, not as replies to a request. The first names a match, the
    // second carries only a token.
    server->SendToSockets(
        R"({"matchmaker_matched":{"ticket":"t-1","match_id":"m-1.glimmark","users":[{"presence":{"user_id":"u1","session_id":"s1","username":"a"},"string_properties":{"mode":"online_match3"}}],"self":{"presence":{"user_id":"u1","session_id":"s1","username":"a"}}}})");
    server->SendToSockets(R"({"matchmaker_matched":{"ticket":"t-2","token":"tok","users":[]}})");
    ASSERT_TRUE(Pump([&] { return matched.size() == 2; }));
    EXPECT_EQ(matched[0].matchId, "m-1.glimmark");
    ASSERT_EQ(matched[0].users.size(), 1u);
    EXPECT_EQ(matched[0].users[0].stringProperties.at("mode"), "online_match3");
    EXPECT_EQ(matched[0].self.presence.userId, "u1");
    EXPECT_EQ(matched[1].token, "tok");
    // A missing match_id becomes an empty string, which is how a result with only a token is
    // recognised.
    EXPECT_TRUE(matched[1].matchId.empty());
    // The local server builds no relayed matches: a token is refused as a real server refuses a bad one.
    auto byToken = c.Socket()->JoinMatchByTokenAsync("tok");
    ASSERT_TRUE(Await(byToken));
    ASSERT_TRUE(byToken.IsFaulted());
    try {
        std::rethrow_exception(byToken.Exception());
    } catch (const Nk::SocketError& e) {
        // The kind tells a refusal sent by the server from a failure of the connection; code and
        // message are taken from its reply.
        EXPECT_EQ(e.Kind(), Nk::SocketErrorKind::Server);
        EXPECT_EQ(e.Code(), 3);
        EXPECT_EQ(e.Message(), "Invalid match token");
    }
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
