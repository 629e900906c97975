// Chat's reconnection and recovery on a hub over the in-memory local server, every wait on the
// virtual clock: the back-off in the background and with a chat window open, the window opening
// and closing during a run, the requests a recovery builds, the pages it merges and announces, and
// a socket lost in the middle of a recovery.
#include <gtest/gtest.h>

#include <utility>

#include "chat/application/chat_service_host.h"
#include "chat/services/chat_reconnect_coordinator.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatServiceHost;
using Infrastructure::ChatChannelKind;
using Infrastructure::ChatConnectionState;
using Services::ChannelReconcileRequest;
using Services::ReconnectReconcileResult;
using RecMessage = ChatServiceHost::Message;

const std::string kRecPeer = "0c000000-0000-4000-8000-0000000000c1";
const std::string kRecRoomChannel = "2...elsewhere";

RecMessage RecMsg(std::string id, std::string channel, std::string sender, std::int64_t time) {
    auto m = std::make_shared<Domain::ChatMessageModel>();
    m->MessageId = std::move(id);
    m->ChannelId = std::move(channel);
    m->SenderUserId = std::move(sender);
    m->CreateTimeUnix = time;
    m->Text = "t";
    return m;
}

class ReconnectTest : public HubFixture {
protected:
    std::shared_ptr<ChatServiceHost> host = std::make_shared<ChatServiceHost>();
    std::vector<ChatConnectionState> states;
    std::vector<ReconnectReconcileResult> recoveries;
    Platform::ConnectionBag watch;

    void SetUp() override {
        HubFixture::SetUp();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server.Core().SeedAccount("rec-peer-device", kRecPeer, "peer");
        watch += host->Store().ConnectionStateChanged.Subscribe([this] { states.push_back(host->ConnectionState()); });
        watch += host->RecoveryCompleted.Subscribe([this](const ReconnectReconcileResult& r) { recoveries.push_back(r); });
    }
    void TearDown() override {
        watch.DisconnectAll();
        host->Dispose();
        Advance(100ms);
        host.reset();
        HubFixture::TearDown();
    }
    void Initialize() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        auto init = host->EnsureInitializedAsync();
        ASSERT_TRUE(Finish(init));
        ASSERT_TRUE(host->IsInitialized());
        Pump(3000ms);
        recoveries.clear();  // the first connect's
    }
    void Pump(std::chrono::milliseconds total, std::chrono::milliseconds step = 10ms) {
        for (auto t = 0ms; t < total; t += step) {
            Advance(step, step);
            if (hub) hub->DrainMainThreadActions();
        }
    }
    std::size_t Upgrades() {
        std::size_t n = 0;
        for (const auto& r : server.Core().RecordedRequests()) n += r.kind == "http" && r.path == "/ws";
        return n;
    }
    // From now on, the attempts are timed from here.
    void Mark() {
        mark_ = clock->Now();
        seen_ = Upgrades();
    }
    // Pumps for `total` and gives the virtual times (ms after the mark) of the socket upgrades
    // tried since the mark.
    std::vector<long> AttemptTimes(std::chrono::milliseconds total) {
        for (auto t = 0ms; t < total; t += 10ms) {
            Pump(10ms);
            for (std::size_t now = Upgrades(); seen_ < now; ++seen_)
                times_.push_back(static_cast<long>((clock->Now() - mark_).count()));
        }
        for (std::size_t now = Upgrades(); seen_ < now; ++seen_)
            times_.push_back(static_cast<long>((clock->Now() - mark_).count()));
        return std::exchange(times_, {});
    }
    // The socket goes while upgrades are refused; the attempts are timed from the loss.
    void LoseSocket() {
        server.Core().RefuseUpgradesFor(std::chrono::hours(1));
        Mark();
        server.DropSockets();
        for (int i = 0; i < 10 && hub->IsSocketConnected(); ++i) {
            Advance(10ms, 10ms);
            hub->DrainMainThreadActions();
        }
        ASSERT_FALSE(hub->IsSocketConnected());
    }
    std::chrono::milliseconds mark_{0};
    std::size_t seen_ = 0;
    std::vector<long> times_;
    std::string Me() const { return hub->Session()->UserId(); }
    std::string DmChannel() const {
        const std::string me = Me();
        return me < kRecPeer ? "4." + me + "." + kRecPeer + "." : "4." + kRecPeer + "." + me + ".";
    }
    void Seed(const std::string& channel, int count, std::int64_t from, const std::string& sender) {
        const std::string me = Me();
        for (int i = 0; i < count; ++i) {
            GlimmarkServer::ChannelMessage m;
            m.channelId = channel;
            if (channel.rfind("4.", 0) == 0) {
                m.userIdOne = std::min(me, kRecPeer);
                m.userIdTwo = std::max(me, kRecPeer);
            } else {
                m.roomName = channel.substr(4);
            }
            m.senderId = sender;
            m.username = "peer";
            m.content = R"({"text":"missed"})";
            m.createTime = from + i;
            m.persistent = true;
            server.SeedMessage(m);
        }
    }
};

// Gaps between attempts, each within a step or two of the wanted wait.
void ExpectGaps(const std::vector<long>& times, const std::vector<long>& waits) {
    ASSERT_EQ(times.size(), waits.size());
    long previous = 0;
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const long gap = times[i] - previous;
        EXPECT_GE(gap, waits[i] - 20) << "attempt " << i;  // the loss itself is seen a step after the mark
        EXPECT_LE(gap, waits[i] + 80) << "attempt " << i;
        previous = times[i];
    }
}

TEST_F(ReconnectTest, InTheBackgroundSixAttemptsThenDisconnected) {
    Initialize();
    states.clear();
    LoseSocket();
    const auto times = AttemptTimes(40s);
    ExpectGaps(times, {1000, 2000, 3000, 4000, 5000, 5000});
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Disconnected, ChatConnectionState::Reconnecting,
                                                        ChatConnectionState::Disconnected}));
    EXPECT_FALSE(host->IsAutoReconnectRunning());
    // Until a new trigger, nothing more.
    EXPECT_TRUE(AttemptTimes(30s).empty());
    Mark();
    host->SetChatForeground(true);
    EXPECT_EQ(AttemptTimes(100ms).size(), 1u);
    host->SetChatForeground(false);
}

TEST_F(ReconnectTest, WithAWindowOpenAttemptsGoOnWithShortWaits) {
    Initialize();
    host->SetChatForeground(true);
    LoseSocket();
    const auto times = AttemptTimes(17s);
    ASSERT_GE(times.size(), 12u);
    ExpectGaps({times.begin(), times.begin() + 12}, {0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2000, 2000, 2000});
    EXPECT_TRUE(host->IsAutoReconnectRunning());
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Reconnecting);
    // The server takes upgrades again: the next attempt connects and the state follows.
    server.Core().RefuseUpgradesFor(0ms);
    Pump(2500ms);
    EXPECT_TRUE(hub->IsSocketConnected());
    EXPECT_FALSE(host->IsAutoReconnectRunning());
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Connected);
    host->SetChatForeground(false);
}

TEST_F(ReconnectTest, OpeningAWindowLiftsTheLimitAndClosingItEndsTheRun) {
    Initialize();
    LoseSocket();
    EXPECT_EQ(AttemptTimes(3500ms).size(), 2u);  // at 1 s and 3 s
    Mark();
    host->SetChatForeground(true);               // the run goes on, now with the short waits
    const auto more = AttemptTimes(12s);
    EXPECT_GE(more.size(), 7u);                   // well past the background's six
    EXPECT_TRUE(host->IsAutoReconnectRunning());
    host->SetChatForeground(false);
    Mark();
    AttemptTimes(3s);
    EXPECT_FALSE(host->IsAutoReconnectRunning());
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Disconnected);
}

TEST_F(ReconnectTest, ASecondLossDuringARunStartsNoSecondRun) {
    Initialize();
    LoseSocket();
    AttemptTimes(1500ms);
    states.clear();
    Mark();
    host->Bridge().SocketDisconnected.Raise("again");
    EXPECT_EQ(states, (std::vector<ChatConnectionState>{ChatConnectionState::Disconnected}));
    // One run: its next attempt comes 3 s after the loss, alone.
    const auto times = AttemptTimes(2000ms);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GE(times[0], 1400);
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Reconnecting);
}

TEST_F(ReconnectTest, BeforeTheFirstInitializationNothingStarts) {
    MakeHub();
    Mark();
    host->SetChatForeground(true);
    host->Bridge().SocketDisconnected.Raise("lost");
    EXPECT_FALSE(host->IsAutoReconnectRunning());
    EXPECT_TRUE(AttemptTimes(3s).empty());
    host->SetChatForeground(false);
}

TEST_F(ReconnectTest, RequestsTakeEachChannelOnceWithTheConversationsBoundary) {
    Initialize();
    auto both = std::make_shared<Domain::ChatConversationModel>();
    both->TargetUserId = kRecPeer;
    both->ChannelId = "4.both";
    both->LastReadMessageId = "r9";
    both->LastReadCreateTimeUnix = 99;
    host->Store().UpsertDirectConversation(both);
    const std::string other = "0c000000-0000-4000-8000-0000000000c2";
    auto noChannel = std::make_shared<Domain::ChatConversationModel>();
    noChannel->TargetUserId = other;
    noChannel->LastReadMessageId = "r1";
    host->Store().UpsertDirectConversation(noChannel);
    host->Channels().Register("4.both", kRecPeer, ChatChannelKind::Direct);
    host->Channels().Register("4.other", other, ChatChannelKind::Direct);
    host->Channels().Register("3.group..", "group", ChatChannelKind::Group);
    host->Channels().Register(" ", "x", ChatChannelKind::Direct);

    const auto requests = host->BuildReconnectRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].ChannelId, "4.both");
    EXPECT_EQ(requests[0].LastReadMessageId, "r9");
    EXPECT_EQ(requests[0].LastReadCreateTimeUnix, 99);
    EXPECT_EQ(requests[1].ChannelId, "3.group..");
    EXPECT_EQ(requests[1].TargetUserId, "");
    EXPECT_FALSE(requests[1].RecomputeUnread);
    EXPECT_TRUE(requests[1].UpdateConversationPreview);
    EXPECT_EQ(requests[2].ChannelId, "4.other");
    EXPECT_EQ(requests[2].TargetUserId, other);
    EXPECT_EQ(requests[2].LastReadMessageId, "");
    EXPECT_TRUE(requests[2].RecomputeUnread);
}

TEST(ReconnectCoordinator, GroupsMergeOnlyEmptyPagesAreListedNowhereAndFailuresGoOn) {
    Infrastructure::ChatStateStore store;
    auto summary = std::make_shared<Domain::ChatConversationModel>();
    summary->TargetUserId = "peer";
    summary->ChannelId = "4.d";
    store.UpsertDirectConversation(summary);
    store.MergeHistoryPage("4.d", {RecMsg("d1", "4.d", "peer", 10)});
    auto group = std::make_shared<Domain::ChatConversationModel>();
    group->TargetUserId = "member";
    group->ChannelId = "3.g..";  // a summary that must not be touched by the group's page
    store.UpsertDirectConversation(group);
    int loads = 0;
    Services::ChatReconnectCoordinator coordinator(
        [&](std::string channel, int limit, Platform::CancellationToken) -> Platform::Task<Domain::ChatHistoryPage> {
            ++loads;
            EXPECT_EQ(limit, 30);
            Domain::ChatHistoryPage page;
            if (channel == "4.d") page.Messages = {RecMsg("d3", "4.d", "peer", 30), RecMsg("d1", "4.d", "peer", 10),
                                                   RecMsg("d2", "4.d", "peer", 20)};
            if (channel == "3.g..") page.Messages = {RecMsg("g1", "3.g..", "member", 40)};
            if (channel == "4.broken") throw std::runtime_error("lost");
            return Platform::Task<Domain::ChatHistoryPage>::FromResult(page);
        },
        store);
    std::vector<ChannelReconcileRequest> requests(5);
    requests[0].ChannelId = "4.d";
    requests[0].TargetUserId = "peer";
    requests[0].LastReadMessageId = "d1";
    requests[0].LastReadCreateTimeUnix = 10;
    requests[1].ChannelId = "3.g..";
    requests[1].RecomputeUnread = false;
    requests[2].ChannelId = "4.empty";
    requests[2].TargetUserId = "peer";
    requests[3].ChannelId = "4.broken";
    requests[4].ChannelId = "";
    auto run = coordinator.ReconcileChannelsAsync(&requests);
    ASSERT_TRUE(run.IsCompletedSuccessfully());
    const auto& r = run.Result();
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(r.ReconciledChannelIds, (std::vector<std::string>{"4.d", "3.g.."}));
    EXPECT_EQ(r.FailedChannelIds, (std::vector<std::string>{"4.broken"}));
    EXPECT_EQ(r.MergedMessageCount, 3);
    ASSERT_EQ(r.NewMessagesByChannel.count("4.d"), 1u);
    EXPECT_EQ(r.NewMessagesByChannel.at("4.d").size(), 2u);
    EXPECT_EQ(r.NewMessagesByChannel.at("3.g..").size(), 1u);
    EXPECT_EQ(summary->LastMessage->MessageId, "d3");
    EXPECT_EQ(summary->UnreadCount, 2);
    EXPECT_EQ(group->LastMessage, nullptr);
    EXPECT_EQ(group->UnreadCount, 0);
    EXPECT_EQ(store.GetChannelMessages("3.g..").size(), 1u);

    // Absent requests: an empty result at once.
    auto none = coordinator.ReconcileChannelsAsync(nullptr);
    ASSERT_TRUE(none.IsCompletedSuccessfully());
    EXPECT_TRUE(none.Result().ReconciledChannelIds.empty());
}

TEST_F(ReconnectTest, MissedMessagesAreFetchedNewestThirtyAndTheOpenConversationHearsThemOldestFirst) {
    Initialize();
    const std::string channel = DmChannel();
    auto summary = std::make_shared<Domain::ChatConversationModel>();
    summary->TargetUserId = kRecPeer;
    summary->ChannelId = channel;
    host->Store().UpsertDirectConversation(summary);
    host->Channels().Register(channel, kRecPeer, ChatChannelKind::Direct);
    Seed(channel, 40, 1700000000, kRecPeer);
    auto recovery = host->ReconcileAfterReconnectAsync();
    ASSERT_TRUE(Finish(recovery));
    ASSERT_TRUE(recovery.IsCompletedSuccessfully());
    const auto stored = host->GetCachedChannelMessages(channel);
    ASSERT_EQ(stored.size(), 30u);
    std::int64_t oldest = stored.front()->CreateTimeUnix;
    for (const auto& m : stored) oldest = std::min(oldest, m->CreateTimeUnix);
    EXPECT_EQ(oldest, 1700000010);
    EXPECT_EQ(summary->UnreadCount, 30);
    ASSERT_TRUE(summary->LastMessage);
    EXPECT_EQ(summary->LastMessage->CreateTimeUnix, 1700000039);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].MergedMessageCount, 30);

    // Three more in the open conversation and two in a room: three announcements, oldest first,
    // each already in the store.
    host->SetActiveChannel(channel);
    host->Channels().Register(kRecRoomChannel, "", ChatChannelKind::Group);
    Seed(channel, 3, 1700000100, kRecPeer);
    Seed(kRecRoomChannel, 2, 1700000200, kRecPeer);
    std::vector<std::int64_t> heard;
    auto listen = host->MessageReceived.Subscribe([&](const RecMessage& m) {
        heard.push_back(m->CreateTimeUnix);
        bool stored = false;
        for (const auto& s : host->GetCachedChannelMessages(m->ChannelId)) stored = stored || s == m;
        EXPECT_TRUE(stored);
        EXPECT_EQ(m->ChannelId, channel);
    });
    auto again = host->ReconcileAfterReconnectAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(heard, (std::vector<std::int64_t>{1700000100, 1700000101, 1700000102}));
    EXPECT_EQ(host->GetCachedChannelMessages(kRecRoomChannel).size(), 2u);
}

TEST_F(ReconnectTest, TwoReconnectsMakeTwoRecoveriesOneAfterTheOther) {
    Initialize();
    const std::string channel = DmChannel();
    host->Channels().Register(channel, kRecPeer, ChatChannelKind::Direct);
    Seed(channel, 2, 1700000000, kRecPeer);
    server.HoldRequests("GET", "/v2/channel/" + channel);
    host->Bridge().SocketReconnected.Raise();
    host->Bridge().SocketReconnected.Raise();
    Advance(300ms);
    EXPECT_EQ(server.HeldCount(), 1u);  // the second waits for the first
    server.ReleaseHeld();
    server.HoldRequests("GET", "/v2/channel/" + channel);
    Advance(300ms);
    EXPECT_EQ(server.HeldCount(), 1u);  // now the second fetches
    server.ReleaseHeld();
    for (int i = 0; i < 100 && recoveries.size() < 2; ++i) Advance(50ms);
    ASSERT_EQ(recoveries.size(), 2u);
    EXPECT_EQ(recoveries[0].MergedMessageCount, 2);
    EXPECT_EQ(recoveries[1].MergedMessageCount, 0);
    EXPECT_EQ(recoveries[1].ReconciledChannelIds, (std::vector<std::string>{channel}));
}

TEST_F(ReconnectTest, ASocketLostMidRecoveryListsTheRestFailedAndTheNextConnectRecoversAgain) {
    Initialize();
    std::vector<std::string> channels;
    for (int i = 0; i < 3; ++i) {
        const std::string channel = "2...room" + std::to_string(i);
        host->Channels().Register(channel, "", ChatChannelKind::Group);
        Seed(channel, 1, 1700000000 + i, kRecPeer);
        channels.push_back(channel);
    }
    server.HoldRequests("GET", "/v2/channel/" + channels[0]);
    host->Bridge().SocketReconnected.Raise();
    Advance(200ms);
    ASSERT_EQ(server.HeldCount(), 1u);
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    server.DropSockets();
    Pump(100ms);
    server.ReleaseHeld();
    Pump(200ms);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].ReconciledChannelIds, (std::vector<std::string>{channels[0]}));
    EXPECT_EQ(recoveries[0].FailedChannelIds, (std::vector<std::string>{channels[1], channels[2]}));
    // The run reconnects once upgrades are taken again; its recovery covers every channel.
    server.Core().RefuseUpgradesFor(0ms);
    for (int i = 0; i < 300 && recoveries.size() < 2; ++i) Pump(50ms);
    ASSERT_EQ(recoveries.size(), 2u);
    EXPECT_TRUE(recoveries[1].FailedChannelIds.empty());
    EXPECT_EQ(recoveries[1].ReconciledChannelIds.size(), 3u);
    EXPECT_EQ(host->ConnectionState(), ChatConnectionState::Connected);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
