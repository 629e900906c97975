// The realtime socket through its callbacks: greeting, status, RPCs, errors and closes.
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// The test shares the sink with the connection, so it can read what was sent even after a close.
// Members are destroyed in reverse order, so the connection goes before this reference to its
// sink.
struct Connected {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<RealtimeConnection> connection;
};

// The token must be valid: a refused upgrade yields an HttpResponse, and std::get then throws.
// OnOpened is called by hand because no network layer does it here.
Connected Connect(Core& core, const std::string& token, bool status) {
    Connected c;
    HttpRequest upgrade{"GET", "/ws?token=" + UrlEncode(token) + "&status=" + (status ? "true" : "false") + "&lang=en", {}, ""};
    auto opened = core.OpenRealtime(upgrade, c.sink);
    c.connection = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
    c.connection->OnOpened();
    return c;
}

class Realtime : public ::testing::Test {
protected:
    void SetUp() override {
        core.SeedAccount("socket-device-1", user, "sockets");
        core.RegisterRpc("echo", [](const RpcContext&, const std::string& p) { return p; });
        // EnvelopesAndTheirReplies expects this throw back as an error reply with code 7 and the
        // same text.
        core.RegisterRpc("explode", [](const RpcContext&, const std::string&) -> std::string { throw ApiError(kInternal, "boom"); });
        // The token is issued for the account seeded above, so it comes last.
        token = core.IssueToken(user);
    }
    Core core;
    std::string user = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    std::string token;
};

TEST_F(Realtime, ABadTokenIsRefusedAtTheUpgrade) {
    auto sink = std::make_shared<RecordingSink>();
    // The last target is a genuine token with one character added, so being nearly right is not
    // enough.
    for (const std::string& target : std::vector<std::string>{"/ws", "/ws?token=garbage", "/ws?token=" + token + "x"}) {
        auto opened = core.OpenRealtime({"GET", target, {}, ""}, sink);
        // This must be fatal, since std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(opened)) << target;
        EXPECT_EQ(std::get<HttpResponse>(opened).status, 401);
    }
}

TEST_F(Realtime, StatusGreetsThenUpdatesInOneEvent) {
    Connected c = Connect(core, token, true);
    ASSERT_EQ(c.sink->sent.size(), 1u);
    const Json& hello = c.sink->sent[0]["status_presence_event"];
    EXPECT_EQ(hello["joins"][0]["user_id"], user);
    EXPECT_EQ(hello["joins"][0]["status"], "");
    // Nobody asked for the greeting, so it carries no cid.
    EXPECT_FALSE(c.sink->sent[0].contains("cid"));

    c.connection->OnText(R"({"cid":"1","status_update":{"status":"busy"}})");
    // The count includes the greeting: then come the reply with the cid and, after it, the event.
    ASSERT_EQ(c.sink->sent.size(), 3u);
    EXPECT_EQ(c.sink->sent[1], Json({{"cid", "1"}}));
    // One event holds both sides of the change: the new status joins and the old empty one leaves.
    const Json& event = c.sink->sent[2]["status_presence_event"];
    EXPECT_EQ(event["joins"][0]["status"], "busy");
    EXPECT_EQ(event["leaves"][0]["status"], "");

    // A second session of the user sees the first one leave.
    Connected other = Connect(core, token, false);
    // The second session has to be open before this close, or nobody would be there to see it.
    c.connection->OnClosed();
    ASSERT_FALSE(other.sink->sent.empty());
    EXPECT_EQ(other.sink->sent.back()["status_presence_event"]["leaves"][0]["status"], "busy");
}

// All rows share one connection, so each error reply must also leave the socket usable for the
// next row. party_create is a known message that is not served and gets an error, whereas the
// unknown name in the next test closes the socket.
TEST_F(Realtime, EnvelopesAndTheirReplies) {
    Connected c = Connect(core, token, false);
    struct Row {
        const char* frame;
        Json reply;
    } rows[] = {
        {R"({"cid":"2","ping":{}})", {{"cid", "2"}, {"pong", Json::object()}}},
        {R"({"ping":{}})", {{"pong", Json::object()}}},
        {R"({"cid":"3","rpc":{"id":"echo","payload":"{\"a\":1}"}})", {{"cid", "3"}, {"rpc", {{"id", "echo"}, {"payload", "{\"a\":1}"}}}}},
        {R"({"cid":"4","rpc":{"id":"missing"}})", {{"cid", "4"}, {"error", {{"code", 6}, {"message", "RPC function not found"}}}}},
        {R"({"cid":"5","rpc":{"id":"explode"}})", {{"cid", "5"}, {"error", {{"code", 7}, {"message", "boom"}}}}},
        {R"({"cid":"6","rpc":{}})", {{"cid", "6"}, {"error", {{"code", 3}, {"message", "RPC ID must be set"}}}}},
        {R"({"cid":"7","party_create":{}})", {{"cid", "7"}, {"error", {{"code", 1}, {"message", "Unrecognized message."}}}}},
    };
    for (const Row& row : rows) {
        // Clearing first makes element 0 the reply to this row.
        c.sink->sent.clear();
        c.connection->OnText(row.frame);
        ASSERT_EQ(c.sink->sent.size(), 1u) << row.frame;
        EXPECT_EQ(c.sink->sent[0], row.reply) << row.frame;
    }
    EXPECT_TRUE(c.sink->closes.empty());
}

TEST_F(Realtime, UnreadableFramesCloseOnlyTheirSocket) {
    // The oversized frame, with a payload of 5000 characters, is the only one to close with 1009,
    // WebSocket's code for a message too big; the others close with 0.
    struct Row {
        std::string frame;
        int close;
    } rows[] = {
        {"not json", 0},
        {R"({"cid":"1","no_such_message":{}})", 0},
        {R"({"cid":1,"ping":{}})", 0},
        {R"({"cid":"1","ping":{},"pong":{}})", 0},
        {R"({"cid":"1","ping":[]})", 0},
        {std::string(70, '[') + std::string(70, ']'), 0},
        {R"({"cid":"1","rpc":{"id":"echo","payload":")" + std::string(5000, 'a') + "\"}}", 1009},
    };
    Connected bystander = Connect(core, token, false);
    for (const Row& row : rows) {
        // Each row gets a new connection because the frame ends it.
        Connected c = Connect(core, token, false);
        c.connection->OnText(row.frame);
        EXPECT_EQ(c.sink->closes, std::vector<int>{row.close}) << row.frame.substr(0, 60);
        // The close is the whole answer; no error message goes out before it.
        EXPECT_TRUE(c.sink->sent.empty());
        c.connection->OnClosed();
    }
    bystander.connection->OnText(R"({"cid":"9","ping":{}})");
    // The bystander belongs to the same user, yet its pong is the only message it has received:
    // none of the seven closed sockets reached it.
    ASSERT_EQ(bystander.sink->sent.size(), 1u);
    EXPECT_TRUE(bystander.sink->closes.empty());
}

}  // namespace
}  // namespace GlimmarkServerTest
