// Quick chat in the online match handler (server/online_match3_chat.lua through
// server/online_match3.lua) on the local server's core with a stepped clock: the catalogue to the
// asker alone, the relay to every player with one sequence, the rate limit, refusals, the times
// chat is answered and bad input.
#include <gtest/gtest.h>

#include "online_match_server_fixture.h"

namespace Quillmoor::Online::MatchServerTest {
namespace {

using namespace std::chrono_literals;

// The decoded op-4 messages among the envelopes.
std::vector<Json> ChatOf(const std::vector<Json>& envelopes) {
    std::vector<Json> out;
    for (const Json& j : envelopes) {
        if (!j.contains("match_data") || j["match_data"].value("op_code", "") != "4") continue;
        out.push_back(Json::parse(*GlimmarkServer::Base64Decode(j["match_data"].value("data", ""))));
    }
    return out;
}

struct ChatDuel {
    MatchServer server;
    Socket a, b;
    std::string id;

    ChatDuel() {
        a = server.Connect(1);
        b = server.Connect(2);
        id = server.Create({{"players", {a.userId, b.userId}}, {"playerCount", 2}});
        server.Join(a, id);
        server.Join(b, id);
    }
    void Chat(Socket& s, const std::string& bytes) {
        server.SendRaw(s, id, bytes, 3);
        server.Advance(100ms);
    }
    void Chat(Socket& s, const Json& message) { Chat(s, message.dump()); }
    static Json SendOf(const std::string& messageId, int sequence) {
        return Json{{"type", "chat_send"}, {"messageId", messageId}, {"sequence", sequence}};
    }
};

TEST(QuickChatServer, CatalogueRelayRateAndRefusals) {
    ChatDuel d;
    // In the pregame nothing is answered.
    d.server.Run(1000ms);
    d.a.Take();
    d.Chat(d.a, Json{{"type", "chat_config"}});
    d.Chat(d.a, ChatDuel::SendOf("chat_hello", 1));
    EXPECT_TRUE(ChatOf(d.a.Take()).empty());
    EXPECT_TRUE(ChatOf(d.b.Take()).empty());

    d.server.Run(3100ms);
    d.a.Take();
    d.b.Take();
    d.Chat(d.a, Json{{"type", "chat_config"}});
    const std::vector<Json> config = ChatOf(d.a.Take());
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0]["type"], "chat_config");
    EXPECT_EQ(config[0]["matchId"], d.id);
    EXPECT_EQ(config[0]["config"]["version"], 1);
    ASSERT_GE(config[0]["config"]["messages"].size(), 8u);
    for (const Json& m : config[0]["config"]["messages"]) {
        EXPECT_TRUE(m["id"].is_string() && m["text"].is_string() && m["enabled"].is_boolean() && m["order"].is_number()) << m.dump();
    }
    EXPECT_TRUE(ChatOf(d.b.Take()).empty()) << "the catalogue reached the other player";

    // One relay to both, with the same sequence; the sender is the presence.
    d.Chat(d.a, Json{{"type", "chat_send"}, {"messageId", "chat_hello"}, {"sequence", 1}, {"senderId", d.b.userId}});
    const std::vector<Json> toA = ChatOf(d.a.Take()), toB = ChatOf(d.b.Take());
    ASSERT_EQ(toA.size(), 1u);
    ASSERT_EQ(toB.size(), 1u);
    EXPECT_EQ(toA[0], toB[0]);
    EXPECT_EQ(toA[0]["type"], "chat_message");
    EXPECT_EQ(toA[0]["matchId"], d.id);
    EXPECT_EQ(toA[0]["sequence"], 1);
    EXPECT_EQ(toA[0]["senderId"], d.a.userId);
    EXPECT_EQ(toA[0]["text"], "سلام 👋");

    // 0.5 s later: too fast. The other player's first send is its own.
    d.server.Run(400ms);
    d.Chat(d.a, ChatDuel::SendOf("chat_cool", 2));
    std::vector<Json> refused = ChatOf(d.a.Take());
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["type"], "chat_error");
    EXPECT_EQ(refused[0]["reason"], "rate_limited");
    EXPECT_TRUE(ChatOf(d.b.Take()).empty());
    d.Chat(d.b, ChatDuel::SendOf("chat_its_me", 1));
    const std::vector<Json> named = ChatOf(d.a.Take());
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]["sequence"], 2);
    EXPECT_EQ(named[0]["text"], "Username:**player2** اینجاست!");
    d.b.Take();

    d.server.Run(1100ms);
    d.Chat(d.a, ChatDuel::SendOf("chat_no_such_phrase", 3));
    refused = ChatOf(d.a.Take());
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["reason"], "unknown_message");
    EXPECT_TRUE(ChatOf(d.b.Take()).empty());
}

TEST(QuickChatServer, BadDataIsIgnoredAndTheMatchGoesOn) {
    ChatDuel d;
    d.server.Run(4100ms);
    d.a.Take();
    for (const std::string& bytes : {std::string("not json"), std::string("{}"), std::string("[1,2]"),
                                     Json{{"type", 7}}.dump(), Json{{"type", "chat_send"}, {"messageId", 5}}.dump(),
                                     // As long an id as a socket frame of 4 KB holds.
                                     ChatDuel::SendOf("chat_" + std::string(2000, 'a'), 1).dump()}) {
        d.Chat(d.a, bytes);
        EXPECT_TRUE(ChatOf(d.a.Take()).empty()) << bytes.substr(0, 40);
    }
    EXPECT_FALSE(d.server.core().LiveMatches().empty());
    d.Chat(d.a, Json{{"type", "chat_config"}});
    EXPECT_EQ(ChatOf(d.a.Take()).size(), 1u);
}

// The operator's catalogue, a storage object of the system user, replaces the built-in one.
TEST(QuickChatServer, AnOperatorCatalogueReplacesTheBuiltInOne) {
    ChatDuel d;
    GlimmarkServer::StorageWrite w;
    w.collection = "online_match3";
    w.key = "quick_chat";
    w.userId = "00000000-0000-0000-0000-000000000000";
    w.value = {{"version", 4}, {"messages", {{{"id", "chat_only"}, {"text", "فقط این"}, {"enabled", true}, {"order", 1}}}}};
    w.permissionRead = 2;
    w.permissionWrite = 0;
    d.server.core().Data().WriteObjects(std::nullopt, {w});
    d.server.Run(4100ms);
    d.a.Take();
    d.Chat(d.a, Json{{"type", "chat_config"}});
    const std::vector<Json> config = ChatOf(d.a.Take());
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0]["config"]["version"], 4);
    EXPECT_EQ(config[0]["config"]["messages"].size(), 1u);
    d.Chat(d.a, ChatDuel::SendOf("chat_hello", 1));
    EXPECT_EQ(ChatOf(d.a.Take()).at(0)["reason"], "unknown_message");
}

}  // namespace
}  // namespace Quillmoor::Online::MatchServerTest
