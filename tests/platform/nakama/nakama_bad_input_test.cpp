// Random and mutated bytes into the reply readers, the envelope decoder and the token decoder,
// and random frames from the server into a live socket: clear errors, no crash, no hang, and a
// new socket works afterwards. The counts are printed.
#include <gtest/gtest.h>

#include <cstdio>

#include "nakama_test_util.h"
#include "platform/nakama/api_types.h"
#include "platform/nakama/client.h"
#include "platform/nakama/envelope.h"
#include "platform/nakama/session.h"
#include "platform/nakama/socket.h"
#include "platform/random/seeded_random.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using namespace NakamaTest;

// Returns a damaged copy of `text`, made by a handful of random edits applied one after another.
// With `ascii` set, the replacement byte is drawn from 32 upwards and the inserted runs are plain
// characters too, so an ASCII input stays readable text.
std::string Mutate(std::string text, SeededRandom& random, bool ascii = false) {
    const int edits = random.Next(1, 6);
    for (int i = 0; i < edits; ++i) {
        const int kind = random.Next(5);
        // `Next(n)` stays below n, so on non-empty text `at` names an existing byte and an
        // insertion lands before the last byte at the latest. Empty text has no index to draw,
        // hence the 0.
        const std::size_t at =
            text.empty() ? 0 : static_cast<std::size_t>(random.Next(static_cast<int>(text.size())));
        const char byte = static_cast<char>(ascii ? random.Next(32, 127) : random.Next(256));
        // Kinds 0 and 2 need a byte to work on. On empty text they fall through to the last
        // branch, which inserts a run of one of `[`, `{`, a quote or a backslash, so text cut to
        // nothing can grow again.
        if (kind == 0 && !text.empty())
            text[at] = byte;
        else if (kind == 1)
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
        else if (kind == 2 && !text.empty())
            text.erase(at, static_cast<std::size_t>(random.Next(1, 8)));
        else if (kind == 3)
            text.resize(at);
        else
            text.insert(at,
                        std::string(static_cast<std::size_t>(random.Next(1, 200)), "[{\"\\"[random.Next(4)]));
    }
    return text;
}

// Unstructured input. The length can be 0, and zero bytes may sit in the middle, which is why the
// string is built by length and then filled.
std::string RandomBytes(SeededRandom& random) {
    std::string out(static_cast<std::size_t>(random.Next(0, 300)), '\0');
    for (char& c : out) c = static_cast<char>(random.Next(256));
    return out;
}

// Valid replies to damage. The score is the largest signed 64-bit value written as text, so one
// extra digit pushes it out of range.
const std::vector<std::string> kReplies = {
    R"({"user":{"id":"u","username":"n","metadata":"{}","edge_count":"3"},"wallet":"{}","devices":[{"id":"d"}]})",
    R"({"objects":[{"collection":"c","key":"k","user_id":"u","value":"{\"a\": 1}","version":"v","permission_read":1}]})",
    R"({"records":[{"leaderboard_id":"b","owner_id":"o","score":"9223372036854775807","rank":"1"}],"next_cursor":"x"})",
    R"({"acks":[{"collection":"c","key":"k","version":"v","user_id":"u"}]})",
    R"({"users":[{"id":"a","online":true}]})",
};
// One frame of each sort: a reply with a `cid`, a push without one, an error reply, and a bare
// acknowledgement that holds nothing but its `cid`.
const std::vector<std::string> kFrames = {
    R"({"cid":"1","rpc":{"id":"echo","payload":"x"}})",
    R"({"status_presence_event":{"joins":[{"user_id":"u","status":""}]}})",
    R"({"cid":"2","error":{"code":3,"message":"bad"}})",
    R"({"cid":"3"})",
};

TEST(NakamaBadInputTest, ParsersGiveClearErrorsOnRandomAndMutatedBytes) {
    // The fixed seed makes each run draw the same inputs, so a failure can be repeated.
    SeededRandom random(20261228);
    int replies = 0, replyErrors = 0, frames = 0, frameErrors = 0, tokens = 0, tokenErrors = 0;
    const std::string goodToken = MakeToken({{"uid", "u"}, {"exp", 1900000000}, {"vrs", {{"k", "v"}}}});
    for (int i = 0; i < 6000; ++i) {
        // One round in five uses purely random bytes, 1200 of the 6000. The rest start from valid
        // text, which gets further into the readers than noise does.
        const bool pure = i % 5 == 0;
        std::string reply = pure ? RandomBytes(random) : Mutate(kReplies[i % kReplies.size()], random);
        ++replies;
        // The same object goes through all five readers, so they also meet replies meant for
        // another call. The first throw ends the chain, and a reply is counted as refused at most
        // once. Only `ReplyError` is caught: any other exception escapes and fails the test.
        try {
            Json json = ApiCodec::ParseObject(reply);
            ApiCodec::ReadAccount(json);
            ApiCodec::ReadObjects(json);
            ApiCodec::ReadRecordList(json);
            ApiCodec::ReadAcks(json);
            ApiCodec::ReadUsers(json);
        } catch (const ReplyError&) {
            ++replyErrors;
        }
        std::string frame = pure ? RandomBytes(random) : Mutate(kFrames[i % kFrames.size()], random);
        ++frames;
        std::string why;
        // Damage can leave a frame valid, so no single result is asserted here, only that a
        // refusal comes with a reason.
        if (!DecodeEnvelope(frame, &why)) {
            ++frameErrors;
            EXPECT_FALSE(why.empty());
        }
        std::string token = pure ? RandomBytes(random) : Mutate(goodToken, random);
        ++tokens;
        // The second argument is a mutated token even in the purely random rounds, so both parts
        // of the session get bad input.
        if (!Session::Restore(token, Mutate(goodToken, random), &why)) {
            ++tokenErrors;
            EXPECT_FALSE(why.empty());
        }
    }
    // Deep nesting is refused before parsing (it would otherwise use up the stack).
    EXPECT_THROW(ApiCodec::ParseObject(std::string(1 << 20, '[')), ReplyError);
    // The brackets sit inside an object member here, so the text starts like a real envelope. The
    // reason pointer is left out, as it is optional.
    EXPECT_FALSE(DecodeEnvelope("{\"a\":" + std::string(1 << 20, '[')));
    std::printf("bad input: %d replies (%d refused), %d frames (%d refused), %d tokens (%d refused)\n",
                replies, replyErrors, frames, frameErrors, tokens, tokenErrors);
    // These bounds keep the loop honest: a reader that accepted everything or refused every reply
    // would pass the checks above but fail here.
    EXPECT_GT(replyErrors, 0);
    EXPECT_LT(replyErrors, replies);
    EXPECT_GT(frameErrors, 0);
    EXPECT_GT(tokenErrors, 0);
}

class CountingLogger final : public ILogger {
public:
    void DebugFormat(std::string_view, const std::vector<std::string>&) override {}
    void ErrorFormat(std::string_view, const std::vector<std::string>&) override {}
    void InfoFormat(std::string_view, const std::vector<std::string>&) override {}
    // One warning is taken as one dropped frame. The logger is shared by all ten sockets below, so
    // the count is a total over the rounds.
    void WarnFormat(std::string_view, const std::vector<std::string>&) override { ++dropped; }
    int dropped = 0;
};

TEST(NakamaBadInputTest, RandomFramesIntoALiveSocket) {
    Quillmoor::Testing::FakeNakamaServer fake;
    fake.Start();
    Client client(fake.NetOptions());
    auto login = client.AuthenticateDeviceAsync("fuzz-device-00001");
    Finish(login);
    ASSERT_TRUE(login.IsCompletedSuccessfully());
    auto logger = std::make_shared<CountingLogger>();
    SeededRandom random(7);
    int sent = 0, closes = 0, errors = 0;
    std::vector<std::string> reasons;
    // A bad frame may end a socket, so each round opens a new one with the same login.
    for (int round = 0; round < 10; ++round) {
        Socket socket(fake.NetOptions(), nullptr, nullptr, logger);
        // The subscriptions are declared after the socket and so are destroyed before it. Their
        // handlers write to counters that outlive the round.
        ScopedConnection onClosed = socket.Closed().Subscribe([&](std::string reason) {
            ++closes;
            reasons.push_back(reason);
        });
        ScopedConnection onError = socket.Error().Subscribe([&](const SocketError&) { ++errors; });
        auto connect = socket.ConnectAsync(login.Result());
        Finish(connect);
        ASSERT_TRUE(connect.IsCompletedSuccessfully());
        // At most 30 frames a round, 29 mutated and one raw, so `sent` cannot pass 300. The loop
        // stops early once the socket has gone down.
        for (int i = 0; i < 30 && socket.IsConnected(); ++i) {
            // Readable text first (the socket drops what it cannot use), raw bytes last (not UTF-8:
            // the transport refuses the frame and the socket ends with an error).
            fake.SendToSockets(i < 29 ? Mutate(kFrames[i % kFrames.size()], random, true)
                                      : RandomBytes(random));
            ++sent;
            // The condition is never true, so this pumps for the time limit alone and lets the
            // frame arrive before the next is sent.
            PumpUntil([] { return false; }, true, std::chrono::milliseconds(2));
        }
        // Whatever happened, the socket either still answers or reported why it ended.
        if (socket.IsConnected()) {
            // The ping may fail, since the raw frame can still end the socket meanwhile. It must
            // only complete: a ping left pending would be a hang.
            auto ping = socket.PingAsync();
            Finish(ping);
            EXPECT_TRUE(ping.IsCompleted());
        }
        socket.Close();
    }
    // The same server and session must still serve a new socket, and here the ping has to succeed,
    // not just finish.
    Socket fresh(fake.NetOptions());
    auto connect = fresh.ConnectAsync(login.Result());
    Finish(connect);
    ASSERT_TRUE(connect.IsCompletedSuccessfully());
    auto ping = fresh.PingAsync();
    Finish(ping);
    EXPECT_TRUE(ping.IsCompletedSuccessfully());
    for (const auto& r : reasons) EXPECT_FALSE(r.empty());
    std::printf(
        "live socket: %d random frames, %d dropped and logged, %d sockets closed (%d with an error)\n", sent,
        logger->dropped, closes, errors);
}

// Group replies with missing groups, users or states and wrongly typed members: those entries are
// skipped and counted, the rest is read; a state out of range is kept for the reader to judge.
TEST(NakamaBadInputTest, GroupRepliesSkipUnreadableEntries) {
    // Three of the eight entries can be read: u1, u2 and u3. The other five lack a state, lack a
    // user, have a numeric id, have a state given as text, or are no object at all.
    const Json users = Json::parse(R"({"group_users":[
        {"user":{"id":"u1","online":true},"state":0},
        {"user":{"id":"u2"},"state":-1},
        {"user":{"id":"u3"},"state":17},
        {"user":{"id":"u4"}},
        {"state":2},
        {"user":{"id":7},"state":2},
        {"user":{"id":"u5"},"state":"2"},
        "junk"], "cursor":5})");
    const GroupUserList list = ApiCodec::ReadGroupUserList(users);
    ASSERT_EQ(list.groupUsers.size(), 3u);
    EXPECT_EQ(list.groupUsers[0].user.id, "u1");
    EXPECT_TRUE(list.groupUsers[0].user.online);
    EXPECT_EQ(list.groupUsers[1].state, -1);
    EXPECT_EQ(list.groupUsers[2].state, 17);
    EXPECT_EQ(list.skipped, 5);
    // A cursor of the wrong type reads as empty and does not fail the reply.
    EXPECT_EQ(list.cursor, "");
    // Only g1 is whole. The other four fail on a text flag, a missing id, a missing group and a
    // text count, so one bad member costs the entire entry.
    const Json groups = Json::parse(R"({"user_groups":[
        {"group":{"id":"g1","name":"a","open":true,"edge_count":3},"state":1},
        {"group":{"id":"g2","open":"yes"},"state":2},
        {"group":{"name":"no id"},"state":2},
        {"state":2},
        {"group":{"id":"g3","edge_count":"many"},"state":0}]})");
    const UserGroupList mine = ApiCodec::ReadUserGroupList(groups);
    ASSERT_EQ(mine.userGroups.size(), 1u);
    EXPECT_EQ(mine.userGroups[0].group.edgeCount, 3);
    EXPECT_EQ(mine.skipped, 4);
    // An empty id counts as unreadable, just like an entry that is no object. A missing list reads
    // as empty, but a list of the wrong type throws, because then there are no entries to skip.
    EXPECT_EQ(ApiCodec::ReadGroupList(Json::parse(R"({"groups":[{"id":"g1"},{"id":""},3]})")).groups.size(), 1u);
    EXPECT_TRUE(ApiCodec::ReadGroupList(Json::object()).groups.empty());
    EXPECT_THROW(ApiCodec::ReadGroupList(Json::parse(R"({"groups":{}})")), ReplyError);
}

}  // namespace
