// The inbox's server module (server/chat_inbox.lua) on the local server, through our client: A on
// the hub with the inbox client, B with a client and socket of its own. Upsert and list, the read
// receipt, the peer's boundary, the caller as owner, and refused payloads that change nothing.
#include <gtest/gtest.h>

#include "chat/services/conversation_metadata_service.h"
#include "two_player_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Services::ConversationMetadataService;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;

// Two routes lead to the module here: `service` goes through the chat client's own layer, while
// `AsA` and `AsB` send raw payloads, so a test can pass fields and types that the service has no
// parameter for. `StoredOf` goes round both and shows what was really written.
class InboxModuleTest : public TwoPlayerFixture {
protected:
    ConversationMetadataService service;
    std::vector<PN::Notification> receivedByB;
    Platform::ScopedConnection onNotification;

    // The subscription is made inside the ConnectBoth callback, which is handed the socket. The
    // connection is kept in a member because the handler appends to `receivedByB` for the whole
    // test, not only during set-up.
    void SetUp() override {
        HubFixture::SetUp();
        ConnectBoth("inbox-device-b-0001", [this](PN::Socket& socket) {
            onNotification = socket.OnNotification([this](const PN::Notification& n) { receivedByB.push_back(n); });
        });
    }
    // A call of one of the module's functions as a client: the reply parsed.
    Json Call(const PN::Session& who, PN::Client& client, const std::string& id, const std::string& payload) {
        auto reply = Run(client.RpcAsync(who, id, payload));
        // This parse throws on a reply that is not JSON, so the helper suits calls whose reply
        // must be well formed.
        return Json::parse(reply.payload);
    }
    Json AsA(const std::string& id, const Json& payload) { return Call(*hub->Session(), *hub->Client(), id, payload.dump()); }
    Json AsB(const std::string& id, const Json& payload) { return Call(*b, *clientB, id, payload.dump()); }
    // An entry is keyed by the peer and owned by the user whose inbox it is in, so `StoredOf(a,
    // b)` and `StoredOf(b, a)` are two separate entries. The read names no calling user
    // (`std::nullopt`), and so it finds entries whose read permission is 0. A missing entry comes
    // back as a null Json, which the tests check with `is_null()`.
    Json StoredOf(const std::string& owner, const std::string& peer) {
        auto found = server.Core().Data().ReadObjects(std::nullopt, {{"chat_inbox", peer, owner, ""}});
        return found.empty() ? Json() : Json::parse(found[0].value);
    }
};

TEST_F(InboxModuleTest, AUpsertsAndListsTheConversationWithB) {
    auto older = std::make_shared<Domain::ChatMessageModel>();
    older->MessageId = "m1";
    older->CreateTimeUnix = 1798000100;
    older->Text = "اول";
    // Copying `older` keeps the remaining fields equal, so the two messages differ only in id,
    // time and text.
    auto newer = std::make_shared<Domain::ChatMessageModel>(*older);
    newer->MessageId = "m2";
    newer->CreateTimeUnix = 1798000200;
    newer->Text = std::string(130, 'x');
    // The newer message goes in first, which makes the next call an out-of-order upsert: time
    // 1798000100 after 1798000200, and with an empty channel id. The checks below then show that
    // neither the time, the last message nor the channel id "4.ab." was overwritten.
    Run(service.UpsertDirectAsync(b->UserId(), "4.ab.", newer));
    Run(service.UpsertDirectAsync(b->UserId(), "", older));  // older: the activity stays
    auto list = Run(service.ListDirectAsync());
    // Both upserts name the same peer, so they must share one entry. The assert also guards the
    // indexing that follows.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->TargetUserId, b->UserId());
    EXPECT_EQ(list[0]->ChannelId, "4.ab.");
    EXPECT_EQ(list[0]->LastActivityUnix, 1798000200);
    ASSERT_TRUE(list[0]->LastMessage);
    EXPECT_EQ(list[0]->LastMessage->MessageId, "m2");
    // The list holds a shortened preview, not the message: 130 characters come back as 117 plus
    // three dots, 120 in all.
    EXPECT_EQ(list[0]->LastMessage->Text, std::string(117, 'x') + "...");
    // Every field of an entry is stored, with read 0 and write 0.
    auto stored = server.Core().Data().ReadObjects(std::nullopt, {{"chat_inbox", b->UserId(), a, ""}});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].permissionRead, 0);
    EXPECT_EQ(stored[0].permissionWrite, 0);
    // Only the presence of a key is checked, so an empty string, 0 or false passes. An upsert that
    // leaves out a field must still store its key.
    for (const char* key : {"channel_id", "conversation_type", "peer_id", "last_activity_unix", "last_read_message_id",
                            "last_read_create_time_unix", "last_message_id", "last_message_preview", "muted", "pinned",
                            "archived"})
        EXPECT_TRUE(Json::parse(stored[0].value).contains(key)) << key;
    // Newest activity first: an upsert without a message is stamped now, after those of 2026-12-23.
    const std::string c = server.Core().SeedAccount("inbox-device-c-0001", "0c000000-0000-4000-8000-00000000000c").id;
    // C needs a seeded account first, since an upsert for a well-formed id without an account is
    // refused, as the refusal test below shows.
    Run(service.UpsertDirectAsync(c, "4.ac.", nullptr));
    auto both = Run(service.ListDirectAsync());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->TargetUserId, c);
    EXPECT_FALSE(both[0]->LastMessage);
    EXPECT_EQ(both[1]->TargetUserId, b->UserId());
}

TEST_F(InboxModuleTest, AMarkReadReachesBAsAReceiptAndBReadsTheBoundaryWhichNeverMovesBack) {
    // No upsert comes before this in the test: marking as read has to work for a conversation that
    // has no entry yet.
    EXPECT_TRUE(Run(service.MarkReadAsync(b->UserId(), "4.ab.", "m5", 1798000500)));
    // The receipt comes through B's socket handler and not in the reply to A's call, so it is
    // drained before counting.
    Drain();
    ASSERT_EQ(receivedByB.size(), 1u);
    EXPECT_EQ(receivedByB[0].code, 104);
    EXPECT_EQ(receivedByB[0].senderId, a);
    EXPECT_FALSE(receivedByB[0].persistent);
    // The whole object is compared, so an extra field in the receipt would fail here as well as a
    // missing one.
    EXPECT_EQ(Json::parse(receivedByB[0].content), (Json{{"message_id", "m5"}, {"create_time_unix", 1798000500}}));
    EXPECT_EQ(AsB("chat_get_peer_read_state", {{"peer_id", a}}),
              (Json{{"success", true}, {"last_read_message_id", "m5"}, {"last_read_create_time_unix", 1798000500}}));
    // The time 1798000300 lies before the stored 1798000500. Such a call still reports success,
    // but it must leave the boundary at m5 and send no second receipt.
    EXPECT_TRUE(Run(service.MarkReadAsync(b->UserId(), "4.ab.", "m3", 1798000300)));
    Drain();
    EXPECT_EQ(receivedByB.size(), 1u);  // nothing new to tell
    EXPECT_EQ(AsB("chat_get_peer_read_state", {{"peer_id", a}})["last_read_message_id"], "m5");
    // B read nothing of A's yet: its entry holds no boundary.
    auto mine = Run(service.GetPeerReadStateAsync(b->UserId()));
    // The expected value is an optional that holds an empty string: the read succeeded and found
    // no boundary. An empty optional would not compare equal.
    EXPECT_EQ(mine.first, std::optional<std::string>(""));
    EXPECT_EQ(mine.second, 0);
    // The receipt was not persistent, so B's stored notifications must stay empty even though the
    // push arrived.
    EXPECT_TRUE(server.Core().Data().ListNotifications(b->UserId(), 100, "").notifications.empty());
}

TEST_F(InboxModuleTest, TheCallerOwnsWhatItWritesAndClientsReachNoEntryDirectly) {
    // B's entry is written before A's call, so there is something that A's payload could overwrite
    // if the owner it names were honoured.
    EXPECT_EQ(AsB("chat_upsert_conversation", {{"peer_id", a}, {"conversation_type", "dm"}, {"last_activity_unix", 5},
                                               {"last_message_id", "b1"}, {"last_message_preview", "from b"}})["success"],
              true);
    // A payload naming another owner changes only the caller's entry.
    EXPECT_EQ(AsA("chat_upsert_conversation", {{"peer_id", b->UserId()}, {"user_id", b->UserId()}, {"owner", b->UserId()},
                                               {"last_activity_unix", 9}, {"last_message_preview", "from a"}})["success"],
              true);
    // The same pair of users gives two entries, each with its own writer's preview. The extra
    // `user_id` and `owner` fields did not make A's call fail; they just had no effect.
    EXPECT_EQ(StoredOf(b->UserId(), a)["last_message_preview"], "from b");
    EXPECT_EQ(StoredOf(a, b->UserId())["last_message_preview"], "from a");
    auto listB = AsB("chat_list_conversations", Json::object());
    ASSERT_EQ(listB["conversations"].size(), 1u);
    EXPECT_EQ(listB["conversations"][0]["last_message_preview"], "from b");
    // Storage calls of the clients see and change nothing of the inbox.
    auto read = Run(hub->Client()->ReadStorageObjectsAsync(*hub->Session(), {{"chat_inbox", a, b->UserId(), ""},
                                                                            {"chat_inbox", b->UserId(), a, ""}}));
    // A asks for B's entry and also for its own. Both stay hidden, because read permission 0 shuts
    // out even the owner when the read comes from a client.
    EXPECT_TRUE(read.empty());
    auto write = hub->Client()->WriteStorageObjectsAsync(*hub->Session(), {{"chat_inbox", b->UserId(), R"({"pinned":true})", "", 0, 0}});
    // The write is expected to fail, so the task is finished and then inspected, instead of being
    // unwrapped with Run.
    ASSERT_TRUE(Finish(write));
    EXPECT_FALSE(write.IsCompletedSuccessfully());
    EXPECT_EQ(StoredOf(a, b->UserId())["pinned"], false);
}

TEST_F(InboxModuleTest, RefusedPayloadsAnswerFalseAndChangeNothing) {
    // A valid entry is in place before the refusals. Most rows below name the same peer, so a
    // payload that was applied in part before being refused would show up as a change to this
    // entry.
    AsA("chat_upsert_conversation", {{"peer_id", b->UserId()}, {"last_activity_unix", 7}, {"last_message_preview", "kept"}});
    const Json before = StoredOf(a, b->UserId());
    const std::string unknown = "0e000000-0000-4000-8000-00000000000e";
    // Payloads are kept as text so that broken JSON, an empty string and a root that is no object
    // can stand beside well-formed objects with one bad field. The number rows show that 8 is
    // taken neither as the string "8" nor as 8.5.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"chat_upsert_conversation", Json{{"peer_id", a}, {"last_activity_unix", 8}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", unknown}, {"last_activity_unix", 8}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", "not-a-user"}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", 12}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_activity_unix", "8"}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_activity_unix", 8.5}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_message_preview", 3}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"conversation_type", "group"}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_read_message_id", ""}}.dump()},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_read_message_id", "r"}, {"last_read_create_time_unix", "1"}}.dump()},
        {"chat_mark_read", Json{{"peer_id", b->UserId()}, {"message_id", 5}}.dump()},
        {"chat_mark_read", Json{{"peer_id", a}, {"message_id", "m"}}.dump()},
        {"chat_mark_read", Json{{"peer_id", b->UserId()}, {"message_id", "m"}, {"create_time_unix", "soon"}}.dump()},
        {"chat_get_peer_read_state", Json{{"peer_id", unknown}}.dump()},
        {"chat_upsert_conversation", "[1,2]"},
        {"chat_upsert_conversation", "not json"},
        {"chat_upsert_conversation", ""},
        {"chat_upsert_conversation", std::string(60, '[') + std::string(60, ']')},
        {"chat_upsert_conversation", Json{{"peer_id", b->UserId()}, {"last_message_preview", std::string(10000, 'x')}}.dump()},
        {"chat_list_conversations", "[1]"},
    };
    for (const auto& [id, payload] : refused) {
        auto reply = Run(hub->Client()->RpcAsync(*hub->Session(), id, payload));
        // With exceptions off, a reply that is not JSON gives a discarded value here instead of a
        // parse error.
        Json answer = Json::parse(reply.payload, nullptr, false);
        // The default is true, so a reply without a `success` field fails the check and does not
        // pass as a refusal.
        EXPECT_EQ(answer.value("success", true), false) << id << " " << payload.substr(0, 80);
        EXPECT_TRUE(answer.contains("error")) << payload.substr(0, 80);
    }
    EXPECT_EQ(StoredOf(a, b->UserId()), before);
    // Neither the unknown peer nor A itself may have gained an entry from the refused calls.
    EXPECT_TRUE(StoredOf(a, unknown).is_null());
    EXPECT_TRUE(StoredOf(a, a).is_null());
    // The refused `chat_mark_read` calls must not notify B; draining first lets a wrongly sent
    // receipt arrive before the check.
    Drain();
    EXPECT_TRUE(receivedByB.empty());
}

TEST_F(InboxModuleTest, AnEntryDamagedByHandIsLeftOutOfTheList) {
    AsA("chat_upsert_conversation", {{"peer_id", b->UserId()}, {"last_activity_unix", 7}});
    // These writes go straight to storage with no calling user, so the module's own checks never
    // see the values.
    GlimmarkServer::StorageWrite damaged;
    damaged.collection = "chat_inbox";
    damaged.key = "not a user id";
    damaged.userId = a;
    damaged.value = Json{{"last_activity_unix", "later"}};
    damaged.permissionRead = damaged.permissionWrite = 0;
    server.Core().Data().WriteObjects(std::nullopt, {damaged});
    // The struct is used again: only key and value change, while collection, owner and the 0
    // permissions carry over.
    damaged.key = "0f000000-0000-4000-8000-00000000000f";
    damaged.value = Json{{"last_activity_unix", {{"deep", {1, 2}}}}, {"muted", "yes"}, {"peer_id", 4}};
    server.Core().Data().WriteObjects(std::nullopt, {damaged});
    auto list = Run(service.ListDirectAsync());
    ASSERT_EQ(list.size(), 2u);  // the one with a user id as its key reads with defaults
    for (const auto& s : list) EXPECT_NE(s->TargetUserId, "not a user id");
    // `damaged.key` still holds the second key. The entry is found by it although its stored
    // `peer_id` is the number 4, so the listed user comes from the key. The nested object read as
    // a time gives 0, and "yes" as a flag gives false.
    for (const auto& s : list)
        if (s->TargetUserId == damaged.key) {
            EXPECT_EQ(s->LastActivityUnix, 0);
            EXPECT_FALSE(s->IsMuted);
        }
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
