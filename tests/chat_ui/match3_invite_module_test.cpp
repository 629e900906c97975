// The challenge module (server/match3_invite.lua) on the local server's core, called as each
// player: the life of a challenge, the refusals (each leaving the stored challenge as it was) and
// the matchmaker hook that lets only the two players of an accepted challenge into its queue.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "server_core.h"
#include "support/build_paths.h"
#include "wire.h"

namespace ChallengeModuleTest {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
namespace GS = GlimmarkServer;

// Runs the match3_invite RPC and the matchmaker hook inside a server core in the test process,
// with a clock the tests set, so a challenge can grow old without waiting. Act and Call speak to
// the RPC as a chosen player, while coins, arenas, blocks and the stored challenge are changed or
// read directly through core.Data(). Ticket sends a matchmaker request over a realtime connection
// and reduces the answer to a string. The three players share one core per test, so what one call
// stores is what the next one sees.
constexpr const char* kA = "0a000000-0000-4000-8000-00000000000a";
constexpr const char* kB = "0b000000-0000-4000-8000-00000000000b";
constexpr const char* kC = "0c000000-0000-4000-8000-00000000000c";
// Owner of the reward settings, the arena settings and the stored challenges, none of which belong
// to a player.
constexpr const char* kSystem = "00000000-0000-0000-0000-000000000000";

class InviteModule : public ::testing::Test {
protected:
    GS::Core core;
    // Fixed start time; the expiry tests set the clock as an offset from it.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1798000000);

    void SetUp() override {
        core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        core.SetNow(now);
        // The device id is built from the user id, so each account gets its own.
        for (const char* id : {kA, kB, kC}) core.SeedAccount(std::string("invite-device-") + id, id);
        AddCoins(kA, 100);
        AddCoins(kB, 100);
    }
    // The amount is a change and not a new balance: AddCoins(kB, -90) takes 100 down to 10.
    void AddCoins(const std::string& user, int coins) {
        core.Data().UpdateWallet(user, Json{{"coins", coins}});
    }
    // Sets the price a player must be able to pay; 0 makes entry free again after a row that
    // raised it.
    void SetEntryCoins(int coins) {
        core.Data().WriteObjects(std::nullopt, {{"online_match3", "rewards", kSystem, Json{{"entryCoinCost", coins}}, {}, 2, 0}});
    }
    // Arena ids are text keys in the record: CloseArena(4) writes {"enabled": {"4": false}}.
    void CloseArena(int id) {
        core.Data().WriteObjects(std::nullopt,
                                 {{"online_match3", "arenas", kSystem, Json{{"enabled", {{std::to_string(id), false}}}}, {}, 2, 0}});
    }
    // A refusal by the module is a normal answer with an "error" field and passes through here;
    // only a failure of the RPC itself fails the test. A payload that is not JSON comes back as a
    // discarded value instead of an exception.
    Json Call(const std::string& caller, const std::string& payload) {
        GS::RpcContext context;
        context.userId = caller;
        context.username = caller.substr(0, 2);
        const GS::RpcOutcome out = core.CallRpc("match3_invite", context, payload);
        EXPECT_FALSE(out.failure) << (out.failure ? out.failure->message : "");
        return Json::parse(out.payload, nullptr, false);
    }
    // An id or board left out is still sent, as a JSON null, so the module sees the key with no
    // value.
    Json Act(const std::string& caller, const std::string& action, const std::string& peer, const Json& id = nullptr,
             const Json& board = nullptr) {
        Json payload = Json::object();
        payload["action"] = action;
        payload["peerId"] = peer;
        payload["id"] = id;
        payload["boardId"] = board;
        return Call(caller, payload.dump());
    }
    // The challenge between A and B as value and version, or "" if there is none. With the version
    // in it, even a rewrite of the same contents shows up as a change. The cast is there because
    // Data() is reached through a non-const core; the function only reads.
    std::string Stored() const {
        auto found = const_cast<GS::Core&>(core).Data().ReadObjects(
            std::nullopt, {{"online_match3_invites", std::string(kA) + ":" + kB, kSystem, ""}});
        return found.empty() ? "" : found[0].value + "@" + found[0].version;
    }
    // A socket opened on the core itself; what it is sent is kept.
    struct Sink : GS::RealtimeSink {
        void Send(std::string text) override { sent.push_back(Json::parse(text)); }
        void Close(int code) override { closes.push_back(code); }
        std::vector<Json> sent;
        std::vector<int> closes;
    };
    // The sink is shared with the connection, so a test can read what was sent. The connection is
    // declared last and therefore destroyed first, while the sink still exists.
    struct Socket {
        std::shared_ptr<Sink> sink = std::make_shared<Sink>();
        std::unique_ptr<GS::RealtimeConnection> connection;
    };
    Socket Connect(const std::string& user) {
        Socket s;
        auto opened = core.OpenRealtime({"GET", "/ws?token=" + GS::UrlEncode(core.IssueToken(user)), {}, ""}, s.sink);
        // std::get throws if the core answered with something other than a connection, so a
        // refused token ends the test here.
        s.connection = std::move(std::get<std::unique_ptr<GS::RealtimeConnection>>(opened));
        s.connection->OnOpened();
        // Drops whatever was sent on opening, leaving the sink empty for the test.
        s.sink->sent.clear();
        return s;
    }
    // The answer to a ticket: empty when it was let in (a ticket came back), else the error's message.
    std::string Ticket(Socket& socket, const Json& properties, const std::string& query, int min = 2, int max = 2) {
        // Earlier messages must go first, because the check below accepts exactly one answer to
        // this request. The answer is read right after OnText, so it has to arrive within that
        // call.
        socket.sink->sent.clear();
        Json add = {{"min_count", min}, {"max_count", max}, {"query", query}, {"string_properties", properties}};
        socket.connection->OnText(Json{{"cid", "9"}, {"matchmaker_add", add}}.dump());
        if (socket.sink->sent.size() != 1) return "no single answer: " + Json(socket.sink->sent).dump();
        const Json& reply = socket.sink->sent[0];
        if (reply.contains("matchmaker_ticket")) return "";
        return reply.contains("error") ? reply["error"].value("message", "?") : reply.dump();
    }
    // The player count is the text "2" because these go out as string properties.
    static Json Private(const std::string& id) {
        return Json{{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "private"}, {"inviteId", id}};
    }
    // The plus signs make each term required. The query is built apart from the properties so that
    // a test can make the two disagree.
    static std::string PrivateQuery(const std::string& id) {
        return "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private +properties.inviteId:" + id;
    }
};

TEST_F(InviteModule, AChallengeIsSentReadByBothAcceptedByItsRecipientAndStoredForTheSystemOnly) {
    EXPECT_EQ(Act(kA, "status", kB), (Json{{"status", "none"}}));
    const Json sent = Act(kA, "create", kB, nullptr, 3);
    ASSERT_TRUE(sent.contains("id")) << sent.dump();
    const std::string id = sent["id"];
    // Compares the whole object, so an extra field in the answer would fail the test too.
    EXPECT_EQ(sent, (Json{{"id", id}, {"status", "pending"}, {"recipient", kB}, {"boardId", 3}}));
    // B asks with caller and peer swapped and must get the same challenge, recipient included.
    EXPECT_EQ(Act(kB, "status", kA), sent);
    auto stored = core.Data().ReadObjects(std::nullopt, {{"online_match3_invites", std::string(kA) + ":" + kB, kSystem, ""}});
    ASSERT_EQ(stored.size(), 1u);
    // Permission 0 for reading and writing, with the system as owner, keeps players from reaching
    // the record except through the RPC.
    EXPECT_EQ(stored[0].permissionRead, 0);
    EXPECT_EQ(stored[0].permissionWrite, 0);
    const Json accepted = Act(kB, "accept", kA, id);
    EXPECT_EQ(accepted.value("status", ""), "accepted");
    EXPECT_EQ(Act(kA, "status", kB).value("status", ""), "accepted");
    // A new challenge replaces the played one; declining it answers "declined" to both.
    const Json again = Act(kB, "create", kA, id, 5);
    ASSERT_EQ(again.value("status", ""), "pending");
    // B passes the old id when challenging back, but the new challenge gets its own; the recipient
    // is now A.
    EXPECT_NE(again.value("id", ""), id);
    EXPECT_EQ(again.value("recipient", ""), kA);
    // Here the recipient calls "cancel", and the result is "declined".
    EXPECT_EQ(Act(kA, "cancel", kB, again["id"]).value("status", ""), "declined");
    EXPECT_EQ(Act(kB, "status", kA).value("status", ""), "declined");
}

TEST_F(InviteModule, RefusalsAnswerTheirCodeAndLeaveTheStoredChallengeAsItWas) {
    // The pending challenge that every row below tries to disturb and must leave unchanged.
    const std::string id = Act(kA, "create", kB, nullptr, 2)["id"];
    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::string caller, payload;
        std::string error;  // empty: any refusal
    };
    // Rows carry raw payload text instead of using Act, because some of them send input that is
    // not a valid object at all.
    auto payload = [](const std::string& action, const std::string& peer, const Json& id, const Json& board) {
        Json p = Json::object();
        p["action"] = action;
        p["peerId"] = peer;
        p["id"] = id;
        p["boardId"] = board;
        return p.dump();
    };
    // In the coin rows entry costs 50 and one player is left with 100 - 90 = 10, so the error
    // tells whose purse is short. Arenas 0 and 8 are out of range, and "3" as text is refused
    // although the number 3 is accepted.
    const std::vector<Row> rows = {
        {"accept by the sender", [] {}, kA, payload("accept", kB, id, nullptr), ""},
        {"accept of another id", [] {}, kB, payload("accept", kA, "0f000000-0000-4000-8000-00000000000f", nullptr),
         "invitation expired"},
        {"a closed arena", [this] { CloseArena(4); }, kA, payload("create", kB, id, 4), "BOARD_UNAVAILABLE"},
        {"the peer lacks coins", [this] { SetEntryCoins(50); AddCoins(kB, -90); }, kA, payload("create", kB, id, 3),
         "PEER_INSUFFICIENT_COINS"},
        {"the caller lacks coins", [this] { SetEntryCoins(50); AddCoins(kA, -90); }, kA, payload("create", kB, id, 3),
         "INSUFFICIENT_COINS"},
        {"blocked by the peer", [this] { core.Data().PutFriendEdge(kB, kA, 3); }, kA, payload("create", kB, id, 3), "blocked"},
        {"blocking the peer", [this] { core.Data().PutFriendEdge(kA, kB, 3); }, kA, payload("create", kB, id, 3), "blocked"},
        {"not an object", [] {}, kA, "[1,2]", ""},
        {"not JSON", [] {}, kA, "{", ""},
        {"a long action", [] {}, kA, payload(std::string(10000, 's'), kB, nullptr, nullptr), ""},
        {"a peer that is no id", [] {}, kA, payload("create", "b", nullptr, 3), ""},
        {"a peer that is nobody", [] {}, kA, payload("create", "0e000000-0000-4000-8000-00000000000e", nullptr, 3), ""},
        {"the caller as peer", [] {}, kA, payload("create", kA, nullptr, 3), ""},
        {"arena 0", [] {}, kA, payload("create", kB, id, 0), ""},
        {"arena 8", [] {}, kA, payload("create", kB, id, 8), ""},
        {"arena as text", [] {}, kA, payload("create", kB, id, "3"), ""},
        {"cancel without id", [] {}, kB, payload("cancel", kA, nullptr, nullptr), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = Stored();
        row.arrange();
        GS::RpcContext context;
        context.userId = row.caller;
        const GS::RpcOutcome out = core.CallRpc("match3_invite", context, row.payload);
        // Even broken JSON must be answered with an error field and not with a failed RPC.
        ASSERT_FALSE(out.failure);
        const Json reply = Json::parse(out.payload);
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_FALSE(reply["error"].get<std::string>().empty());
        if (!row.error.empty()) {
            EXPECT_EQ(reply["error"], row.error);
        }
        // Covers the version too, so a refusal may not even rewrite the record.
        EXPECT_EQ(Stored(), before);
        // Undo the arrangement for the next row.
        core.Data().DeleteFriends(kA, {kB});
        // Both directions are removed, since one row blocks from B's side and the other from A's.
        core.Data().DeleteFriends(kB, {kA});
        SetEntryCoins(0);
        // An empty change returns the current wallet, and the difference is added: 10 coins get
        // 90, 100 coins get 0.
        AddCoins(kA, 100 - core.Data().UpdateWallet(kA, Json::object()).first.value("coins", 0));
        AddCoins(kB, 100 - core.Data().UpdateWallet(kB, Json::object()).first.value("coins", 0));
        // Without its settings record the arena closed by a row counts as open again.
        core.Data().DeleteObjects(std::nullopt, {{"online_match3", "arenas", kSystem, ""}});
    }
    EXPECT_EQ(Act(kB, "status", kA).value("status", ""), "pending");
}

TEST_F(InviteModule, AChallengeExpiresAfterItsTimeAndAnArenaClosedMeanwhileIsReported) {
    const std::string id = Act(kA, "create", kB, nullptr, 6)["id"];
    CloseArena(6);
    // Closing the arena does not end the challenge; its status carries a boardError beside it.
    EXPECT_EQ(Act(kB, "status", kA).value("boardError", ""), "BOARD_UNAVAILABLE");
    core.Data().DeleteObjects(std::nullopt, {{"online_match3", "arenas", kSystem, ""}});
    // Both times count from the start, not from each other: still pending at 299 seconds, expired
    // at 301.
    core.SetNow(now + 299s);
    EXPECT_EQ(Act(kB, "status", kA).value("status", ""), "pending");
    core.SetNow(now + 301s);
    EXPECT_EQ(Act(kB, "status", kA).value("status", ""), "expired");
    // Accepting too late gives the same error as accepting an unknown id.
    EXPECT_EQ(Act(kB, "accept", kA, id), (Json{{"error", "invitation expired"}}));
}

TEST_F(InviteModule, OnlyThePlayersOfAnAcceptedUnexpiredChallengeEnterItsPrivateQueue) {
    Socket a = Connect(kA), b = Connect(kB), c = Connect(kC);
    const std::string id = Act(kA, "create", kB, nullptr, 3)["id"];
    // Pending: nobody yet.
    EXPECT_EQ(Ticket(a, Private(id), PrivateQuery(id)), "invitation expired");
    Act(kB, "accept", kA, id);
    // Both players are let in with the same id; acceptance is what changed since the refusal
    // above.
    EXPECT_EQ(Ticket(a, Private(id), PrivateQuery(id)), "");
    EXPECT_EQ(Ticket(b, Private(id), PrivateQuery(id)), "");
    // The public queue is untouched.
    const Json publicProps = {{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "public"}};
    EXPECT_EQ(Ticket(c, publicProps, "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public"), "");
    Json other = Private(id);
    // Only the properties say four players; the query built from the id still asks for two.
    other["playerCount"] = "4";
    struct Row {
        const char* what;
        // Points at the sockets above, which must outlive the rows.
        Socket* who;
        Json props;
        std::string query;
        int min, max;
    };
    // Properties and query are varied separately: a ticket marked public whose query asks for the
    // private queue is refused, so checking the properties alone would not be enough.
    const std::vector<Row> rows = {
        {"a stranger with the id", &c, Private(id), PrivateQuery(id), 2, 2},
        {"an empty id", &a, Private(""), PrivateQuery(""), 2, 2},
        {"a long id", &a, Private(std::string(5000, 'a')), PrivateQuery(std::string(5000, 'a')), 2, 2},
        {"an unknown id", &a, Private("0f000000-0000-4000-8000-00000000000f"),
         PrivateQuery("0f000000-0000-4000-8000-00000000000f"), 2, 2},
        {"four players", &a, other, PrivateQuery(id), 2, 4},
        {"another id in the query", &a, Private(id), PrivateQuery("0f000000-0000-4000-8000-00000000000f"), 2, 2},
        {"a public ticket asking for the queue", &c, publicProps, PrivateQuery(id), 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_NE(Ticket(*row.who, row.props, row.query, row.min, row.max), "");
    }
    // Another pair's challenge is not A's to use.
    const std::string theirs = Act(kC, "create", kB, nullptr, 1)["id"];
    Act(kB, "accept", kC, theirs);
    // This challenge is accepted and still valid, so the refusal comes only from A not being one
    // of its players.
    EXPECT_NE(Ticket(a, Private(theirs), PrivateQuery(theirs)), "");
    core.SetNow(now + 301s);
    Socket later = Connect(kB);
    // B is a player of this accepted challenge, so only its age can refuse the ticket: acceptance
    // does not stop the clock.
    EXPECT_EQ(Ticket(later, Private(id), PrivateQuery(id)), "invitation expired");
}

}  // namespace
}  // namespace ChallengeModuleTest
