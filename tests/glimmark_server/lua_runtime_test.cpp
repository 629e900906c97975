// The Lua runtime: module loading, the VM pool, errors as a real server sends them, and nk.
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// Runs Lua modules inside a Core and checks what their functions answer. The Modules fixture
// writes this script and its helper to a temporary directory, loads them and seeds one user;
// loading runs the top-level code, which registers the functions by name. Tests then call them
// directly through Call, or through Core::Handle where the HTTP form of an error matters. Many
// scripts gather several findings into one JSON text, so a renamed key or changed value must be
// changed in the matching test as well. The loading tests at the end use their own directory and
// Core.
const char* kModule = R"(
local nk = require("nakama")
local util = require("lib.util")
local count = 0
nk.register_rpc(function(context, payload)
  count = count + 1
  return tostring(count)
end, "count")
nk.register_rpc(function() error("x") end, "fail_plain")
nk.register_rpc(function() error({"custom", 3}) end, "fail_coded")
nk.register_rpc(function(context, payload)
  return nk.json_encode({user = context.user_id, mode = context.execution_mode, echo = util.twice(payload),
                         vars = context.vars == nil})
end, "context")
nk.register_rpc(function(context, payload)
  local acks = nk.storage_write({{collection = "lua", key = "k", user_id = context.user_id, value = {n = 1}}})
  local ok = pcall(nk.storage_write, {{collection = "lua", key = "k", user_id = context.user_id, value = {n = 2},
                                       version = "stale"}})
  local objects = nk.storage_read({{collection = "lua", key = "k", user_id = context.user_id}})
  local list, cursor = nk.storage_list(context.user_id, "lua", 10)
  return nk.json_encode({version = acks[1].version == objects[1].version, stale_refused = not ok,
                         n = objects[1].value.n, listed = #list, cursor = cursor == nil})
end, "storage")
nk.register_rpc(function(context, payload)
  nk.leaderboard_create("lua_board", true, "desc", "best")
  nk.leaderboard_record_write("lua_board", context.user_id, "me", 50, 0, {from = "lua"})
  local records = nk.leaderboard_records_list("lua_board", nil, 10)
  return nk.json_encode({score = records[1].score, rank = records[1].rank, meta = records[1].metadata.from})
end, "board")
nk.register_rpc(function(context, payload)
  local account = nk.account_get_id(context.user_id)
  local bad_id = pcall(nk.account_get_id, "not-a-uuid")
  local unknown = pcall(nk.account_get_id, "99999999-2222-3333-4444-555555555555")
  local users = nk.users_get_id({context.user_id, "99999999-2222-3333-4444-555555555555", context.user_id})
  local bad_list = pcall(nk.users_get_id, {"nope"})
  return nk.json_encode({id = account.user_id, username = account.username, inner = account.user.username,
                         updated = type(account.update_time) == "number" and account.update_time > 0,
                         bad_id = bad_id, unknown = unknown, users = #users, user = users[1].username,
                         meta = type(users[1].metadata) == "table", bad_list = bad_list, none = #nk.users_get_id()})
end, "accounts")
nk.register_rpc(function(context, payload)
  local me = context.user_id
  local refused = {}
  for _, args in ipairs({{"nope", "s", {}, 1}, {me, "", {}, 1}, {me, "s", "text", 1}, {me, "s", {}, 0},
                         {me, "s", {}, 0.5}, {me, "s", {}, 1, "nope"}, {me, "s", {}, 1, nil, "yes"}}) do
    refused[#refused + 1] = not pcall(nk.notification_send, args[1], args[2], args[3], args[4], args[5], args[6])
  end
  nk.notification_send(me, "kept", {b = 1, a = {2}}, 7, me, true)
  nk.notification_send(me, "passing", {}, 8)
  return nk.json_encode(refused)
end, "notify")
nk.register_rpc(function() return io == nil and debug == nil and os.execute == nil and type(os.time()) == "number" end, "libs")
nk.register_rpc(function() return tostring(io == nil and debug == nil and os.execute == nil and type(os.time()) == "number") end, "libs_text")
local loaded = ("abc"):upper()
nk.register_rpc(function() return loaded .. string.upper("def") .. #"xyz" end, "strings_library")
nk.register_rpc(function() return ("abc"):upper() end, "strings_method")
nk.register_rpc(function(context, payload) return tostring(payload:match("x")) end, "strings_match")
nk.register_rpc(function() local s = "abc"; return s[1] end, "strings_index")
nk.register_rpc(function() return tostring(pcall(function() return getmetatable("").__index.upper end)) end, "strings_hidden")
nk.register_rpc(function(context, payload)
  local ok, value = pcall(nk.json_decode, payload)
  if not ok then return "refused" end
  return nk.json_encode({ v = value })
end, "json_roundtrip")
)";

// Saved as lib/util.lua and required as "lib.util", so the dot in a module name stands for a
// directory.
const char* kUtil = R"(
local M = {}
function M.twice(s) return s .. s end
return M
)";

// Skips HTTP and tokens: the context carries just the user id, and an error comes back in the
// outcome's failure member instead of as a status.
RpcOutcome Call(Core& core, const std::string& id, const std::string& payload = "", const std::string& user = "") {
    RpcContext ctx;
    ctx.userId = user;
    return core.CallRpc(id, ctx, payload);
}

// GoogleTest makes a new fixture object for each test, so no Lua state or stored data is shared.
// dir is declared before core and is therefore destroyed after it.
class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        // An ofstream does not create directories, so lib must exist before util.lua is written.
        std::filesystem::create_directories(dir / "lib");
        std::ofstream(dir / "main.lua") << kModule;
        std::ofstream(dir / "lib" / "util.lua") << kUtil;
        // Both files must be on disk by now, because main.lua requires lib.util while it loads.
        core.LoadRuntime(dir.Path());
        // Ties the id in the user member to a real account, which the account and user scripts
        // look up.
        core.SeedAccount("lua-device-01", "11111111-2222-3333-4444-555555555555", "lua");
    }
    TestSupport::TempDir dir{"glimmark-lua-test"};
    Core core;
    const std::string user = "11111111-2222-3333-4444-555555555555";
};

// The counter is local to the module, and each state loads its own copy. The second call goes to
// another state and so answers "1" again; in a single state it would be "2".
TEST_F(Modules, AGlobalCounterAnswersOneOnEachStateOfThePool) {
    EXPECT_EQ(Call(core, "count").payload, "1");
    EXPECT_EQ(Call(core, "count").payload, "1");
}

TEST_F(Modules, ErrorsReachTheCallerAsARealServerSendsThem) {
    RpcOutcome plain = Call(core, "fail_plain");
    ASSERT_TRUE(plain.failure);
    EXPECT_EQ(plain.failure->code, kInternal);
    // Standard Lua puts file and line before a string passed to error(), but the caller must get
    // the bare "x".
    EXPECT_EQ(plain.failure->message, "x");
    RpcOutcome coded = Call(core, "fail_coded");
    ASSERT_TRUE(coded.failure);
    // The script throws a table, whose first element becomes the message and whose second, 3, the
    // code.
    EXPECT_EQ(coded.failure->code, kInvalidArgument);
    EXPECT_EQ(coded.failure->message, "custom");
    EXPECT_EQ(Call(core, "libs").failure->code, kInternal);  // a boolean is not a payload

    // Over REST: 500 code 13 and 400 code 3.
    std::string token = core.IssueToken(user);
    HttpRequest req{"POST", "/v2/rpc/fail_plain", {{"Authorization", "Bearer " + token}}, "\"\""};
    HttpResponse res = core.Handle(req);
    EXPECT_EQ(res.status, 500);
    EXPECT_EQ(Json::parse(res.body), Json({{"code", 13}, {"error", Json::object()}, {"message", "x"}}));
    // Just the target changes; the token and the empty JSON string body are used again.
    req.target = "/v2/rpc/fail_coded";
    EXPECT_EQ(core.Handle(req).status, 400);
}

// json_decode reads plain texts by hand and leaves the rest to the parser; a byte-order mark is
// one of the texts it leaves, so the same text behind one is read the parser's way: both must give
// the same Lua values (the encoded form shows their types, order and numbers) and the same refusals.
TEST_F(Modules, JsonDecodeReadsEveryTextAsTheParserDoes) {
    // The order matters: readable texts first, refused ones after. Among the readable ones are a
    // repeated key, of which the last value is kept, integers beyond the exact range of a double,
    // and deep nesting.
    const std::string texts[] = {
        R"({"b":1,"a":[true,false,null],"c":{"d":"e"}})",
        R"( [ ] )",
        R"({})",
        R"("just a string")",
        R"({"k":"a\"b\\c\/d\n\t\r\b\f"})",
        R"({"k":"\u00e9\ud83d\ude00"})",
        "{\"k\":\"\xC3\xA9\xF0\x9F\x98\x80\"}",
        R"({"dup":1,"dup":2,"a":{"x":1,"x":[3]}})",
        R"([0,-0,1,-1,1.5,-2.25e-7,1e2,1E+2,123456789012345678,1234567890123456789012,9007199254740993])",
        R"({"z":[[[[[[[[[[[["deep"]]]]]]]]]]]]})",
        "\t{\"a\" :\n [1 , 2]\r}\n",
        // Refused both ways from here on.
        R"([1e400])",
        R"({"a":1,})",
        R"([1,2)",
        R"({"a":"\q"})",
        "{\"a\":\"x\ny\"}",
        "{\"a\":\"\xC3\"}",
        R"({"a":01})",
        R"({"a":1} x)",
        R"({"a":tru})",
        "",
    };
    // The number of readable texts at the front of the list. Adding one there means raising this
    // too, or the refusal check below fails.
    constexpr std::size_t kReadable = 11;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const std::string& text = texts[i];
        const RpcOutcome direct = Call(core, "json_roundtrip", text, user);
        const RpcOutcome parsed = Call(core, "json_roundtrip", "\xEF\xBB\xBF" + text, user);
        // The script catches a decoding error itself and returns "refused", so even a bad text
        // must not make the call fail.
        ASSERT_FALSE(direct.failure) << text;
        ASSERT_FALSE(parsed.failure) << text;
        EXPECT_EQ(direct.payload, parsed.payload) << text;
        // Indexes 0 to 10 must decode and those from 11 on must not. Without this, two readings
        // that wrongly refused the same text would still agree.
        EXPECT_EQ(direct.payload == "refused", i >= kReadable) << text;
    }
    // And the forms themselves, for a few.
    EXPECT_EQ(Call(core, "json_roundtrip", R"({"b":1,"a":[true,"x"],"b":2.5})", user).payload,
              R"({"v":{"a":[true,"x"],"b":2.5}})");
    // Numbers lose their written form: -0 comes back as 0, and 1e2 as 100 without a fraction.
    EXPECT_EQ(Call(core, "json_roundtrip", R"([-0,7,1e2])", user).payload, R"({"v":[0,7,100]})");
    EXPECT_EQ(Call(core, "json_roundtrip", R"({"a":1,})", user).payload, "refused");
}

TEST_F(Modules, ContextModulesAndLibraries) {
    Json out = Json::parse(Call(core, "context", "ab", user).payload);
    // The doubled "abab" shows that the required helper ran, and vars is true because the script
    // found context.vars to be nil.
    EXPECT_EQ(out, Json({{"user", user}, {"mode", "rpc"}, {"echo", "abab"}, {"vars", true}}));
    EXPECT_EQ(Call(core, "libs_text").payload, "true");
}

TEST_F(Modules, StringsHaveMethodsWhileModulesLoadButNotInCalls) {
    // "ABC" was made by a method call while the module loaded, "DEF" comes from string.upper
    // during the call, and 3 is the length of "xyz". The library functions and the length operator
    // thus still work in calls.
    EXPECT_EQ(Call(core, "strings_library").payload, "ABCDEF3");
    // Each function is paired with the key its error must name; s[1] uses a number, which appears
    // in the message as 1.
    const std::pair<const char*, const char*> refused[] = {
        {"strings_method", "upper"}, {"strings_match", "match"}, {"strings_index", "1"}};
    for (int round = 0; round < 2; ++round) {  // each state of the pool
        for (auto [id, key] : refused) {
            RpcOutcome out = Call(core, id, "x");
            ASSERT_TRUE(out.failure) << id;
            EXPECT_EQ(out.failure->code, kInternal) << id;
            EXPECT_EQ(out.failure->message, std::string("attempt to index a non-table object(string) with key '") + key + "'");
        }
        // Reaching the methods through the string metatable fails as well; pcall turns that error
        // into false.
        EXPECT_EQ(Call(core, "strings_hidden").payload, "false");
    }
    HttpResponse res = core.Handle({"POST", "/v2/rpc/strings_method", {{"Authorization", "Bearer " + core.IssueToken(user)}}, "\"\""});
    EXPECT_EQ(res.status, 500);
    EXPECT_EQ(Json::parse(res.body), Json({{"code", 13}, {"error", Json::object()},
                                           {"message", "attempt to index a non-table object(string) with key 'upper'"}}));
}

TEST_F(Modules, NkStorageAndLeaderboardsKeepTheRestRules) {
    Json storage = Json::parse(Call(core, "storage", "", user).payload);
    // The write with a stale version is refused and leaves n at 1, so a failed write changes
    // nothing. The cursor is nil because one object fits in the page of 10.
    EXPECT_EQ(storage, Json({{"version", true}, {"stale_refused", true}, {"n", 1}, {"listed", 1}, {"cursor", true}}));
    Json board = Json::parse(Call(core, "board", "", user).payload);
    EXPECT_EQ(board["score"], 50);
    EXPECT_EQ(board["rank"], 1);
    EXPECT_EQ(board["meta"], "lua");
    // The board is authoritative, so a client write is refused.
    std::string token = core.IssueToken(user);
    HttpResponse res = core.Handle({"POST", "/v2/leaderboard/lua_board", {{"Authorization", "Bearer " + token}}, "{\"score\":\"1\"}"});
    EXPECT_EQ(res.status, 403);
}

TEST_F(Modules, NkNotificationSendChecksItsArgumentsAndKeepsOnlyPersistentOnes) {
    // Seven calls with one bad argument each: receiver, subject, content, code 0, code 0.5,
    // sender, and a persistent flag that is not a boolean. The script records true for each call
    // that raised an error.
    EXPECT_EQ(Json::parse(Call(core, "notify", "", user).payload), Json(std::vector<bool>(7, true)));
    auto kept = core.Data().ListNotifications(user, 100, "").notifications;
    // Two valid notifications were sent, but "passing" left out the persistent flag and is not
    // stored.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].subject, "kept");
    EXPECT_EQ(kept[0].code, 7);
    EXPECT_EQ(kept[0].senderId, user);
    // Compared as parsed JSON, so the order in which Lua wrote the keys does not matter.
    EXPECT_EQ(Json::parse(kept[0].content), Json({{"a", {2}}, {"b", 1}}));
}

TEST_F(Modules, NkAccountsAndUsersById) {
    Json out = Json::parse(Call(core, "accounts", "", user).payload);
    // The list held the user twice and one unknown id, yet gives one user: repeats are merged and
    // unknown ids skipped. account_get_id instead raises an error for an unknown id, and both
    // functions raise one for an id that is not a UUID.
    EXPECT_EQ(out, Json({{"id", user}, {"username", "lua"}, {"inner", "lua"}, {"updated", true}, {"bad_id", false},
                         {"unknown", false}, {"users", 1}, {"user", "lua"}, {"meta", true}, {"bad_list", false},
                         {"none", 0}}));
}

TEST(LuaLoading, ASyntaxErrorStopsTheStartWithFileAndLine) {
    TestSupport::TempDir dir{"glimmark-lua-bad"};
    std::ofstream(dir / "broken.lua") << "local nk = require(\"nakama\")\n\nlocal x = = 1\n";
    Core core;
    try {
        core.LoadRuntime(dir.Path());
        FAIL() << "loaded a broken module";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match only at the start, so the message must begin with the
        // file name and line.
        EXPECT_EQ(std::string(e.what()).rfind("broken.lua:3:", 0), 0u) << e.what();
    }
    // Opening the file again empties it first. The new script has correct syntax but fails while
    // running, and that must stop the load as well.
    std::ofstream(dir / "broken.lua") << "error(\"boom at load\")\n";
    EXPECT_THROW(core.LoadRuntime(dir.Path()), std::runtime_error);
}

}  // namespace
}  // namespace GlimmarkServerTest
