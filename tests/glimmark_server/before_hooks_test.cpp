// Before hooks of the storage requests, run as a real server runs them: the hook sees the request
// by its API field names, its error reaches the caller with its code, nil turns the call off and a
// returned table replaces the request.
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// The first object's key picks the branch, so one module serves the whole suite, and a key without
// a branch passes through unchanged. The echo branch raises the request it was handed as JSON
// inside an error with code 3, which lets a test read what the hook saw from the reply's message.
// The delete hook is registered under a lower-case name and is still expected to run.
const char* kHooks = R"(
local nk = require("nakama")
nk.register_req_before(function(context, request)
  local first = request.objects and request.objects[1] or {}
  if first.key == "echo" then
    error({ nk.json_encode({ request = request, user = context.user_id, mode = context.execution_mode }), 3 })
  elseif first.key == "plain" then
    error("refused plainly")
  elseif first.key == "coded" then
    error({ "not yours", 7 })
  elseif first.key == "off" then
    return nil
  elseif first.key == "text" then
    return "text"
  elseif first.key == "unknown" then
    request.extra = 1
  elseif first.key == "rename" then
    first.key = "renamed"
  end
  return request
end, "WriteStorageObjects")
nk.register_req_before(function(context, request)
  if request.object_ids[1].key == "kept" then
    error({ "kept by the server", 7 })
  end
  return request
end, "deletestorageobjects")
)";

class BeforeHooks : public ::testing::Test {
protected:
    // The value is itself a string of JSON, not a nested object.
    Reply Write(const std::string& key) {
        Json body = {{"objects", {{{"collection", "hooked"}, {"key", key}, {"value", R"({"a":1})"}}}}};
        return server.As(token, "PUT", "/v2/storage", body.dump());
    }
    // Reads the core's data directly instead of over HTTP, so the result shows what was really
    // stored whatever the hook made the server answer.
    bool Stored(const std::string& key) {
        return !server.core.Data().ReadObjects(std::nullopt, {{"hooked", key, user, ""}}).empty();
    }
    // GoogleTest builds a new fixture for each test, so every test gets its own server and starts
    // without the objects of the others.
    ServerFixture server{{{"hooks.lua", kHooks}}};
    std::string token, user;
    void SetUp() override { std::tie(token, user) = server.NewUser("hooks-device-01"); }
};

TEST_F(BeforeHooks, TheHookSeesTheRequestByItsApiNamesWithUnsetFieldsLeftOut) {
    // Of these fields the hook must not see the empty version, the null permission_write, or the
    // undeclared colour and other. The permission_read of 0 must stay: a zero that was sent counts
    // as set.
    Json body = {{"objects",
                  {{{"collection", "hooked"}, {"key", "echo"}, {"value", R"({"a":1})"}, {"version", ""},
                    {"permission_read", 0}, {"permission_write", nullptr}, {"colour", "red"}}}},
                 {"other", 1}};
    Reply r = server.As(token, "PUT", "/v2/storage", body.dump());
    // Code 3 from the echo branch is answered as 400. Stopping here matters, because a message
    // that is not JSON would make the parse below throw.
    ASSERT_EQ(r.status, 400) << r.body.dump();
    Json seen = Json::parse(r.body.value("message", "{}"));
    // The request is compared whole, so one extra field fails the test as surely as a missing one.
    EXPECT_EQ(seen["request"], Json::parse(R"({"objects":[{"collection":"hooked","key":"echo","value":"{\"a\":1}","permission_read":0}]})"));
    EXPECT_EQ(seen["user"], user);
    EXPECT_EQ(seen["mode"], "before");
}

TEST_F(BeforeHooks, AnErrorOrNilRefusesTheCallAsARealServerAnswers) {
    // The status is that of the HTTP reply and the code is the one in its body: error({ "not
    // yours", 7 }) gives 403 with 7, while a bare string gives 500 with 13.
    struct Case {
        const char* key;
        int status, code;
        const char* message;
    };
    // Text is no table, and unknown returns a table with an added field, extra, that the request
    // does not have; both end in the same general message instead of the hook's own words.
    for (const Case& c : {Case{"plain", 500, 13, "refused plainly"}, Case{"coded", 403, 7, "not yours"},
                          Case{"off", 404, 5, "Requested resource was not found."},
                          Case{"text", 500, 13, "Could not complete runtime Before function."},
                          Case{"unknown", 500, 13, "Could not complete runtime Before function."}}) {
        SCOPED_TRACE(c.key);
        // Twice: each Lua state of the pool has the hook.
        for (int i = 0; i < 2; ++i) {
            Reply r = Write(c.key);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.body.value("code", 0), c.code);
            EXPECT_EQ(r.body.value("message", ""), c.message);
        }
        EXPECT_FALSE(Stored(c.key));
    }
}

TEST_F(BeforeHooks, TheTableTheHookReturnsIsTheRequest) {
    // The hook changes the key in the table it received and returns that table, so both the ack
    // and the store must carry the new name.
    Reply r = Write("rename");
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["acks"][0].value("key", ""), "renamed");
    EXPECT_TRUE(Stored("renamed"));
    EXPECT_FALSE(Stored("rename"));
    // Hook branches compare the whole key, so plain-write does not fall into the plain branch.
    EXPECT_EQ(Write("plain-write").status, 200);

    // Deletes pass their own hook.
    ASSERT_EQ(Write("kept").status, 200);
    // The hook's object_ids[1] is this first element, as Lua counts from 1.
    Json ids = {{"object_ids", {{{"collection", "hooked"}, {"key", "kept"}}}}};
    Reply refused = server.As(token, "PUT", "/v2/storage/delete", ids.dump());
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body.value("message", ""), "kept by the server");
    EXPECT_TRUE(Stored("kept"));
    // The object renamed above is still stored here, and the delete hook returns its request
    // untouched, so this delete goes through.
    ids["object_ids"][0]["key"] = "renamed";
    EXPECT_EQ(server.As(token, "PUT", "/v2/storage/delete", ids.dump()).status, 200);
    EXPECT_FALSE(Stored("renamed"));
}

// The module loads but registers no hook, and the write with an undeclared colour field is still
// accepted.
TEST(BeforeHookModules, ModulesThatHookNothingLeaveStorageAlone) {
    ServerFixture server{{{"none.lua", "local nk = require(\"nakama\")\n"}}};
    auto [token, user] = server.NewUser("hooks-device-02");
    Json body = {{"objects", {{{"collection", "plain"}, {"key", "k"}, {"value", "{}"}, {"colour", "red"}}}}};
    EXPECT_EQ(server.As(token, "PUT", "/v2/storage", body.dump()).status, 200);
}

}  // namespace
}  // namespace GlimmarkServerTest
