// Our client's chat, status and notification calls against the in-memory fake: history pages and
// their cursors, the server's refusals, notification batches, follows across sockets; the fake's
// chat test API; and replies and pushes of the wrong shape from a scripted transport.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "nakama_test_util.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using namespace NakamaTest;
using nlohmann::json;
using Quillmoor::Testing::FakeNakamaServer;

// Keeps warnings only, each as the format text plus its last argument, so a test can count what
// was logged.
class WarnLog final : public ILogger {
public:
    void DebugFormat(std::string_view, const std::vector<std::string>&) override {}
    void ErrorFormat(std::string_view, const std::vector<std::string>&) override {}
    void InfoFormat(std::string_view, const std::vector<std::string>&) override {}
    void WarnFormat(std::string_view f, const std::vector<std::string>& a) override {
        lines.push_back(std::string(f) + (a.empty() ? "" : " | " + a.back()));
    }
    std::vector<std::string> lines;
};

class ChatClientTest : public ::testing::Test {
protected:
    // Member order matters: the client is built from the fake and the clock, so both must be
    // declared before it, and they are destroyed after it.
    FakeNakamaServer fake;
    // Time moves only when a test calls `Advance`, so timeouts happen on demand. The client and
    // the sockets share this one clock.
    std::shared_ptr<ManualTimerClock> clock = std::make_shared<ManualTimerClock>();
    Client client{fake.MemoryOptions(), fake.HttpTransport(), clock};

    struct Player {
        Session session;
        std::unique_ptr<Socket> socket;
    };

    Session Login(const std::string& device) {
        auto login = client.AuthenticateDeviceAsync(device);
        Finish(login, false);
        return login.Result();
    }
    // Opens one more socket for a session; calling it twice for the same user gives that user two
    // connections. The check is an EXPECT because ASSERT macros cannot be used in a function that
    // returns a value.
    std::unique_ptr<Socket> Open(const Session& session, bool status = true) {
        auto socket = std::make_unique<Socket>(fake.MemoryOptions(), fake.WebSocketTransport(), clock);
        auto connect = socket->ConnectAsync(session, status);
        Finish(connect, false);
        EXPECT_TRUE(connect.IsCompletedSuccessfully());
        return socket;
    }
    // The login must come first, as the socket connects with the session it gives. The caller owns
    // the socket through the returned `Player` and must keep that alive for as long as the user
    // should stay online.
    Player Join(const std::string& device) {
        Player p{Login(device), nullptr};
        p.socket = Open(p.session);
        return p;
    }
    // For calls that are expected to succeed. Tests of a failure use `Finish` and `ErrorOf` on a
    // task they keep. It also works for `Task<void>`, since returning a void expression is
    // allowed.
    template <typename T>
    T Done(Task<T> task) {
        Finish(task, false);
        return task.Result();
    }
};

TEST_F(ChatClientTest, AChannelOf45MessagesReadsAsPagesOf30And15ThroughTheFirstPagesCursor) {
    Session a = Login("chat-device-0001");
    for (int i = 0; i < 45; ++i) {
        GlimmarkServer::ChannelMessage m;
        // The space in the room name is deliberate: it shows whether the id is encoded in the
        // request path further down.
        m.channelId = "2...big hall";
        m.senderId = a.UserId();
        m.username = a.Username();
        m.content = json{{"n", i}}.dump();
        // Each message is one second younger than the one before, so n = 44 is the newest and the
        // order is unambiguous.
        m.createTime = 1798000000 + i;
        fake.SeedMessage(m);
    }
    auto first = Done(client.ListChannelMessagesAsync(a, "2...big hall", 30, false));
    ASSERT_EQ(first.messages.size(), 30u);
    EXPECT_FALSE(first.nextCursor.empty());
    EXPECT_EQ(json::parse(first.messages.front().content)["n"], 44);  // newest first
    EXPECT_EQ(first.messages.front().roomName, "big hall");
    EXPECT_TRUE(first.messages.front().persistent);
    // The first page held n = 44 down to 15. Its cursor continues at 14 and runs to 0, which
    // leaves 15 messages and no further cursor.
    auto second = Done(client.ListChannelMessagesAsync(a, "2...big hall", 30, false, first.nextCursor));
    ASSERT_EQ(second.messages.size(), 15u);
    EXPECT_TRUE(second.nextCursor.empty());
    EXPECT_EQ(json::parse(second.messages.front().content)["n"], 14);
    EXPECT_EQ(json::parse(second.messages.back().content)["n"], 0);
    // The id went as one encoded segment, the cursor encoded in the query, the limit always given.
    auto sent = fake.Requests("http", "GET").back();
    EXPECT_EQ(sent.path, "/v2/channel/2...big%20hall");
    EXPECT_NE(sent.query.find("cursor=" + PercentEncode(first.nextCursor)), std::string::npos);
    EXPECT_NE(sent.query.find("limit=30"), std::string::npos);
    EXPECT_NE(sent.query.find("forward=false"), std::string::npos);

    // A made-up cursor with characters that need encoding. The server's refusal must reach the
    // caller as an `ApiError` with its status and message intact.
    auto garbage = client.ListChannelMessagesAsync(a, "2...big hall", 30, false, "not+a/cursor=");
    Finish(garbage, false);
    auto e = ErrorOf<ApiError>(garbage);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Status(), 400);
    EXPECT_EQ(e->Message(), "Cursor is invalid or expired.");
}

TEST_F(ChatClientTest, MessagesAcksAndTheServersRefusalsOverTheSocket) {
    Player a = Join("chat-device-0001"), b = Join("chat-device-0002");
    std::vector<std::string> seenByA;
    std::vector<ChannelPresenceEvent> presenceA;
    // The listeners are in place before the joins, so no event is missed, and the returned handles
    // are kept for the whole test.
    auto onMessage = a.socket->OnChannelMessage([&](const ChannelMessage& m) { seenByA.push_back(m.content); });
    auto onPresence = a.socket->OnChannelPresence([&](const ChannelPresenceEvent& e) { presenceA.push_back(e); });
    Channel room = Done(a.socket->JoinChatAsync("r", ChannelType::Room, true));
    EXPECT_EQ(room.id, "2...r");
    EXPECT_EQ(room.roomName, "r");
    // The list leaves out the joining user: A, first in the room, sees nobody, and B sees A alone.
    EXPECT_TRUE(room.presences.empty());
    EXPECT_EQ(room.self.userId, a.session.UserId());
    EXPECT_TRUE(room.self.persistence);
    Channel joinedB = Done(b.socket->JoinChatAsync("r", ChannelType::Room, true));
    ASSERT_EQ(joinedB.presences.size(), 1u);
    EXPECT_EQ(joinedB.presences[0].userId, a.session.UserId());
    DrainAll();
    ASSERT_FALSE(presenceA.empty());
    // Looks at the last event, as earlier ones are not pinned down by this test. B's join must be
    // the most recent.
    EXPECT_EQ(presenceA.back().joins.at(0).userId, b.session.UserId());

    // Non-ASCII text must come back byte for byte in the push.
    auto send = a.socket->WriteChatMessageAsync(room.id, R"({"text":"سلام"})");
    Finish(send, false);
    ASSERT_EQ(seenByA, std::vector<std::string>{R"({"text":"سلام"})"});  // the push came before the ack
    ChannelMessageAck ack = send.Result();
    EXPECT_EQ(ack.channelId, room.id);
    EXPECT_FALSE(ack.messageId.empty());
    EXPECT_EQ(ack.code, 0);
    EXPECT_TRUE(ack.persistent);

    // Each case holds a call that has already started, so all four requests are pending together
    // before the first is finished. Each refusal must find its way back to its own call.
    struct Case {
        const char* what;
        Task<ChannelMessageAck> task;
        const char* message;
    };
    std::vector<Case> refusals;
    // B is in the room and uses a real message id, but the message is A's. The server answers as
    // if it did not exist.
    refusals.push_back({"B edits A's message", b.socket->UpdateChatMessageAsync(room.id, ack.messageId, "{}"),
                        "Could not find message to update in channel history"});
    refusals.push_back({"B removes A's message", b.socket->RemoveChatMessageAsync(room.id, ack.messageId),
                        "Could not find message to remove in channel history"});
    refusals.push_back({"content is no object", a.socket->WriteChatMessageAsync(room.id, "[1,2]"),
                        "Message content must be a valid JSON object"});
    refusals.push_back({"not joined", a.socket->WriteChatMessageAsync("2...elsewhere", "{}"),
                        "Must join channel before sending messages"});
    for (auto& c : refusals) {
        Finish(c.task, false);
        auto e = ErrorOf<SocketError>(c.task);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->Kind(), SocketErrorKind::Server) << c.what;
        // The code is the same for all four refusals, so only the message tells them apart.
        EXPECT_EQ(e->Code(), 3) << c.what;
        EXPECT_EQ(e->Message(), c.message) << c.what;
    }
    // A's own edit still works, which shows that B's refused edit and removal left the message in
    // place. The acks carry code 0 for a write, 1 for an edit and 2 for a removal.
    ChannelMessageAck edited = Done(a.socket->UpdateChatMessageAsync(room.id, ack.messageId, R"({"text":"new"})"));
    EXPECT_EQ(edited.code, 1);
    ChannelMessageAck removed = Done(a.socket->RemoveChatMessageAsync(room.id, ack.messageId));
    EXPECT_EQ(removed.code, 2);
    auto dm = Done(a.socket->JoinChatAsync(b.session.UserId(), ChannelType::DirectMessage, true));
    const auto& [low, high] = std::minmax(a.session.UserId(), b.session.UserId());
    // The smaller user id comes first, whoever opens the conversation, so both sides reach the
    // same channel. For ids `a1` and `b2` the channel would be `4.a1.b2.`.
    EXPECT_EQ(dm.id, "4." + low + "." + high + ".");
    EXPECT_EQ(dm.userIdOne, low);
    EXPECT_EQ(dm.userIdTwo, high);
    auto unknown = a.socket->JoinChatAsync("0a000000-0000-4000-8000-00000000000a", ChannelType::DirectMessage);
    Finish(unknown, false);
    EXPECT_EQ(ErrorOf<SocketError>(unknown)->Message(), "User ID not found: Invalid channel target");
    // Leaving a channel ends the membership only; the connection stays up.
    Done(a.socket->LeaveChatAsync(room.id));
    EXPECT_TRUE(a.socket->IsConnected());
}

TEST_F(ChatClientTest, ABatchOfThreeNotificationsGivesThreeCallbacksInOrderOnTheMainThread) {
    Player a = Join("chat-device-0001");
    // Needs no lock: the callbacks run while the main thread drains, and the thread ids recorded
    // here prove it.
    std::vector<std::pair<std::string, std::thread::id>> seen;
    auto listen = a.socket->OnNotification(
        [&](const Notification& n) { seen.emplace_back(n.subject, std::this_thread::get_id()); });
    // Sends from another thread, so a callback run directly by the sender would record the wrong
    // thread id.
    std::thread sender([&] {
        std::vector<GlimmarkServer::Notification> batch(3);
        for (int i = 0; i < 3; ++i) {
            batch[i].userId = a.session.UserId();
            batch[i].subject = "n" + std::to_string(i);
            batch[i].code = 100 + i;
            // Only the middle one is stored, so the list below must hold exactly `n1` with code
            // 101. The other two exist as pushes alone.
            batch[i].persistent = i == 1;
        }
        fake.Core().SendNotifications(batch);
    });
    // The sender is joined before draining, so the whole batch has been handed over by the time
    // the callbacks run.
    sender.join();
    DrainAll();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].first, "n" + std::to_string(i));
        EXPECT_EQ(seen[i].second, std::this_thread::get_id());
    }
    // The stored one is listed, by the cursor newer ones only, and deleted for good.
    auto list = Done(client.ListNotificationsAsync(a.session, 10));
    ASSERT_EQ(list.notifications.size(), 1u);
    EXPECT_EQ(list.notifications[0].subject, "n1");
    EXPECT_EQ(list.notifications[0].code, 101);
    EXPECT_TRUE(list.notifications[0].persistent);
    EXPECT_FALSE(list.cacheableCursor.empty());
    auto newer = Done(client.ListNotificationsAsync(a.session, 10, list.cacheableCursor));
    EXPECT_TRUE(newer.notifications.empty());
    auto del = client.DeleteNotificationsAsync(a.session, {list.notifications[0].id});
    Finish(del, false);
    EXPECT_TRUE(del.IsCompletedSuccessfully());
    // Listed without the cursor this time. With it the list was empty even before the delete, and
    // would prove nothing.
    EXPECT_TRUE(Done(client.ListNotificationsAsync(a.session, 10)).notifications.empty());
}

TEST_F(ChatClientTest, AFollowOfAUserWithTwoSocketsListsTwoPresences) {
    Player a = Join("chat-device-0001");
    Player b = Join("chat-device-0002");
    // A second socket for the same user. Presences are counted per socket, so the follow returns
    // two entries that differ in their session id.
    auto second = Open(b.session);
    Status status = Done(a.socket->FollowUsersAsync({b.session.UserId()}));
    ASSERT_EQ(status.presences.size(), 2u);
    EXPECT_NE(status.presences[0].sessionId, status.presences[1].sessionId);
    for (const auto& p : status.presences) {
        EXPECT_EQ(p.userId, b.session.UserId());
        EXPECT_EQ(p.status, "");
    }
    std::vector<StatusPresenceEvent> events;
    // Subscribed after the follow, so the list holds later changes only.
    auto listen = a.socket->OnStatusPresence([&](const StatusPresenceEvent& e) { events.push_back(e); });
    Done(second->UpdateStatusAsync("busy"));
    DrainAll();
    // A status change is one event with both sides: the new status under joins, the old one under
    // leaves. B's other socket did not change and must not appear as a second event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].joins.at(0).status, "busy");
    EXPECT_EQ(events[0].leaves.at(0).status, "");
    // Followed by user name; nobody online reads as no presences.
    Status byName = Done(b.socket->FollowUsersAsync({}, {a.session.Username()}));
    ASSERT_EQ(byName.presences.size(), 1u);
    Done(a.socket->UnfollowUsersAsync({b.session.UserId()}));
    // This user logs in but never opens a socket, so the follow succeeds with no presences.
    Session c = Login("chat-device-0003");
    EXPECT_TRUE(Done(a.socket->FollowUsersAsync({c.UserId()})).presences.empty());
    // An unknown name is left out of the result and does not fail the call.
    auto users = Done(client.GetUsersByUsernameAsync(a.session, {b.session.Username(), "nobody-here"}));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].id, b.session.UserId());
}

// ---- the fake's chat test API ----

TEST_F(ChatClientTest, TheFakeHoldsJoinsDropsRepliesRefusesAndClosesSockets) {
    Player a = Join("chat-device-0001");
    // While joins are held, the request has reached the fake but is not carried out: the task
    // stays pending, one join is in flight and no presence exists yet.
    fake.HoldChannelJoins(true);
    auto join = a.socket->JoinChatAsync("held", ChannelType::Room);
    DrainAll();
    EXPECT_FALSE(join.IsCompleted());
    EXPECT_EQ(fake.ChannelJoinsInFlight(), 1u);
    EXPECT_TRUE(fake.PresencesOf(a.session.UserId()).empty());
    // Letting go completes the join that was waiting, so the caller needs no second attempt. The
    // task is moved into `Done`, which takes it by value.
    fake.HoldChannelJoins(false);
    EXPECT_EQ(Done(std::move(join)).id, "2...held");
    ASSERT_EQ(fake.PresencesOf(a.session.UserId()).size(), 1u);
    EXPECT_EQ(fake.PresencesOf(a.session.UserId())[0].channelId, "2...held");

    // The function runs, its reply is lost: the call times out, the next one sees the first's effect.
    std::atomic<int> calls{0};
    fake.SetRpc("count", [&](const GlimmarkServer::RpcContext&, const std::string&) { return std::to_string(++calls); });
    // Loses one reply only: the next call gets its answer without a reset, and the HTTP part has
    // to ask for the drop again.
    fake.DropRpcReplies("count");
    auto lost = a.socket->RpcAsync("count", "");
    // Lets the request go out before the clock moves. Eleven seconds then take the call past its
    // time limit without any real waiting.
    DrainAll();
    clock->Advance(std::chrono::seconds(11));
    DrainAll();
    EXPECT_TRUE(ErrorOf<TimeoutError>(lost));
    EXPECT_EQ(Done(a.socket->RpcAsync("count", "")).payload, "2");
    fake.DropRpcReplies("count");
    auto lostRest = client.RpcAsync(a.session, "count", "");
    Finish(lostRest, false);
    // Over HTTP the lost reply shows up as a transport error, without moving the clock.
    EXPECT_TRUE(ErrorOf<TransportError>(lostRest));
    EXPECT_EQ(Done(client.RpcAsync(a.session, "count", "")).payload, "4");

    std::vector<std::string> closed;
    auto onClosed = a.socket->Closed().Subscribe([&](std::string r) { closed.push_back(r); });
    fake.CloseSocketsOf(a.session.UserId(), 4000);
    DrainAll();
    ASSERT_EQ(closed.size(), 1u);
    // The close code must be part of the reason given to the subscriber.
    EXPECT_NE(closed[0].find("4000"), std::string::npos);
    // Closing the sockets also takes the user out of the channels, without a leave call.
    EXPECT_TRUE(fake.PresencesOf(a.session.UserId()).empty());
    fake.RefuseSocketsFor(std::chrono::hours(1));
    // Built by hand because `Open` expects the connect to succeed.
    Socket refused(fake.MemoryOptions(), fake.WebSocketTransport(), clock);
    auto connect = refused.ConnectAsync(a.session);
    Finish(connect, false);
    EXPECT_TRUE(ErrorOf<SocketError>(connect));
    // A duration of zero lifts the refusal at once. The check is inside `Open`, and the socket it
    // returns is dropped straight away.
    fake.RefuseSocketsFor(std::chrono::milliseconds(0));
    Open(a.session);
}

// ---- replies and pushes of the wrong shape ----

TEST(ChatClientBadInput, RepliesOfTheWrongShapeReadAsDefaultsOrFailThatCallAlone) {
    auto transport = std::make_shared<ScriptedTransport>();
    // The connect completes by itself; the replies after it are given by hand.
    transport->openOnConnect = true;
    auto clock = std::make_shared<ManualTimerClock>();
    auto log = std::make_shared<WarnLog>();
    Socket socket(ClientOptions{}, transport, clock, log);
    auto connect = socket.ConnectAsync(*Session::Restore(MakeToken({{"uid", "u"}, {"exp", 4102444800}}), ""));
    Finish(connect, false);
    ASSERT_TRUE(connect.IsCompletedSuccessfully());

    // Empty, null, extra and string-typed integer members read as their defaults.
    auto join = socket.JoinChatAsync("r", ChannelType::Room);
    // `Answer` is given just the reply's member, without the outer braces. `SayRaw`, used for the
    // pushes below, takes a whole frame.
    transport->Answer(R"("channel":{"id":"2...r","presences":null,"self":{"user_id":"u","persistence":null},"extra":[1]})");
    Finish(join, false);
    ASSERT_TRUE(join.IsCompletedSuccessfully());
    EXPECT_TRUE(join.Result().presences.empty());
    EXPECT_FALSE(join.Result().self.persistence);
    // The room name is read from the reply and not worked out from the id `2...r`, so it stays
    // empty when the server leaves it out.
    EXPECT_EQ(join.Result().roomName, "");
    auto ack = socket.WriteChatMessageAsync("2...r", "{}");
    transport->Answer(R"("channel_message_ack":{"code":"1"})");
    Finish(ack, false);
    ASSERT_TRUE(ack.IsCompletedSuccessfully());
    // An integer sent as text is accepted: `"1"` reads as 1. Text that is no number fails, as the
    // push with code `"x"` shows.
    EXPECT_EQ(ack.Result().code, 1);
    EXPECT_FALSE(ack.Result().persistent);

    struct Case {
        const char* what;
        // Stored as a function so that each call starts only on its turn, right before its
        // scripted answer.
        std::function<Task<void>()> call;
        std::string answer;
    };
    // Gives calls with different result types one common type for the table. The task is passed by
    // value, so the coroutine owns it while waiting, and an error thrown by the inner call passes
    // through to the outer task.
    auto asVoid = [](auto task) -> Task<void> { co_await task; };
    const std::vector<Case> failing = {
        {"presences not a list", [&] { return asVoid(socket.JoinChatAsync("r", ChannelType::Room)); },
         R"("channel":{"presences":"x"})"},
        {"a flag as text", [&] { return asVoid(socket.JoinChatAsync("r", ChannelType::Room)); },
         R"("channel":{"self":{"persistence":"yes"}})"},
        {"another reply", [&] { return asVoid(socket.JoinChatAsync("r", ChannelType::Room)); }, R"("rpc":{})"},
        {"a code as an object", [&] { return asVoid(socket.RemoveChatMessageAsync("2...r", "m")); },
         R"("channel_message_ack":{"code":{}})"},
        {"the ack not an object", [&] { return asVoid(socket.WriteChatMessageAsync("2...r", "{}")); },
         R"("channel_message_ack":[])"},
        {"a follow with presences of numbers", [&] { return asVoid(socket.FollowUsersAsync({"x"})); },
         R"("status":{"presences":[1]})"},
    };
    // All cases use the same socket, one after another. A reply that cannot be read must fail its
    // own call and leave the connection usable for the next.
    for (const auto& c : failing) {
        auto task = c.call();
        DrainAll();
        transport->Answer(c.answer);
        Finish(task, false);
        EXPECT_TRUE(ErrorOf<ReplyError>(task)) << c.what;
    }
    // An error without its code: the server left out a code of 0.
    auto refused = socket.WriteChatMessageAsync("2...r", "{}");
    transport->Answer(R"("error":{"message":"Must join channel before sending messages"})");
    Finish(refused, false);
    auto e = ErrorOf<SocketError>(refused);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Code(), 0);
    EXPECT_EQ(e->Message(), "Must join channel before sending messages");

    // Pushes that do not read are logged and dropped; the rest still arrive, the socket stays up.
    std::vector<std::string> messages, notes;
    int presences = 0;
    auto m = socket.OnChannelMessage([&](const ChannelMessage& x) { messages.push_back(x.messageId); });
    auto n = socket.OnNotification([&](const Notification& x) { notes.push_back(x.id); });
    auto p = socket.OnStatusPresence([&](const StatusPresenceEvent&) { ++presences; });
    // Counts from here, so warnings logged by the earlier part do not matter.
    const std::size_t logged = log->lines.size();
    transport->SayRaw(R"({"channel_message":{"message_id":"bad","code":"x"}})");
    transport->SayRaw(R"({"channel_message":"text"})");
    // One unreadable notification costs the whole batch: id 1 is fine by itself but is not
    // delivered either, which is why only 3 arrives.
    transport->SayRaw(R"({"notifications":{"notifications":[{"id":"1"},{"id":"2","persistent":3}]}})");
    transport->SayRaw(R"({"status_presence_event":{"joins":{}}})");
    transport->SayRaw(R"({"channel_message":{"message_id":"good","unknown":null,"persistent":null}})");
    transport->SayRaw(R"({"notifications":{"notifications":[{"id":"3","code":"-1","content":null}]}})");
    // A batch without a list reads as empty: no callback and no warning.
    transport->SayRaw(R"({"notifications":{}})");
    DrainAll();
    EXPECT_EQ(messages, std::vector<std::string>{"good"});
    EXPECT_EQ(notes, std::vector<std::string>{"3"});
    EXPECT_EQ(presences, 0);
    // One warning for each unreadable push: the code `x`, the message given as text, the batch
    // with a bad flag, and the joins that are no list.
    EXPECT_EQ(log->lines.size(), logged + 4);
    EXPECT_TRUE(socket.IsConnected());
}

TEST(ChatClientBadInput, ListsOfTheWrongShapeReadAsDefaultsOrFailThatCall) {
    FakeNakamaServer fake;
    auto clock = std::make_shared<ManualTimerClock>();
    Client client(fake.MemoryOptions(), fake.HttpTransport(), clock);
    auto login = client.AuthenticateDeviceAsync("chat-device-0009");
    Finish(login, false);
    const Session s = login.Result();
    // The fixed body replaces the fake's own answer for this path. The status stays 200, so
    // whatever goes wrong below comes from reading the body.
    fake.SetRoute("GET", "/v2/channel/2...r", 200,
                  R"({"messages":[{"channel_id":"2...r","code":null,"persistent":null,"create_time":7,"x":{}}],"next_cursor":null})");
    auto page = client.ListChannelMessagesAsync(s, "2...r", 10, true);
    Finish(page, false);
    ASSERT_TRUE(page.IsCompletedSuccessfully());
    ASSERT_EQ(page.Result().messages.size(), 1u);
    EXPECT_EQ(page.Result().messages[0].code, 0);
    // The time was sent as the number 7 and is handed on as the text `7`.
    EXPECT_EQ(page.Result().messages[0].createTime, "7");  // text kept as text
    EXPECT_EQ(page.Result().nextCursor, "");
    fake.SetRoute("GET", "/v2/notification", 200, R"({"notifications":[{"id":"n","code":"5"}]})");
    auto list = client.ListNotificationsAsync(s, 10);
    Finish(list, false);
    ASSERT_TRUE(list.IsCompletedSuccessfully());
    EXPECT_EQ(list.Result().notifications.at(0).code, 5);
    // Unlike the group lists, one unreadable message fails the whole page. The other bodies have a
    // list of the wrong type, an array at the top level, and text that is no JSON; all must end as
    // the same kind of error.
    for (const char* body : {R"({"messages":{}})", R"({"messages":[{"code":"one"}]})", "[]", "not json"}) {
        fake.SetRoute("GET", "/v2/channel/2...r", 200, body);
        auto bad = client.ListChannelMessagesAsync(s, "2...r", 10, true);
        Finish(bad, false);
        EXPECT_TRUE(ErrorOf<ReplyError>(bad)) << body;
    }
}

}  // namespace
