// The friend graph on the core: the recorded add, accept, delete and block rules with their pushes
// as one script, the refusals as a table, lists by state with a cursor, the direct channel a
// block shuts, the state file and seeds, and the after hook of AddFriends with nk.friends_list.
#include <fstream>

#include "server_fixture.h"
#include "support/temp_dir.h"

namespace GlimmarkServerTest {
namespace {

// Ties one user's realtime connection to the sink that records what the core sends it. The sink is
// declared first, so the connection is destroyed before the struct lets go of the sink.
struct FriendSocket {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<RealtimeConnection> connection;
    // Codes of the notification pushes since the last call.
    std::vector<int> TakeCodes() {
        // Flattens the recorded envelopes into one list of codes in arrival order. One envelope
        // may hold several notifications, and a notification without a code counts as 0.
        std::vector<int> codes;
        for (const Json& e : sink->sent)
            if (e.contains("notifications"))
                for (const Json& n : e["notifications"]["notifications"]) codes.push_back(n.value("code", 0));
        // Empties the whole record, other envelopes included, so the next call reports just what
        // came after this one. Read anything else you need from the sink before calling.
        sink->sent.clear();
        return codes;
    }
};

// Opens a socket the way a client does, with a token in the query, and hands back a quiet one.
// Keep the returned value alive for as long as the user should count as connected.
FriendSocket OpenFriendSocket(Core& core, const std::string& userId) {
    FriendSocket s;
    auto opened = core.OpenRealtime({"GET", "/ws?status=true&token=" + core.IssueToken(userId), {}, ""}, s.sink);
    // OpenRealtime answers with a variant. If it refused the socket, std::get throws and the test
    // fails here rather than later on a null connection.
    s.connection = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
    s.connection->OnOpened();
    // Drops whatever opening sent, so the first TakeCodes reports only what the test itself
    // caused.
    s.sink->sent.clear();
    return s;
}

const std::string kFa = "0a000000-0000-4000-8000-00000000000a";
const std::string kFb = "0b000000-0000-4000-8000-00000000000b";
const std::string kFc = "0c000000-0000-4000-8000-00000000000c";
// Well formed, but the fixture seeds no account for it, so it stands for a target that does not
// exist.
const std::string kFriendUnknown = "0e000000-0000-4000-8000-00000000000e";

class FriendGraphTest : public ::testing::Test {
protected:
    // The modules go to the server in the initializer list, before the accounts are seeded in the
    // body. Plain tests pass none; the hook tests below pass Lua sources.
    explicit FriendGraphTest(std::vector<std::pair<std::string, std::string>> modules = {}) : server(std::move(modules)) {
        server.core.SeedAccount("friend-dev-a", kFa, "alef");
        server.core.SeedAccount("friend-dev-b", kFb, "beth");
        server.core.SeedAccount("friend-dev-c", kFc, "gimel");
    }
    // Issues a new token for each request, so one test can switch between users freely.
    Reply As(const std::string& user, const std::string& method, const std::string& target) {
        return server.As(server.core.IssueToken(user), method, target);
    }
    // The state `owner` holds `other` in, -1 for none.
    int StateOf(const std::string& owner, const std::string& other) {
        // Asks over HTTP as the owner, so this sees one direction of the relation. Call it twice
        // with the users swapped to check both sides. An empty list comes back as {} without
        // "friends", hence the array default below.
        Reply r = As(owner, "GET", "/v2/friend");
        EXPECT_EQ(r.status, 200) << r.body.dump();
        for (const Json& f : r.body.value("friends", Json::array()))
            if (f["user"]["id"] == other) return f["state"].get<int>();
        return -1;
    }
    ServerFixture server;
};

// Each row acts, then checks both sides' states and the pushes each socket got.
TEST_F(FriendGraphTest, TheRecordedRulesOfAddAcceptDeleteAndBlock) {
    // Both sockets are open before the first row, so pushes arrive live and can be checked row by
    // row.
    FriendSocket a = OpenFriendSocket(server.core, kFa), b = OpenFriendSocket(server.core, kFb);
    struct Row {
        std::string who, method, path, whom;
        int aHoldsB, bHoldsA;
        std::vector<int> pushedToA, pushedToB;
    };
    // The rows form one script: each starts from the state the row before it left, so inserting or
    // reordering one changes what the later ones must expect. States read 0 friends, 1 invite
    // sent, 2 invite received, 3 blocked. For example, A's invite gives A 1 and B 2 and pushes -2
    // to B; B's add back then gives both 0 and pushes -3 to A.
    const std::vector<Row> rows = {
        {kFa, "POST", "/v2/friend", kFb, 1, 2, {}, {-2}},            // an invite
        {kFa, "POST", "/v2/friend", kFb, 1, 2, {}, {}},              // repeated: nothing
        {kFb, "POST", "/v2/friend", kFa, 0, 0, {-3}, {}},            // accepted
        {kFa, "POST", "/v2/friend", kFb, 0, 0, {}, {}},              // already friends
        {kFa, "DELETE", "/v2/friend", kFb, -1, -1, {}, {}},          // unfriended on both sides
        {kFa, "POST", "/v2/friend", kFb, 1, 2, {}, {-2}},
        {kFb, "DELETE", "/v2/friend", kFa, -1, -1, {}, {}},          // rejected
        {kFa, "POST", "/v2/friend", kFb, 1, 2, {}, {-2}},
        {kFa, "POST", "/v2/friend/block", kFb, 3, -1, {}, {}},       // the blocked side loses the edge, silently
        {kFb, "POST", "/v2/friend", kFa, 3, -1, {}, {}},             // the blocked user's add changes nothing
        {kFa, "POST", "/v2/friend", kFb, 3, -1, {}, {-2}},           // the blocker's add: still 3, yet an invite push
        {kFb, "DELETE", "/v2/friend", kFa, 3, -1, {}, {}},           // the blocked user cannot lift it
        {kFa, "DELETE", "/v2/friend", kFb, -1, -1, {}, {}},          // unblocked
        {kFb, "POST", "/v2/friend?usernames=alef", "", 2, 1, {-2}, {}},  // by user name
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // A row without `whom` already carries its own query, as the last one does with usernames.
        const std::string target = row.whom.empty() ? row.path : row.path + "?ids=" + row.whom;
        Reply r = As(row.who, row.method, target);
        EXPECT_EQ(r.status, 200) << i << r.body.dump();
        // The reply is the same empty object whether or not the row changed anything, so the
        // states and pushes below are what tell the rows apart.
        EXPECT_EQ(r.body, Json::object()) << i;
        EXPECT_EQ(StateOf(kFa, kFb), row.aHoldsB) << i;
        EXPECT_EQ(StateOf(kFb, kFa), row.bHoldsA) << i;
        // Both sockets are emptied on every row, so an unexpected push is reported under the row
        // that caused it.
        EXPECT_EQ(a.TakeCodes(), row.pushedToA) << i;
        EXPECT_EQ(b.TakeCodes(), row.pushedToB) << i;
    }
    // The invite push as recorded, and kept for the offline page.
    Reply stored = As(kFa, "GET", "/v2/notification?limit=100");
    // Stops the test before back() is called on an empty array.
    ASSERT_FALSE(stored.body["notifications"].empty());
    // The newest notification comes last in the list, so this is the one from the script's final
    // row, where beth invited alef by user name.
    const Json last = stored.body["notifications"].back();
    EXPECT_EQ(last["subject"], "beth wants to add you as a friend");
    // The content is a string that itself holds JSON, so it is parsed a second time before
    // comparing.
    EXPECT_EQ(Json::parse(last["content"].get<std::string>()), Json({{"username", "beth"}}));
    EXPECT_EQ(last["sender_id"], kFb);
    EXPECT_EQ(last["persistent"], true);
}

TEST_F(FriendGraphTest, RefusalsAndIgnoredTargets) {
    struct Row {
        std::string method, target;
        int status;
        std::string message;
    };
    // How a target fails decides the answer. A malformed id is refused, while a well-formed id
    // without an account is ignored with 200. A user name nobody has is refused for add and block
    // but ignored for delete, and a request naming no target at all passes.
    const std::vector<Row> rows = {
        {"POST", "/v2/friend?ids=" + kFa, 400, "Cannot add self as friend."},
        {"POST", "/v2/friend?usernames=alef", 400, "Cannot add self as friend."},
        {"POST", "/v2/friend/block?ids=" + kFa, 400, "Cannot block self."},
        {"POST", "/v2/friend?ids=notauuid", 400, "Invalid user ID 'notauuid'."},
        {"POST", "/v2/friend/block?ids=notauuid", 400, "Invalid user ID 'notauuid'."},
        {"POST", "/v2/friend?usernames=nobody", 400, "No valid ID or username was provided."},
        {"POST", "/v2/friend/block?usernames=nobody", 400, "No valid ID or username was provided."},
        {"GET", "/v2/friend?state=4", 400, "Invalid state - state must be between 0 and 3."},
        {"GET", "/v2/friend?state=-1", 400, "Invalid state - state must be between 0 and 3."},
        {"GET", "/v2/friend?limit=0", 400, "Invalid limit - limit must be between 1 and 1000."},
        {"GET", "/v2/friend?limit=1001", 400, "Invalid limit - limit must be between 1 and 1000."},
        {"GET", "/v2/friend?cursor=bm90IG1pbmU", 400, "Cursor is invalid."},
        {"POST", "/v2/friend?ids=" + kFriendUnknown, 200, ""},
        {"POST", "/v2/friend/block?ids=" + kFriendUnknown, 200, ""},
        {"DELETE", "/v2/friend?ids=" + kFriendUnknown, 200, ""},
        {"DELETE", "/v2/friend?usernames=nobody", 200, ""},
        {"POST", "/v2/friend", 200, ""},
    };
    for (const Row& row : rows) {
        Reply r = As(kFa, row.method, row.target);
        EXPECT_EQ(r.status, row.status) << row.target << r.body.dump();
        // Each refusal here has body code 3 beside HTTP status 400; the ignored requests must
        // answer with a bare {}.
        if (row.status == 400) {
            EXPECT_EQ(r.body.value("code", 0), 3) << row.target;
            EXPECT_EQ(r.body.value("message", ""), row.message) << row.target;
        } else {
            EXPECT_EQ(r.body, Json::object()) << row.target;
        }
    }
    // Also covers the rows answered 200: an add or block of an unknown id must not leave an edge
    // behind.
    EXPECT_EQ(As(kFa, "GET", "/v2/friend").body, Json::object());  // nothing was added
}

TEST_F(FriendGraphTest, ListsGoByStateThenAgeWithACursorAndOnlineOnlyWhenConnected) {
    for (int i = 0; i < 130; ++i) {
        char id[48];  // room for any int the compiler sees
        // Puts the index into the first eight digits, so i = 5 gives
        // 10000005-0000-4000-8000-000000000000. The result is 36 characters, well within the
        // buffer.
        std::snprintf(id, sizeof id, "1%07d-0000-4000-8000-000000000000", i);
        server.core.SeedAccount("friend-many-" + std::to_string(i), id);
        // Written straight into the store and for one direction only, since just kFa's list is
        // read. The states run 2, 1, 0, so insertion order differs from the order by state checked
        // below. 130 edges make 44 of state 2 and 43 each of states 1 and 0.
        server.core.Data().PutFriendEdge(kFa, id, 2 - i % 3);  // states 2, 1, 0 in turn
    }
    server.core.Data().PutFriendEdge(kFa, kFb, 0);
    // The variable must live to the end of the test: this open connection is what makes kFb
    // online.
    FriendSocket b = OpenFriendSocket(server.core, kFb);
    Reply first = As(kFa, "GET", "/v2/friend?limit=100");
    ASSERT_EQ(first.body["friends"].size(), 100u);
    ASSERT_TRUE(first.body.contains("cursor"));
    // The cursor is opaque text, so it is escaped before it goes into a query string.
    Reply rest = As(kFa, "GET", "/v2/friend?limit=100&cursor=" + UrlEncode(first.body["cursor"].get<std::string>()));
    // 130 seeded edges plus kFb make 131, so 31 are left after a page of 100, and the last page
    // carries no cursor.
    ASSERT_EQ(rest.body["friends"].size(), 31u);
    EXPECT_FALSE(rest.body.contains("cursor"));
    std::vector<Json> all = first.body["friends"];
    for (const Json& f : rest.body["friends"]) all.push_back(f);
    // Compares neighbours in the joined pages, so the step from the first page to the second, at
    // index 100, is checked too.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1]["state"], all[i]["state"]) << i;
    int online = 0;
    for (const Json& f : all) {
        if (f["user"].contains("online")) ++online;
        // For users who are not connected the key is missing altogether, not false.
        EXPECT_EQ(f["user"].contains("online"), f["user"]["id"] == kFb);
    }
    EXPECT_EQ(online, 1);
    EXPECT_EQ(As(kFa, "GET", "/v2/friend").body["friends"].size(), 131u);  // the default limit is 1000
    // State 1 falls on i = 1, 4, ... 127, which is 43 edges.
    EXPECT_EQ(As(kFa, "GET", "/v2/friend?state=1").body["friends"].size(), 43u);
}

TEST_F(FriendGraphTest, ABlockShutsTheDirectChannelForTheBlockedUserOnly) {
    FriendSocket a = OpenFriendSocket(server.core, kFa), b = OpenFriendSocket(server.core, kFb);
    ASSERT_EQ(As(kFa, "POST", "/v2/friend/block?ids=" + kFb).status, 200);
    // Channel type 2 with a user id as target asks for the direct channel with that user.
    b.connection->OnText(Json{{"cid", "1"}, {"channel_join", {{"target", kFa}, {"type", 2}}}}.dump());
    ASSERT_FALSE(b.sink->sent.empty());
    // The blocked user gets a not-found error, which does not mention the block.
    EXPECT_EQ(b.sink->sent.back()["error"]["message"], "User ID not found: Invalid channel target");
    // The same join in the other direction succeeds, so the block works one way only.
    a.connection->OnText(Json{{"cid", "2"}, {"channel_join", {{"target", kFb}, {"type", 2}}}}.dump());
    ASSERT_FALSE(a.sink->sent.empty());
    EXPECT_TRUE(a.sink->sent.back().contains("channel")) << a.sink->sent.back().dump();
}

TEST(FriendGraphState, TheGraphOutlivesARestartAndSeedsPutEdges) {
    TestSupport::TempDir dir{"glimmark-friends-state"};
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ApplySeed reads it. Each edge is one direction: the friendship needs two entries, the
    // block by kFc just one.
    std::ofstream(dir.Path() / "seed.json") << Json{
        {"accounts", {{{"device_id", "seed-fa"}, {"user_id", kFa}, {"username", "alef"}},
                      {{"device_id", "seed-fb"}, {"user_id", kFb}, {"username", "beth"}},
                      {{"device_id", "seed-fc"}, {"user_id", kFc}, {"username", "gimel"}}}},
        {"friends", {{{"user_id", kFa}, {"friend_id", kFb}, {"state", 0}},
                     {{"user_id", kFb}, {"friend_id", kFa}, {"state", 0}},
                     {{"user_id", kFc}, {"friend_id", kFa}, {"state", 3}}}}}.dump();
    ServerOptions options;
    options.statePath = dir.Path() / "state.json";
    {
        // The inner scope destroys the first core before the second one opens the same state file.
        Core core(options);
        core.ApplySeed(dir.Path() / "seed.json");
        ASSERT_TRUE(core.FlushState());
    }
    // This core is given no seed, so the edges checked below can only come from the state file.
    Core again(options);
    again.LoadState();
    EXPECT_EQ(again.Data().FriendState(kFa, kFb), 0);
    EXPECT_EQ(again.Data().FriendState(kFb, kFa), 0);
    EXPECT_EQ(again.Data().FriendState(kFc, kFa), 3);
    // The block put an edge on kFc's side alone; a missing edge reads as nullopt.
    EXPECT_EQ(again.Data().FriendState(kFa, kFc), std::nullopt);
    // An edge from a user to itself makes the whole seed call throw.
    std::ofstream(dir.Path() / "bad.json") << Json{{"friends", {{{"user_id", kFa}, {"friend_id", kFa}, {"state", 0}}}}}.dump();
    EXPECT_THROW(again.ApplySeed(dir.Path() / "bad.json"), std::runtime_error);
}

std::string ReadModuleText(const std::string& name) {
    // Reads the file unchanged to its end. A file that cannot be opened gives an empty string and
    // no error here.
    std::ifstream in(std::string(GLIMMARK_SERVER_RUNTIME_DIR) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A server function that pages a user's whole list with nk.friends_list's cursor.
const char* kFriendsPagerModule = R"(
local nk = require("nakama")
nk.register_rpc(function(context, payload)
  local seen, pages, cursor = 0, 0, nil
  repeat
    local friends, next_cursor = nk.friends_list(payload, 100, nil, cursor)
    for _, f in ipairs(friends) do
      if type(f.user.user_id) == "string" and f.update_time > 0 then seen = seen + 1 end
    end
    pages = pages + 1
    cursor = next_cursor
  until cursor == nil
  local ok = pcall(nk.friends_list, payload, 101)
  return nk.json_encode({ seen = seen, pages = pages, over_limit_refused = not ok })
end, "page_friends")
)";

class FriendHookTest : public FriendGraphTest {
protected:
    // Loads the game's own module, which holds the add hook, next to the small pager above.
    FriendHookTest()
        : FriendGraphTest({{"chat_social.lua", ReadModuleText("chat_social.lua")}, {"pager.lua", kFriendsPagerModule}}) {}
};

TEST_F(FriendHookTest, TheAddHookTellsOnlyThoseNowHoldingAnOpenRequest) {
    FriendSocket a = OpenFriendSocket(server.core, kFa), b = OpenFriendSocket(server.core, kFb),
                 c = OpenFriendSocket(server.core, kFc);
    ASSERT_EQ(As(kFa, "POST", "/v2/friend?ids=" + kFb).status, 200);
    // The core's own invite push comes first, then the hook's 103, since the hook runs after the
    // add.
    EXPECT_EQ(b.TakeCodes(), (std::vector<int>{-2, 103}));
    ASSERT_EQ(As(kFb, "POST", "/v2/friend?ids=" + kFa).status, 200);  // an accept: no 103
    EXPECT_EQ(a.TakeCodes(), (std::vector<int>{-3}));
    EXPECT_EQ(b.TakeCodes(), (std::vector<int>{}));
    ASSERT_EQ(As(kFc, "POST", "/v2/friend/block?ids=" + kFa).status, 200);
    // Several targets: by id, by user name, one unknown, one who blocked the caller.
    ASSERT_EQ(As(kFa, "POST", "/v2/friend?ids=" + kFriendUnknown + "&ids=" + kFb + "&usernames=gimel").status, 200);
    EXPECT_EQ(c.TakeCodes(), (std::vector<int>{}));
    EXPECT_EQ(b.TakeCodes(), (std::vector<int>{}));  // already friends
    // Lifting the block clears the way, so the same add by user name now reaches gimel with both
    // pushes.
    ASSERT_EQ(As(kFc, "DELETE", "/v2/friend?ids=" + kFa).status, 200);
    ASSERT_EQ(As(kFa, "POST", "/v2/friend?usernames=gimel").status, 200);
    EXPECT_EQ(c.TakeCodes(), (std::vector<int>{-2, 103}));
    Reply stored = As(kFc, "GET", "/v2/notification?limit=100");
    const Json last = stored.body["notifications"].back();
    // The hook's notification is stored as well, after the invite, with the caller as its sender.
    EXPECT_EQ(last["code"], 103);
    EXPECT_EQ(last["sender_id"], kFa);
    EXPECT_EQ(last["persistent"], true);
}

TEST_F(FriendHookTest, FriendsListPagesEveryRelationWithItsCursor) {
    for (int i = 0; i < 150; ++i) {
        char id[48];  // room for any int the compiler sees
        std::snprintf(id, sizeof id, "2%07d-0000-4000-8000-000000000000", i);
        server.core.SeedAccount("friend-page-" + std::to_string(i), id);
        // Cycles through states 0 to 3, blocks included. The pager passes nil as its state filter
        // and must see them all.
        server.core.Data().PutFriendEdge(kFa, id, i % 4);
    }
    // The payload is the bare user id, not JSON, and the context names no caller.
    RpcOutcome out = server.core.CallRpc("page_friends", RpcContext{}, kFa);
    ASSERT_FALSE(out.failure) << out.failure->message;
    // 150 edges at 100 a page take two pages. `seen` counts just entries with a string user id and
    // a positive update time, so 150 also proves both fields on each one. The Lua call refuses a
    // limit of 101, although the HTTP list accepts up to 1000.
    EXPECT_EQ(Json::parse(out.payload), Json({{"seen", 150}, {"pages", 2}, {"over_limit_refused", true}}));
}

}  // namespace
}  // namespace GlimmarkServerTest
