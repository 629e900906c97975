// The inbox's client side on a hub over the in-memory fake, its server functions scripted in
// C++: the exact payloads, which entries are listed, the preview cut, the mark-read fallback and
// the neutral results of replies that do not read.
#include <gtest/gtest.h>

#include "chat/services/conversation_metadata_service.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Services::ConversationMetadataService;
using Json = nlohmann::json;

// Runs the inbox client's calls against server functions whose replies a test scripts by function
// id. SetUp registers one handler for each function and connects the hub; a test then fills the
// reply map, runs service calls to their end and compares the results with what the fake server
// recorded. The handlers read the map when they are called, so replies can change between two
// calls of one test. The recorded requests are shared state: they pile up until they are cleared,
// so a test that checks for silence clears them first.
class InboxClientTest : public HubFixture {
protected:
    // The clock is fixed, so a payload that falls back to the current time can be compared
    // exactly: an upsert without a message sends 1798000123 as its last activity.
    ConversationMetadataService service{{}, [] { return std::int64_t{1798000123}; }};
    std::map<std::string, std::string> replies;  // function id → reply payload

    void SetUp() override {
        HubFixture::SetUp();
        for (const char* id : {"chat_list_conversations", "chat_upsert_conversation", "chat_mark_read",
                               "chat_get_peer_read_state"})
            server.SetRpc(id, [this, id = std::string(id)](const GlimmarkServer::RpcContext&, const std::string&) {
                // An id without a scripted reply throws, so clearing the map turns all four
                // functions into failing ones.
                auto it = replies.find(id);
                if (it == replies.end()) throw std::runtime_error("no reply scripted");
                return it->second;
            });
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        ASSERT_TRUE(connect.Result());
        // Drops the requests of the login, so a test starts with an empty record.
        server.ClearRequests();
    }
    // The payloads the server functions got, in order.
    std::vector<std::pair<std::string, std::string>> Calls() {
        std::vector<std::pair<std::string, std::string>> out;
        // "/v2/rpc/" is 8 characters long, so substr(8) leaves the function id. The request body
        // is a JSON string that holds the payload, so parsing it takes off one layer of quoting
        // and gives the payload text as the client wrote it.
        for (auto& r : server.Requests("http", "POST"))
            if (r.path.rfind("/v2/rpc/", 0) == 0) out.emplace_back(r.path.substr(8), Json::parse(r.body).get<std::string>());
        return out;
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        // EXPECT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
};

TEST_F(InboxClientTest, EachCallSendsItsExactPayload) {
    replies["chat_upsert_conversation"] = R"({"success":true})";
    replies["chat_mark_read"] = R"({"success":true})";
    replies["chat_get_peer_read_state"] = R"({"success":true})";
    auto message = std::make_shared<Domain::ChatMessageModel>();
    message->MessageId = "m1";
    message->CreateTimeUnix = 1798000000;
    message->Text = "  سلام  ";
    Run(service.UpsertDirectAsync("peer", "4.me.peer.", message));
    // No channel and no message: the empty channel id goes out as null, the activity comes from
    // the clock, the message id is null and the preview is an empty string.
    Run(service.UpsertDirectAsync("peer", "", nullptr));
    // A create time of 0 means unknown and is sent as null, here and in the second mark-read
    // below.
    EXPECT_TRUE(Run(service.UpsertReadStateAsync("peer", "4.me.peer.", "m1", 0)));
    EXPECT_TRUE(Run(service.MarkReadAsync("peer", "", "m2", 1798000001)));
    EXPECT_TRUE(Run(service.MarkReadAsync("peer", "4.me.peer.", "m3", 0)));
    Run(service.GetPeerReadStateAsync("peer"));
    // Payloads are compared as text, so the order of the keys matters, and so does the difference
    // between null and a key left out.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"chat_upsert_conversation",
         R"({"peer_id":"peer","conversation_type":"dm","channel_id":"4.me.peer.","last_activity_unix":1798000000,"last_message_id":"m1","last_message_preview":"سلام"})"},
        {"chat_upsert_conversation",
         R"({"peer_id":"peer","conversation_type":"dm","channel_id":null,"last_activity_unix":1798000123,"last_message_id":null,"last_message_preview":""})"},
        {"chat_upsert_conversation",
         R"({"peer_id":"peer","conversation_type":"dm","channel_id":"4.me.peer.","last_read_message_id":"m1","last_read_create_time_unix":null})"},
        {"chat_mark_read",
         R"({"peer_id":"peer","conversation_type":"dm","channel_id":null,"message_id":"m2","create_time_unix":1798000001})"},
        {"chat_mark_read",
         R"({"peer_id":"peer","conversation_type":"dm","channel_id":"4.me.peer.","message_id":"m3","create_time_unix":null})"},
        {"chat_get_peer_read_state", R"({"peer_id":"peer"})"}};
    EXPECT_EQ(Calls(), expected);
}

TEST_F(InboxClientTest, ArchivedAndGroupEntriesAreDroppedAndAnEntryWithoutAMessageKeepsItsActivity) {
    // Of the five entries, "a" and "d" remain: "b" is archived, "c" is a group and the null is
    // skipped. The "DM" of "d" shows that the type is matched without regard to case.
    replies["chat_list_conversations"] = Json{
        {"success", true},
        {"conversations",
         {{{"peer_id", "a"}, {"conversation_type", "dm"}, {"channel_id", "4.a.me."}, {"last_activity_unix", 50},
           {"last_message_id", "m"}, {"last_message_preview", "hi"}, {"last_read_message_id", "r"},
           {"last_read_create_time_unix", 40}, {"pinned", true}, {"muted", true}},
          {{"peer_id", "b"}, {"conversation_type", "dm"}, {"archived", true}},
          {{"peer_id", "c"}, {"conversation_type", "group"}},
          nullptr,
          {{"peer_id", "d"}, {"conversation_type", "DM"}, {"last_activity_unix", 70}}}}}.dump();
    auto list = Run(service.ListDirectAsync());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->TargetUserId, "a");
    EXPECT_EQ(list[0]->TargetUser->UserId, "a");
    ASSERT_TRUE(list[0]->LastMessage);
    EXPECT_EQ(list[0]->LastMessage->MessageId, "m");
    EXPECT_EQ(list[0]->LastMessage->Text, "hi");
    EXPECT_EQ(list[0]->LastMessage->ChannelId, "4.a.me.");
    // The entry has no message time of its own, so the last message takes the conversation's last
    // activity, 50.
    EXPECT_EQ(list[0]->LastMessage->CreateTimeUnix, 50);
    EXPECT_EQ(list[0]->LastReadMessageId, "r");
    EXPECT_EQ(list[0]->LastReadCreateTimeUnix, 40);
    EXPECT_TRUE(list[0]->IsPinned);
    EXPECT_TRUE(list[0]->IsMuted);
    EXPECT_EQ(list[1]->TargetUserId, "d");
    // "d" names no last message id, so no message is made up for it, yet its activity of 70 is
    // kept.
    EXPECT_FALSE(list[1]->LastMessage);
    EXPECT_EQ(list[1]->LastActivityUnix, 70);
    EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, std::string>>{{"chat_list_conversations", "{}"}}));
}

// Lengths count UTF-16 units. Text over 120 units keeps at most 117 and gets three dots, 120 in
// all. With 116 letters before the emoji, a cut at 117 would halve the pair, so the whole emoji
// goes and 119 units remain; with 115 letters the pair ends exactly at 117 and stays. A byte that
// is not valid UTF-8 becomes U+FFFD.
TEST(InboxPreview, IsTrimmedAndCutAt120Utf16UnitsWithoutSplittingAPair) {
    const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units
    struct Row {
        const char* what;
        std::string text, expected;
    };
    const Row rows[] = {
        {"121 units", std::string(121, 'a'), std::string(117, 'a') + "..."},
        {"exactly 120", std::string(120, 'b'), std::string(120, 'b')},
        {"spaces around", "  salam \n", "salam"},
        {"blank", " \t ", ""},
        {"a pair across the cut", std::string(116, 'c') + smile + "tail", std::string(116, 'c') + "..."},
        {"a pair before the cut", std::string(115, 'd') + smile + "tail", std::string(115, 'd') + smile + "..."},
        {"120 units with a pair", std::string(118, 'e') + smile, std::string(118, 'e') + smile},
        {"broken bytes", std::string("x\xFFy"), "x\xEF\xBF\xBDy"},
    };
    for (const Row& r : rows) EXPECT_EQ(ConversationMetadataService::TruncatePreview(r.text), r.expected) << r.what;
}

// An unconfirmed mark-read is followed by a read-state upsert, whose answer then decides the
// result: true in the first call, false in the second.
TEST_F(InboxClientTest, AMarkReadTheServerDoesNotConfirmFallsBackToTheReadStateUpsert) {
    replies["chat_mark_read"] = R"({"success":false,"error":"unknown"})";
    replies["chat_upsert_conversation"] = R"({"success":true})";
    EXPECT_TRUE(Run(service.MarkReadAsync("peer", "4.me.peer.", "m9", 1798000009)));
    replies["chat_upsert_conversation"] = R"({"success":false})";
    EXPECT_FALSE(Run(service.MarkReadAsync("peer", "4.me.peer.", "m9", 1798000009)));
    auto calls = Calls();
    // Two calls for each mark-read, so index 1 is the fallback of the first one. It must carry the
    // same message id and time.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].first, "chat_upsert_conversation");
    EXPECT_EQ(Json::parse(calls[1].second)["last_read_message_id"], "m9");
    EXPECT_EQ(Json::parse(calls[1].second)["last_read_create_time_unix"], 1798000009);
    // Blank arguments make no call at all.
    server.ClearRequests();
    EXPECT_FALSE(Run(service.MarkReadAsync("", "c", "m", 1)));
    EXPECT_FALSE(Run(service.MarkReadAsync("peer", "c", " ", 1)));
    auto none = Run(service.GetPeerReadStateAsync("  "));
    EXPECT_FALSE(none.first);
    EXPECT_EQ(none.second, 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InboxClientTest, RepliesThatDoNotReadGiveTheNeutralResultsAndALogLine) {
    // The last reply is 200 open brackets, deeply nested and never closed.
    const std::vector<std::string> bad = {"", "not json", "[1]", R"({"success":"yes"})", R"({})",
                                          R"({"success":true,"conversations":{"a":1}})", std::string(200, '[')};
    for (const std::string& reply : bad) {
        replies["chat_list_conversations"] = reply;
        replies["chat_upsert_conversation"] = reply;
        replies["chat_get_peer_read_state"] = reply;
        const int before = LinesContaining("[Chat]");
        EXPECT_TRUE(Run(service.ListDirectAsync()).empty()) << reply;
        // One reply does say success, with conversations of the wrong type: the list reads it as
        // empty, while the upsert looks at the flag and counts it as confirmed.
        const bool confirms = reply.find(R"("success":true)") != std::string::npos;
        EXPECT_EQ(Run(service.UpsertReadStateAsync("peer", "c", "m", 5)), confirms) << reply;
        auto state = Run(service.GetPeerReadStateAsync("peer"));
        if (reply.find("success") == std::string::npos) {
            EXPECT_FALSE(state.first) << reply;
            EXPECT_EQ(state.second, 0) << reply;
        }
        // The three calls together must log at least one line for each bad reply.
        EXPECT_GE(LinesContaining("[Chat]"), before + 1) << reply;
    }
    // Wrong types inside a readable reply read as their defaults.
    replies["chat_get_peer_read_state"] = R"({"success":true,"last_read_message_id":7,"last_read_create_time_unix":"x"})";
    auto state = Run(service.GetPeerReadStateAsync("peer"));
    EXPECT_FALSE(state.first);
    EXPECT_EQ(state.second, 0);
    // A failing server function and a missing one are neutral too.
    replies.clear();
    EXPECT_TRUE(Run(service.ListDirectAsync()).empty());
    // Both the mark-read and its fallback upsert throw on the server here.
    EXPECT_FALSE(Run(service.MarkReadAsync("peer", "c", "m", 5)));
    auto upsert = service.UpsertDirectAsync("peer", "c", nullptr);
    ASSERT_TRUE(Finish(upsert));
    // The task is inspected itself: the server's failure must not reach the caller as a failed
    // task.
    EXPECT_TRUE(upsert.IsCompletedSuccessfully());
}

TEST_F(InboxClientTest, WithoutALoginNothingIsCalled) {
    hub.reset();
    // Cleared after the hub is gone, so nothing sent before or during its end is counted. The
    // check below takes requests of every kind.
    server.ClearRequests();
    EXPECT_TRUE(Run(service.ListDirectAsync()).empty());
    EXPECT_FALSE(Run(service.MarkReadAsync("peer", "c", "m", 5)));
    EXPECT_FALSE(Run(service.GetPeerReadStateAsync("peer")).first);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
