// The chat host and its realtime bridge on a hub over the in-memory local server: initializing
// once, failing and re-opening, the rejoin passes (bounded, rerun after a mid-pass connect), the
// mapping of pushed messages and notifications, the offline page, and the small members.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_application_service.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatApplicationService;
using Application::ChatServiceHost;
using Infrastructure::ChatChannelKind;
using Infrastructure::ChatConnectionState;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;
using Home = HomeDesign::Ui_Menus::IChatApplicationService;

const std::string kPeer = "0b000000-0000-4000-8000-00000000000b";

class HostTest : public HubFixture {
protected:
    // Moved past the friends cache's 8 s where a test wants every request recount to fetch.
    std::chrono::seconds skew{0};
    std::shared_ptr<ChatServiceHost> host =
        std::make_shared<ChatServiceHost>([this] { return std::chrono::system_clock::now() + skew; });
    std::vector<ChatConnectionState> states;
    int badges = 0;
    Platform::ConnectionBag watch;

    void SetUp() override {
        HubFixture::SetUp();
        server.Core().SeedAccount("host-peer-device", kPeer, "peer");
        // The store's changes, before the wiring too.
        watch += host->Store().ConnectionStateChanged.Subscribe([this] { states.push_back(host->ConnectionState()); });
        watch += host->Home::HubBadgeChanged.Subscribe([this] { ++badges; });
    }
    void TearDown() override {
        watch.DisconnectAll();
        host->Dispose();
        host.reset();
        HubFixture::TearDown();
    }
    NakamaController& Login() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(connect));
        return h;
    }
    void Initialize() {
        Login();
        auto init = host->EnsureInitializedAsync();
        ASSERT_TRUE(Finish(init));
        ASSERT_TRUE(init.IsCompletedSuccessfully());
        ASSERT_TRUE(host->IsInitialized());
        Drain();
    }
    // The hub raises its socket events at its own queue's drain.
    void Pump(std::chrono::milliseconds total) {
        for (auto t = 0ms; t < total; t += 50ms) {
            Advance(50ms, 50ms);
            if (hub) hub->DrainMainThreadActions();
        }
    }
    // The server drops the socket; the hub raises the loss at its next drain.
    void DropSocket() {
        server.DropSockets();
        Advance(50ms, 50ms);
        hub->DrainMainThreadActions();
    }
    // The hub opens a new socket on its own after a loss; this waits for it.
    void Reconnect() {
        for (int i = 0; i < 100 && !hub->IsSocketConnected(); ++i) Pump(50ms);
        if (!hub->IsSocketConnected()) {
            auto again = hub->ConnectSocketAsync();
            ASSERT_TRUE(Finish(again));
        }
        hub->DrainMainThreadActions();
    }
    std::string Me() const { return hub->Session()->UserId(); }
    std::vector<Json> Sent(const std::string& name) const {
        std::vector<Json> out;
        for (auto& r : server.Requests("ws", name)) out.push_back(Json::parse(r.body)[name]);
        return out;
    }
    void Push(const Json& envelope) {
        server.SendToSockets(envelope.dump());
        Advance(200ms, 50ms);
    }
    static Json MessagePush(std::string id, int code, std::string content, std::string sender = kPeer) {
        return {{"channel_message",
                 {{"channel_id", "2...dm"}, {"message_id", id}, {"code", code}, {"sender_id", sender},
                  {"username", "peer"}, {"content", content}, {"create_time", "2026-01-02T03:04:05Z"},
                  {"persistent", true}}}};
    }
    static Json NotificationJson(std::string id, int code, std::string content = "{}", std::string sender = kPeer,
                                 std::string time = "2026-01-02T03:04:05Z") {
        return {{"id", id},     {"subject", "s"},          {"content", content}, {"code", code},
                {"sender_id", sender}, {"create_time", time}, {"persistent", true}};
    }
};

TEST_F(HostTest, TwoOperationsBeforeInitializationSetUpWireAndWarmOnce) {
    auto& h = Login();
    const auto before = h.OnSocketConnected.Count();
    auto first = host->LoadGroupsAsync();
    auto second = host->LoadFriendsAsync();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(second));
    Advance(500ms);
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(h.OnSocketConnected.Count(), before + 2);  // the bridge's and the status service's, once each
    EXPECT_EQ(badges, 1);                                 // the warm-up's one raise
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Connecting, ChatConnectionState::Connected}));
    EXPECT_TRUE(host->IsAvailable());
}

TEST_F(HostTest, AFailedFirstSetUpWiresNothingAndTheNextOperationTriesAgain) {
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    Login();
    auto op = host->LoadGroupsAsync();
    ASSERT_TRUE(Finish(op));
    EXPECT_TRUE(op.IsCompletedSuccessfully());
    EXPECT_FALSE(host->IsInitialized());
    EXPECT_FALSE(host->Bridge().IsSubscribed());
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Connecting, ChatConnectionState::Disconnected}));
    host->SetChatForeground(true);
    Advance(1s);
    EXPECT_FALSE(host->IsInitialized());

    server.Core().RefuseUpgradesFor(0ms);
    auto again = host->LoadGroupsAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_TRUE(host->IsInitialized());
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Connected);
}

TEST_F(HostTest, AClosedSocketOfAnInitializedHostIsReopenedWithoutAWarmUp) {
    Initialize();
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    DropSocket();
    Pump(500ms);
    ASSERT_FALSE(host->Gateway().IsSocketReady());
    server.Core().RefuseUpgradesFor(0ms);
    states.clear();
    badges = 0;
    // The reconnection run that the loss started already shows Reconnecting.
    ASSERT_EQ(host->ConnectionState(), ChatConnectionState::Reconnecting);
    auto op = host->LoadGroupsAsync();
    ASSERT_TRUE(Finish(op));
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Connected}));
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Connected);
    EXPECT_EQ(badges, 0);
}

TEST_F(HostTest, AFailureInsideInitializationReleasesTheGateAndReachesTheCaller) {
    Login();
    auto boom = host->Store().ConnectionStateChanged.Subscribe([] { throw std::runtime_error("listener broke"); });
    auto op = host->LoadGroupsAsync();
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op.IsFaulted());
    EXPECT_TRUE(op.Exception());
    EXPECT_FALSE(host->IsInitialized());
    boom.Disconnect();
    auto again = host->LoadGroupsAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_TRUE(host->IsInitialized());
}

TEST_F(HostTest, TheBridgeSubscribesOnceAndAgainAfterDispose) {
    auto& h = Login();
    const auto before = h.OnSocketConnected.Count();
    host->Bridge().EnsureSubscribed();
    host->Bridge().EnsureSubscribed();
    EXPECT_EQ(h.OnSocketConnected.Count(), before + 1);
    host->Bridge().Dispose();
    EXPECT_FALSE(host->Bridge().IsSubscribed());
    host->Bridge().EnsureSubscribed();
    EXPECT_TRUE(host->Bridge().IsSubscribed());
    EXPECT_EQ(h.OnSocketConnected.Count(), before + 1);
}

// 12 channels, a reconnect: at most 5 joins wait at once, every channel is joined with its type,
// persistence on and hidden off, the refused group joins do not stop the pass, one SocketReconnected.
TEST_F(HostTest, ARejoinPassIsBoundedAndAnnouncedOnce) {
    Initialize();
    int reconnected = 0;
    auto c = host->Bridge().SocketReconnected.Subscribe([&] { ++reconnected; });
    for (int i = 0; i < 10; ++i) {
        const std::string peer = "0d00000" + std::to_string(i) + "-0000-4000-8000-00000000000d";
        server.Core().SeedAccount("rejoin-device-" + std::to_string(i), peer, "p" + std::to_string(i));
        host->Channels().Register("4." + peer, peer, ChatChannelKind::Direct);
    }
    host->Channels().Register("3.g1", "9a000000-0000-4000-8000-00000000000a", ChatChannelKind::Group);
    host->Channels().Register("3.g2", "9b000000-0000-4000-8000-00000000000b", ChatChannelKind::Group);
    Pump(500ms);
    reconnected = 0;
    server.HoldChannelJoins(true);
    server.ClearRequests();
    DropSocket();
    Reconnect();
    std::size_t most = 0;
    for (int i = 0; i < 20; ++i) {
        Pump(50ms);
        most = std::max(most, server.ChannelJoinsInFlight());
    }
    EXPECT_EQ(most, 5u);
    EXPECT_EQ(reconnected, 0);
    // Let the held joins through one batch at a time, watching the bound.
    for (int i = 0; i < 40 && reconnected == 0; ++i) {
        server.HoldChannelJoins(false);
        server.HoldChannelJoins(true);
        Pump(50ms);
        most = std::max(most, server.ChannelJoinsInFlight());
    }
    server.HoldChannelJoins(false);
    Pump(200ms);
    EXPECT_LE(most, 5u);
    EXPECT_EQ(reconnected, 1);
    const auto joins = Sent("channel_join");
    ASSERT_EQ(joins.size(), 12u);
    int groups = 0;
    for (auto& j : joins) {
        EXPECT_EQ(j.value("persistence", false), true);
        EXPECT_EQ(j.value("hidden", true), false);
        const int type = j.value("type", 0);
        EXPECT_TRUE(type == 2 || type == 3);
        if (type == 3) {
            ++groups;
            EXPECT_EQ(j.value("target", "").substr(0, 1), "9");
        }
    }
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(server.PresencesOf(Me()).size(), 10u);  // the direct ones; the server refuses group joins
    EXPECT_EQ(host->Channels().GetJoinedSnapshot().size(), 12u);
}

TEST_F(HostTest, AnEmptyRegistryAnnouncesTheReconnectWithoutAJoin) {
    Initialize();
    int reconnected = 0;
    std::vector<std::string> reasons;
    auto c1 = host->Bridge().SocketReconnected.Subscribe([&] { ++reconnected; });
    auto c2 = host->Bridge().SocketDisconnected.Subscribe([&](const std::string& r) { reasons.push_back(r); });
    Pump(500ms);
    reconnected = 0;
    server.ClearRequests();
    DropSocket();
    EXPECT_EQ(reasons.size(), 1u);
    Reconnect();
    Pump(200ms);
    EXPECT_EQ(reconnected, 1);
    EXPECT_TRUE(Sent("channel_join").empty());
}

TEST_F(HostTest, ADisconnectLeavesTheRegistryAsItWas) {
    Initialize();
    host->Channels().Register("4.x", kPeer, ChatChannelKind::Direct);
    std::vector<std::string> reasons;
    auto c = host->Bridge().SocketDisconnected.Subscribe([&](const std::string& r) { reasons.push_back(r); });
    std::string hubReason;
    auto d = hub->OnSocketDisconnected.Subscribe([&](std::string r) { hubReason = r; });
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    DropSocket();
    Pump(500ms);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], hubReason);
    EXPECT_EQ(host->Channels().GetJoinedSnapshot().size(), 1u);
    // Disconnected at the loss, then the reconnection run's first attempt.
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Connecting, ChatConnectionState::Connected,
                                                        ChatConnectionState::Disconnected, ChatConnectionState::Reconnecting}));
}

// The mend: a connect that arrives while a pass runs makes it run again on the new socket.
TEST_F(HostTest, ASocketReplacedMidPassGetsEveryChannel) {
    Initialize();
    for (int i = 0; i < 3; ++i) {
        const std::string peer = "0e00000" + std::to_string(i) + "-0000-4000-8000-00000000000e";
        server.Core().SeedAccount("mid-device-" + std::to_string(i), peer, "m" + std::to_string(i));
        host->Channels().Register("4." + peer, peer, ChatChannelKind::Direct);
    }
    int reconnected = 0;
    auto c = host->Bridge().SocketReconnected.Subscribe([&] { ++reconnected; });
    Pump(500ms);
    reconnected = 0;
    server.HoldChannelJoins(true);
    DropSocket();
    Reconnect();
    Pump(200ms);
    ASSERT_EQ(server.ChannelJoinsInFlight(), 3u);
    // The socket is replaced while the pass waits on its joins.
    DropSocket();
    Reconnect();
    server.HoldChannelJoins(false);
    Pump(1s);
    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(server.PresencesOf(Me()).size(), 3u);
}

// Pushed messages: the flags of the content and the code of the push; deleted wins.
TEST_F(HostTest, PushedMessagesAreRaisedAsTheirFlagsAndCodesSay) {
    Initialize();
    std::vector<std::string> seen;
    std::vector<std::shared_ptr<Domain::ChatMessageModel>> models;
    auto r = host->MessageReceived.Subscribe([&](auto& m) { seen.push_back("received " + m->MessageId + " " + m->Text); models.push_back(m); });
    auto u = host->MessageUpdated.Subscribe([&](auto& m) { seen.push_back("updated " + m->MessageId + " " + m->Text); });
    auto d = host->MessageRemoved.Subscribe(
        [&](const std::string& ch, const std::string& id) { seen.push_back("removed " + id + " " + ch); });
    Push(MessagePush("m1", 0, R"({"v":1,"text":"x","edited":true,"deleted":true})"));
    Push(MessagePush("m2", 0, "سلام plain"));
    Push(MessagePush("m3", 2, "{}"));
    Push(MessagePush("m4", 1, R"({"v":1,"text":"new"})"));
    Push(MessagePush("m5", 6, "{}"));
    Push(MessagePush("", 0, R"({"v":1,"text":"no id"})"));
    EXPECT_EQ(seen, (std::vector<std::string>{"removed m1 2...dm", "received m2 سلام plain", "removed m3 2...dm",
                                              "updated m4 new", "received m5 "}));
    ASSERT_EQ(models.size(), 2u);
    EXPECT_FALSE(Infrastructure::ChatMessageMapper::ShouldDisplay(models[1].get()));
}

TEST_F(HostTest, AFailedNameLookUpStillRaisesTheMessageAndAThrowingListenerStopsNothing) {
    Initialize();
    server.SetRoute("GET", "/v2/user", 500, R"({"code":13,"message":"down"})");
    int received = 0;
    auto bad = host->Bridge().MessageReceived.Subscribe([](auto&) { throw std::runtime_error("listener broke"); });
    auto r = host->MessageReceived.Subscribe([&](auto& m) {
        ++received;
        EXPECT_EQ(m->Text, "hi");
    });
    Push(MessagePush("m1", 0, R"({"v":1,"text":"hi"})", "0f000000-0000-4000-8000-00000000000f"));
    bad.Disconnect();
    Push(MessagePush("m2", 0, R"({"v":1,"text":"hi"})", "0f000000-0000-4000-8000-00000000000f"));
    EXPECT_GE(received, 1);
    EXPECT_TRUE(host->Bridge().IsSubscribed());
    EXPECT_GE(LinesContaining("listener broke"), 1);
}

TEST_F(HostTest, NotificationsAreHandledInOrderOncePerIdWithTheirCodes) {
    Initialize();
    std::vector<std::string> ids;
    std::vector<std::tuple<std::string, std::string, std::int64_t>> reads;
    auto n = host->NotificationReceived.Subscribe([&](auto& record) { ids.push_back(record->Id); });
    auto p = host->PeerReadStateChanged.Subscribe(
        [&](const std::string& peer, const std::string& m, std::int64_t t) { reads.emplace_back(peer, m, t); });
    Push({{"notifications",
           {{"notifications",
             {NotificationJson("n1", 101), NotificationJson("n2", 102), NotificationJson("n3", 7)}}}}});
    EXPECT_EQ(ids, (std::vector<std::string>{"n1", "n2", "n3"}));
    const auto asks = host->Friends().Calls();
    skew = 9s;
    Push({{"notifications", {{"notifications", {NotificationJson("f1", 103), NotificationJson("f1", 103)}}}}});
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(host->Friends().Calls(), asks + 2);
    Push({{"notifications",
           {{"notifications",
             {NotificationJson("r1", 104, R"({"message_id":"m9","create_time_unix":1700})"),
              NotificationJson("r2", 104, R"({"message_id":"m8"})"), NotificationJson("r3", 104, "{}"),
              NotificationJson("r4", 104, "not json"), NotificationJson("r5", 104, R"({"create_time_unix":"x"})")}}}}});
    EXPECT_EQ(reads, (std::vector<std::tuple<std::string, std::string, std::int64_t>>{{kPeer, "m9", 1700},
                                                                                     {kPeer, "m8", 0}}));
}

TEST_F(HostTest, CreationTimesMapToUnixSecondsOrZero) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"2026-01-02T03:04:05Z", 1767323045}, {"", 0}, {"   ", 0}, {"yesterday", 0}, {"2026-13-40T99:00:00Z", 0}};
    for (auto& [time, unix] : cases) {
        PN::Notification n;
        n.id = "x";
        n.createTime = time;
        n.code = 5;
        n.persistent = true;
        auto record = ChatServiceHost::MapNotification(&n);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->CreateTimeUnix, unix) << time;
        EXPECT_EQ(record->Code, 5);
        EXPECT_TRUE(record->Persistent);
    }
    EXPECT_FALSE(ChatServiceHost::MapNotification(nullptr));
}

// 45 kept while away: one page of 30 asked with limit=30, each handled; the one that also
// arrives live is passed on once.
TEST_F(HostTest, TheOfflinePageIsAskedWithItsLimitAndHandledOnce) {
    auto& h = Login();
    for (int i = 0; i < 45; ++i) {
        GlimmarkServer::Notification n;
        n.id = "off-" + std::to_string(100 + i);
        n.userId = h.Session()->UserId();
        n.code = 102;
        n.senderId = kPeer;
        n.persistent = true;
        n.createTime = 1700000000 + i;
        server.SeedNotification(n);
    }
    std::vector<std::string> ids;
    auto c = host->NotificationReceived.Subscribe([&](auto& record) { ids.push_back(record->Id); });
    auto init = host->EnsureInitializedAsync();
    ASSERT_TRUE(Finish(init));
    Advance(1s);
    std::vector<Quillmoor::Testing::FakeRequest> lists;
    for (auto& r : server.Requests("http", "GET"))
        if (r.path == "/v2/notification") lists.push_back(r);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].query.find("limit=30"), std::string::npos);
    EXPECT_EQ(ids.size(), 30u);
    const std::string again = ids.front();
    Push({{"notifications", {{"notifications", {NotificationJson(again, 102)}}}}});
    EXPECT_EQ(ids.size(), 30u);
}

TEST_F(HostTest, PresenceOfThePresenceServiceReachesListenersTwiceForAnId) {
    Initialize();
    std::vector<std::string> seen;
    auto c = host->UserPresenceChanged.Subscribe([&](const std::string& u, Domain::ChatPresenceStatus) { seen.push_back(u); });
    host->Presence().PresenceChanged.Raise(kPeer, Domain::ChatPresenceStatus::Online);
    EXPECT_EQ(seen.size(), 2u);
    seen.clear();
    host->Presence().PresenceChanged.Raise("", Domain::ChatPresenceStatus::Online);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HostTest, SmallMembers) {
    host->SetChatForeground(false);
    EXPECT_EQ(host->ChatForegroundDepth(), 0);
    host->SetChatForeground(true);
    host->SetChatForeground(true);
    host->SetChatForeground(false);
    EXPECT_TRUE(host->IsChatForeground());
    EXPECT_EQ(host->ChatForegroundDepth(), 1);

    auto f = std::make_shared<Domain::ChatFriendModel>();
    f->User = std::make_shared<Domain::ChatUserModel>();
    std::vector<std::shared_ptr<Domain::ChatFriendModel>> one{f};
    host->Store().SetFriends(&one, false);
    const auto& friends = host->GetCachedFriends();
    auto summary = std::make_shared<Domain::ChatConversationModel>();
    summary->TargetUserId = kPeer;
    host->Store().UpsertDirectConversation(summary);
    const auto conversations = host->GetCachedDirectConversations();
    std::vector<std::shared_ptr<Domain::ChatFriendModel>> two{f, f};
    host->Store().SetFriends(&two, false);
    auto other = std::make_shared<Domain::ChatConversationModel>();
    other->TargetUserId = "0c000000-0000-4000-8000-00000000000c";
    host->Store().UpsertDirectConversation(other);
    EXPECT_EQ(friends.size(), 2u);        // the store's own list
    EXPECT_EQ(conversations.size(), 1u);  // a copy
    EXPECT_EQ(conversations[0], summary);
}

TEST_F(HostTest, TheOfflineLaunchModeRefreshesTheBadgeWithoutTraffic) {
    Login();
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    server.ClearRequests();
    auto refresh = host->RefreshHubBadgeAsync();
    ASSERT_TRUE(Finish(refresh));
    EXPECT_EQ(badges, 1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(host->IsAvailable());
}

TEST_F(HostTest, DisposeBeforeInitializationDisposesTheBridgeAndTheStatusService) {
    Login();
    host->Bridge().EnsureSubscribed();
    host->Dispose();
    EXPECT_FALSE(host->Bridge().IsSubscribed());
    EXPECT_TRUE(host->StatusPresence().IsDisposed());
}


// The local server's own notifications and the inbox module's read receipt, as a logged-in player
// meets them: B is the hub's player, A a client of its own.
TEST_F(HostTest, AServerFriendRequestAndAPeersMarkReadReachTheHost) {
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    Initialize();
    std::vector<std::shared_ptr<Domain::ChatNotificationModel>> received;
    std::vector<std::tuple<std::string, std::string, std::int64_t>> reads;
    auto n = host->NotificationReceived.Subscribe([&](auto& record) { received.push_back(record); });
    auto p = host->PeerReadStateChanged.Subscribe(
        [&](const std::string& peer, const std::string& m, std::int64_t t) { reads.emplace_back(peer, m, t); });
    const auto asks = host->Friends().Calls();
    skew = 9s;
    GlimmarkServer::Notification request;
    request.userId = Me();
    request.subject = "friend request";
    request.code = 103;
    request.senderId = kPeer;
    request.persistent = true;
    server.Core().SendNotifications({request});
    Pump(300ms);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->Code, 103);
    EXPECT_EQ(received[0]->SenderId, kPeer);
    EXPECT_GT(received[0]->CreateTimeUnix, 0);
    EXPECT_EQ(host->Friends().Calls(), asks + 1);

    PN::Client clientA(server.MemoryOptions(), server.HttpTransport(), clock);
    auto login = clientA.AuthenticateDeviceAsync("host-reader-device-a");
    ASSERT_TRUE(Finish(login));
    const auto a = login.Result();
    const Json mark = {{"peer_id", Me()}, {"channel_id", "4.ab."}, {"message_id", "m7"}, {"create_time_unix", 1798000700}};
    auto call = clientA.RpcAsync(a, "chat_mark_read", mark.dump());
    ASSERT_TRUE(Finish(call));
    Pump(300ms);
    EXPECT_EQ(reads, (std::vector<std::tuple<std::string, std::string, std::int64_t>>{{a.UserId(), "m7", 1798000700}}));
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
