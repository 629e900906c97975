// The client's friend calls against the in-memory fake: the request of each call, and friend and
// user replies whose unreadable entries are skipped with one log line while the rest is used.
#include <gtest/gtest.h>

#include "nakama_test_util.h"
#include "platform/nakama/client.h"
#include "support/fake_nakama_server.h"

namespace NakamaTest {
namespace {

using namespace Quillmoor::Platform::Nakama;
using Quillmoor::Testing::FakeNakamaServer;

// Runs friend and user calls through a client on the in-memory fake, with a logger that does
// nothing but count warnings. The fixture ties fake, clock, counter and client together, and Run
// pumps a call to its end and returns its result. One test reads back the request each call left
// on the fake; the other feeds canned replies and compares the surviving entries with the number
// of warnings.
class WarningCounter final : public ILogger {
public:
    void DebugFormat(std::string_view, const std::vector<std::string>&) override {}
    void ErrorFormat(std::string_view, const std::vector<std::string>&) override {}
    void InfoFormat(std::string_view, const std::vector<std::string>&) override {}
    void WarnFormat(std::string_view, const std::vector<std::string>&) override { ++warnings; }
    // Grows over the whole test and is not reset, so the second test expects 1 after the friend
    // list and 2 after the user list.
    int warnings = 0;
};

// Turns a list call into a Task<void> so that it fits the same table column as the add, delete and
// block calls. The task is taken by value and so lives in the coroutine's frame across the
// suspension.
Task<void> DiscardFriendList(Task<FriendList> list) { co_await list; }

class FriendCallsTest : public ::testing::Test {
protected:
    // Declared ahead of client, which is built from the fake, the clock and the log.
    FakeNakamaServer fake;
    std::shared_ptr<ManualTimerClock> clock = std::make_shared<ManualTimerClock>();
    std::shared_ptr<WarningCounter> log = std::make_shared<WarningCounter>();
    Client client{fake.MemoryOptions(), fake.HttpTransport(), clock, log};

    template <typename T>
    T Run(Task<T> task) {
        Finish(task, false);
        return task.Result();
    }
    Session Login() { return Run(client.AuthenticateDeviceAsync("friend-calls-device-01")); }
};

TEST_F(FriendCallsTest, EachCallSendsItsRequest) {
    const Session s = Login();
    struct Row {
        std::function<Task<void>()> call;
        std::string method, path, query;
    };
    // The bare list call must send no query at all, and the block call leaves out its empty id
    // list. Given values are percent-encoded, `c/1` as c%2F1 and `n m` as n%20m, and several ids
    // repeat the key.
    const std::vector<Row> rows = {
        {[&] { return DiscardFriendList(client.ListFriendsAsync(s, 100, 2, "c/1")); }, "GET", "/v2/friend",
         "limit=100&state=2&cursor=c%2F1"},
        {[&] { return DiscardFriendList(client.ListFriendsAsync(s)); }, "GET", "/v2/friend", ""},
        {[&] { return client.AddFriendsAsync(s, {"a"}, {"n m"}); }, "POST", "/v2/friend", "ids=a&usernames=n%20m"},
        {[&] { return client.DeleteFriendsAsync(s, {"a", "b"}); }, "DELETE", "/v2/friend", "ids=a&ids=b"},
        {[&] { return client.BlockFriendsAsync(s, {}, {"n"}); }, "POST", "/v2/friend/block", "usernames=n"},
    };
    for (const Row& row : rows) {
        // Removes the login and the earlier rows' requests, so an old one cannot pass for this
        // row's. The call's outcome is not checked, only what it sent.
        fake.ClearRequests();
        auto task = row.call();
        Finish(task, false);
        task.Exception();
        ASSERT_FALSE(fake.Requests().empty());
        const auto r = fake.Requests().back();
        EXPECT_EQ(r.method, row.method) << row.path;
        EXPECT_EQ(r.path, row.path);
        EXPECT_EQ(r.query, row.query) << row.path;
    }
}

TEST_F(FriendCallsTest, UnreadableFriendAndUserEntriesAreSkippedAndLoggedOnce) {
    const Session s = Login();
    // Two of the ten entries are readable, u1 with state 0 and u6 with state 3, the lowest and
    // highest accepted here. The other eight lack a user, an id or a state, have a numeric id, a
    // state of 7 or one in quotes, an edge count that is text, or are no object at all.
    fake.SetRoute("GET", "/v2/friend", 200, R"({"friends":[
        {"user":{"id":"u1","username":"one"},"state":0,"update_time":"2026-12-27T19:27:49Z"},
        {"state":1},
        {"user":{"username":"no id"},"state":1},
        {"user":{"id":7},"state":1},
        {"user":{"id":"u2"}},
        {"user":{"id":"u3"},"state":7},
        {"user":{"id":"u4"},"state":"2"},
        {"user":{"id":"u5","edge_count":"many"},"state":2},
        "not a friend",
        {"user":{"id":"u6"},"state":3}
    ],"cursor":"next"})");
    const FriendList list = Run(client.ListFriendsAsync(s));
    std::vector<std::string> ids;
    for (const auto& f : list.friends) ids.push_back(f.user.id + ":" + std::to_string(f.state));
    EXPECT_EQ(ids, (std::vector<std::string>{"u1:0", "u6:3"}));
    EXPECT_EQ(list.skipped, 8);
    EXPECT_EQ(list.cursor, "next");
    // Eight skipped entries give one warning, not eight.
    EXPECT_EQ(log->warnings, 1);

    // Of five entries only a and b survive: one has no id, one a text edge count and one an empty
    // id. They keep their order, so b moves to index 1.
    fake.SetRoute("GET", "/v2/user", 200, R"({"users":[{"id":"a"},{"username":"x"},{"id":"c","edge_count":"many"},{"id":""},{"id":"b"}]})");
    const auto users = Run(client.GetUsersAsync(s, {"a", "b"}));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].id, "b");
    EXPECT_EQ(log->warnings, 2);
    // A body of the wrong shape is still a failed reply.
    fake.SetRoute("GET", "/v2/friend", 200, R"({"friends":{"user":"x"}})");
    // Here friends is an object instead of an array, so there are no entries to skip one by one
    // and the whole call fails.
    auto bad = client.ListFriendsAsync(s);
    Finish(bad, false);
    EXPECT_TRUE(ErrorOf<ReplyError>(bad));
}

}  // namespace
}  // namespace NakamaTest
