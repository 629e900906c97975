// Presence: status events against the sockets each user has present, one table; follow answers;
// follows on the local server (who is online, blank ids, no socket, the re-follow after a
// reconnect, 500 remembered users in frames under the server's limit, a second socket closing);
// channel presence events; presence onto friend entries and group members.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "chat/services/presence_services.h"
#include "two_player_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Domain::ChatPresenceStatus;
using Services::StatusPresenceService;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;

// Two fixed, well-formed user ids shared by the tests. The store and service in the table tests
// are new each time, so reusing the ids carries nothing over between them.
const std::string kPresenceU = "0a000000-0000-4000-8000-0000000000a1";
const std::string kPresenceV = "0a000000-0000-4000-8000-0000000000a2";

// One user on one socket. The session id tells two sockets of the same user apart, so the rows
// below vary it to describe a second device or connection.
PN::UserPresence PresenceAt(const std::string& user, const std::string& session) {
    PN::UserPresence p;
    p.userId = user;
    p.sessionId = session;
    return p;
}

// The follow answer first sets which sockets are known, then one event changes them, and the
// stored status must follow from what is left. With s1 and s2 known, a leave of s2 leaves s1, so
// the user stays Online; with s1 alone, the same leave ends in Offline.
TEST(StatusPresenceEvents, AUserIsOnlineWhileASocketOfItsIsPresent) {
    struct Row {
        const char* name;
        std::vector<std::string> followedWith;  // the sockets the follow answer listed
        std::vector<PN::UserPresence> leaves, joins;
        ChatPresenceStatus after;
    };
    // In the first row s1 both leaves and joins within one event, which is how a status change
    // arrives. Taking leaves before joins goes from {s1} to {} and back to {s1}, Online; the other
    // order would end with no socket and Offline. In the blank row the leave names s1 but no user,
    // so it must not take s1 away from the user who holds it.
    const std::vector<Row> rows = {
        {"a status change", {"s1"}, {PresenceAt(kPresenceU, "s1")}, {PresenceAt(kPresenceU, "s1")}, ChatPresenceStatus::Online},
        {"the only socket leaves", {"s1"}, {PresenceAt(kPresenceU, "s1")}, {}, ChatPresenceStatus::Offline},
        {"one of two sockets leaves", {"s1", "s2"}, {PresenceAt(kPresenceU, "s2")}, {}, ChatPresenceStatus::Online},
        {"a join", {}, {}, {PresenceAt(kPresenceU, "s3")}, ChatPresenceStatus::Online},
        {"a join and a leave of another socket", {"s1"}, {PresenceAt(kPresenceU, "s1")}, {PresenceAt(kPresenceU, "s2")},
         ChatPresenceStatus::Online},
        {"blank ids change nothing", {"s1"}, {PresenceAt("", "s1")}, {PresenceAt("", "s9")}, ChatPresenceStatus::Online},
        {"nothing known, a leave", {}, {PresenceAt(kPresenceU, "s1")}, {}, ChatPresenceStatus::Offline},
    };
    for (const Row& row : rows) {
        Infrastructure::ChatStateStore store;
        StatusPresenceService service({}, store);
        PN::Status answer;
        for (const auto& s : row.followedWith) answer.presences.push_back(PresenceAt(kPresenceU, s));
        // The second argument is the list of ids that were asked about. Rows with no sockets
        // therefore start from a stored Offline, not from Unknown, and the lone join has to raise
        // that to Online.
        service.ApplyInitialPresences(&answer, {kPresenceU});
        PN::StatusPresenceEvent event;
        event.joins = row.joins;
        event.leaves = row.leaves;
        service.OnStatusPresence(&event);
        // A null event after the real one must leave the result as it was; it runs in each row, so
        // it is tried against both Online and Offline.
        service.OnStatusPresence(nullptr);
        EXPECT_EQ(store.GetPresence(kPresenceU), row.after) << row.name;
    }
}

TEST(StatusPresenceEvents, AFollowAnswerStoresOnlineForExactlyThoseItLists) {
    Infrastructure::ChatStateStore store;
    StatusPresenceService service({}, store);
    PN::Status answer;
    // The same user appears twice with different sessions, so the answer has to be counted per
    // socket. The entry without a user id must create neither a user nor a socket.
    answer.presences = {PresenceAt(kPresenceU, "s1"), PresenceAt(kPresenceU, "s2"), PresenceAt("", "s3")};
    // The second user is asked about but not listed, which means Offline: the answer names just
    // those who are present, so absence is information for the ids that were asked.
    service.ApplyInitialPresences(&answer, {kPresenceU, kPresenceV, " "});
    EXPECT_EQ(store.GetPresence(kPresenceU), ChatPresenceStatus::Online);
    EXPECT_EQ(store.GetPresence(kPresenceV), ChatPresenceStatus::Offline);
    EXPECT_EQ(service.PresentSockets(kPresenceU), 2u);
    // An absent answer still speaks for the ids asked about. The user had two sockets a moment ago
    // and both must be forgotten, or the status would stay Online.
    service.ApplyInitialPresences(nullptr, {kPresenceU});  // nobody online: "status":{}
    EXPECT_EQ(store.GetPresence(kPresenceU), ChatPresenceStatus::Offline);
}

TEST(ChannelPresence, OneChangePerJoiningAndLeavingUserJoinsFirst) {
    Services::ChatPresenceService service{Infrastructure::ChatUserResolver{}};
    std::vector<std::pair<std::string, ChatPresenceStatus>> seen;
    auto c = service.PresenceChanged.Subscribe(
        [&](const std::string& user, ChatPresenceStatus status) { seen.emplace_back(user, status); });
    // Leaves are filled in before joins here, yet the expected list starts with the join, so the
    // order comes from the service and not from the event. The join without a user id produces no
    // change.
    PN::ChannelPresenceEvent event;
    event.leaves = {PresenceAt(kPresenceV, "s2")};
    event.joins = {PresenceAt(kPresenceU, "s1"), PresenceAt("", "s3")};
    service.HandlePresence(&event);
    service.HandlePresence(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, ChatPresenceStatus>>{
                        {kPresenceU, ChatPresenceStatus::Online}, {kPresenceV, ChatPresenceStatus::Offline}}));
}

// Runs a whole chat host against the local server with two connected players. The host's view of
// the second player is what the tests check, while that player's sockets are opened and closed
// directly.
class PresenceServerTest : public TwoPlayerFixture {
protected:
    std::shared_ptr<Application::ChatServiceHost> host = std::make_shared<Application::ChatServiceHost>();

    void SetUp() override {
        HubFixture::SetUp();
        ConnectBoth("presence-device-b-01", [](PN::Socket&) {});
    }
    void TearDown() override {
        // The host is disposed of and released before the base fixture tears down the hub and
        // server that it works on.
        host->Dispose();
        host.reset();
        TwoPlayerFixture::TearDown();
    }
    StatusPresenceService& Status() { return host->StatusPresence(); }
    ChatPresenceStatus PresenceOf(const std::string& user) { return host->Store().GetPresence(user); }
    // Bodies of the recorded socket frames of one kind. Records pile up until ClearRequests, so a
    // test clears them first when it wants to count just what the next step sends.
    std::vector<std::string> Sent(const std::string& name) {
        std::vector<std::string> out;
        for (auto& r : server.Requests("ws", name)) out.push_back(r.body);
        return out;
    }
    // Moves time in 50 ms steps and runs the hub's queued main-thread actions after each, so work
    // queued in one step can lead to more in the next. The total is rounded up to whole steps: 120
    // ms runs three, which is 150 ms.
    void Pump(std::chrono::milliseconds total) {
        for (auto t = 0ms; t < total; t += 50ms) {
            Advance(50ms, 50ms);
            if (hub) hub->DrainMainThreadActions();
        }
    }
    // Drops the sockets, then gives the hub up to 40 steps of 50 ms, two seconds, to come back by
    // itself before connecting it explicitly. A failed ASSERT returns from this helper alone, so
    // callers must check HasFatalFailure before going on.
    void DropAndReconnect() {
        server.DropSockets();
        Pump(100ms);
        // B's socket went with the others; it comes back too.
        socketB = std::make_unique<PN::Socket>(server.MemoryOptions(), server.WebSocketTransport(), clock);
        ASSERT_TRUE(Finish(socketB->ConnectAsync(*b, true)));
        for (int i = 0; i < 40 && !hub->IsSocketConnected(); ++i) Pump(50ms);
        if (!hub->IsSocketConnected()) {
            auto again = hub->ConnectSocketAsync();
            ASSERT_TRUE(Finish(again));
        }
        // Being connected is not the end of it: the host still has to publish its status and send
        // its follows, and those answers have to arrive.
        Pump(500ms);
    }
};

TEST_F(PresenceServerTest, FollowsStoreWhoIsOnlineDropBlankIdsAndSendNothingForBlanksAlone) {
    // An account that exists but has no socket. The server can accept the follow and will not list
    // the user as present, so the result is Offline.
    const std::string c = server.Core().SeedAccount("presence-device-c-01", kPresenceU, "offline_c").id;
    server.ClearRequests();
    Run(Status().FollowUsersAsync({b->UserId(), "", c, "  "}));
    EXPECT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Online);
    EXPECT_EQ(PresenceOf(c), ChatPresenceStatus::Offline);
    const auto follows = Sent("status_follow");
    ASSERT_EQ(follows.size(), 1u);
    EXPECT_EQ(Json::parse(follows[0])["status_follow"]["user_ids"], Json({b->UserId(), c}));
    // The records are not cleared in between, so a count that stays at one shows that no second
    // frame was sent. Blanks are not remembered either, which leaves two followed users.
    Run(Status().FollowUsersAsync({"", " "}));
    EXPECT_EQ(Sent("status_follow").size(), 1u);
    EXPECT_EQ(Status().FollowedUsers().size(), 2u);
}

TEST(StatusPresenceNoHub, AFollowWithoutASocketChangesAndRemembersNothing) {
    Infrastructure::ChatStateStore store;
    StatusPresenceService service({}, store);
    auto follow = service.FollowUsersAsync({kPresenceU});
    ASSERT_TRUE(follow.IsCompleted());
    EXPECT_TRUE(service.FollowedUsers().empty());
    // Unknown and not Offline: nobody answered, so nothing may be claimed about the user.
    // Forgetting the id as well keeps it out of a later re-follow.
    EXPECT_EQ(store.GetPresence(kPresenceU), ChatPresenceStatus::Unknown);
}

TEST_F(PresenceServerTest, AfterAReconnectItPublishesAgainFollowsEveryoneAgainAndListensOnce) {
    auto init = host->EnsureInitializedAsync();
    ASSERT_TRUE(Finish(init));
    Run(Status().FollowUsersAsync({b->UserId()}));
    ASSERT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Online);
    // Must be read before ClearRequests empties the records; it shows that initialization had
    // already published once, so the later update is a repeat.
    const auto published = Sent("status_update").size();
    server.ClearRequests();
    DropAndReconnect();
    if (HasFatalFailure()) return;
    EXPECT_GE(Sent("status_update").size(), 1u);
    EXPECT_GE(published, 1u);
    const auto follows = Sent("status_follow");
    ASSERT_FALSE(follows.empty());
    EXPECT_EQ(Json::parse(follows.back())["status_follow"]["user_ids"], Json({b->UserId()}));
    EXPECT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Online);
    // One handler on the new socket: an event is stored once.
    int changes = 0;
    // Counts changes for one user who was not followed, so the re-follow of the other player
    // cannot add to the number. The comparison adds 1 or 0.
    auto counted = host->Store().UserPresenceChanged.Subscribe([&](const std::string& user, ChatPresenceStatus) {
        changes += user == kPresenceV;
    });
    server.SendToSockets(Json{{"status_presence_event",
                               {{"joins", {{{"user_id", kPresenceV}, {"session_id", "sv"}, {"status", ""}}}}}}}
                             .dump());
    Pump(200ms);
    EXPECT_EQ(changes, 1);
}

// A second socket of B (as an online match opens) comes and goes: B stays Online throughout.
TEST_F(PresenceServerTest, ASecondSocketClosingLeavesTheUserOnline) {
    Run(Status().FollowUsersAsync({b->UserId()}));
    auto second = std::make_unique<PN::Socket>(server.MemoryOptions(), server.WebSocketTransport(), clock);
    ASSERT_TRUE(Finish(second->ConnectAsync(*b, true)));
    Pump(200ms);
    EXPECT_EQ(Status().PresentSockets(b->UserId()), 2u);
    EXPECT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Online);
    // Destroying the socket object is how the test closes it. The first socket is still open, so
    // the count goes from 2 to 1 and the status must not move; closing that one as well brings
    // Offline.
    second.reset();
    Pump(300ms);
    EXPECT_EQ(Status().PresentSockets(b->UserId()), 1u);
    EXPECT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Online);
    socketB.reset();
    Pump(300ms);
    EXPECT_EQ(PresenceOf(b->UserId()), ChatPresenceStatus::Offline);
}

// Each id has 36 characters, about 39 bytes in JSON with quotes and comma, so 500 of them need
// some 19,500 bytes. Frames under 4096 bytes mean at least five, and the ids must add up to 500
// across them.
TEST_F(PresenceServerTest, FiveHundredRememberedUsersAreFollowedAgainInFramesUnderTheServersLimit) {
    auto init = host->EnsureInitializedAsync();
    ASSERT_TRUE(Finish(init));
    std::vector<std::string> ids;
    for (int i = 0; i < 500; ++i) {
        char id[48];  // room for any int the compiler sees
        std::snprintf(id, sizeof id, "4%07d-0000-4000-8000-000000000000", i);
        ids.push_back(server.Core().SeedAccount("presence-many-" + std::to_string(i), id).id);
    }
    Run(Status().FollowUsersAsync(ids));
    server.ClearRequests();
    DropAndReconnect();
    if (HasFatalFailure()) return;
    const auto follows = Sent("status_follow");
    std::size_t followed = 0;
    for (const auto& frame : follows) {
        EXPECT_LT(frame.size(), 4096u);
        followed += Json::parse(frame)["status_follow"]["user_ids"].size();
    }
    EXPECT_EQ(followed, 500u);
    EXPECT_EQ(Status().FollowedUsers().size(), 500u);
    EXPECT_TRUE(hub->IsSocketConnected());
    // None of these accounts has a socket. A stored Offline for each id shows that the answers to
    // all the frames were applied, not just one of them.
    for (const auto& id : ids) EXPECT_EQ(PresenceOf(id), ChatPresenceStatus::Offline) << id;
}

TEST_F(PresenceServerTest, PresenceOntoFriendEntriesAndGroupMembers) {
    host->Store().SetPresence(kPresenceV, ChatPresenceStatus::Online);
    const auto entry = [](const std::string& id) {
        auto f = std::make_shared<Domain::ChatFriendModel>();
        f->User = std::make_shared<Domain::ChatUserModel>();
        f->User->UserId = id;
        // Entries start as online, so the false expected for the first friend has to come from the
        // missing report and not from a default.
        f->IsOnline = true;
        return f;
    };
    std::vector<std::shared_ptr<Domain::ChatFriendModel>> friends{entry(kPresenceU), entry(kPresenceV), nullptr};
    host->ApplyFriendPresence(&friends);
    EXPECT_FALSE(friends[0]->IsOnline);  // never reported
    EXPECT_EQ(friends[0]->User->Presence, ChatPresenceStatus::Offline);
    EXPECT_TRUE(friends[1]->IsOnline);

    // The status a member arrived with, the one in the store, and the one expected. A stored
    // status wins over the one that came; without one, what came is kept; if both are Unknown the
    // result is Offline. The local player is Online whatever either says.
    struct Row {
        std::string id;
        ChatPresenceStatus came, stored, after;
    };
    const std::vector<Row> rows = {
        {a, ChatPresenceStatus::Offline, ChatPresenceStatus::Offline, ChatPresenceStatus::Online},  // the local player
        {kPresenceU, ChatPresenceStatus::Online, ChatPresenceStatus::Unknown, ChatPresenceStatus::Online},
        {"0a000000-0000-4000-8000-0000000000a3", ChatPresenceStatus::Unknown, ChatPresenceStatus::Unknown,
         ChatPresenceStatus::Offline},
        {kPresenceV, ChatPresenceStatus::Offline, ChatPresenceStatus::Online, ChatPresenceStatus::Online},
    };
    std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>> members;
    for (const Row& row : rows) {
        // Unknown stands for no report, so it is not written to the store; the row then tests a
        // user the store has nothing on.
        if (row.stored != ChatPresenceStatus::Unknown) host->Store().SetPresence(row.id, row.stored);
        auto m = std::make_shared<Domain::ChatGroupMemberModel>();
        m->User = std::make_shared<Domain::ChatUserModel>();
        m->User->UserId = row.id;
        m->Presence = row.came;
        members.push_back(m);
    }
    host->ApplyGroupMemberPresence(&members);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(members[i]->Presence, rows[i].after) << i;
        EXPECT_EQ(members[i]->User->Presence, rows[i].after) << i;
    }
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
