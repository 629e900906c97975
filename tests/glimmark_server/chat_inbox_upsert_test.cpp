// The inbox module's upsert as other modules call it (require("chat_inbox").upsert): the newer
// activity wins and the preview is cut at 120 UTF-16 units without splitting a character.
#include <sstream>

#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// Loads the module's source from the runtime directory, so the test runs the real Lua file. A file
// that cannot be opened yields an empty string, not an error.
std::string ServerModule(const std::string& name) {
    std::ifstream in(std::filesystem::path(GLIMMARK_SERVER_RUNTIME_DIR) / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The caller's own id becomes the owner of the entry, and the whole payload, peer_id included, is
// passed on as the update. The entry that upsert returns comes back as JSON for the checks.
const char* kProbe = R"(
local nk = require("nakama")
local inbox = require("chat_inbox")
nk.register_rpc(function(context, payload)
  local input = nk.json_decode(payload)
  local entry = inbox.upsert(context.user_id, input.peer_id, input)
  return nk.json_encode(entry)
end, "probe_upsert")
)";

TEST(ChatInboxUpsert, OtherModulesUpsertThroughTheSameRules) {
    ServerFixture s({{"checks.lua", ServerModule("checks.lua")}, {"chat_inbox.lua", ServerModule("chat_inbox.lua")},
                     {"probe.lua", kProbe}});
    const std::string owner = "0a000000-0000-4000-8000-00000000000a", peer = "0b000000-0000-4000-8000-00000000000b";
    s.core.SeedAccount("upsert-owner", owner, "owner");
    s.core.SeedAccount("upsert-peer", peer, "peer");
    // The RPC is called on the core without HTTP or a token, so the user id set here is what the
    // probe reads as context.user_id.
    RpcContext caller;
    caller.userId = owner;
    // One character of four UTF-8 bytes that takes two UTF-16 units.
    const std::string smile = "\xF0\x9F\x98\x80";
    // The fields after the update are what the returned entry must hold, which for an older update
    // is the state left by the row before.
    struct Row {
        const char* what;
        Json update;
        std::string preview, messageId;
        int64_t activity;
    };
    // The rows share one entry, so their order matters. 119 letters plus the pair make 121 units,
    // and the whole character goes, leaving 119; 118 plus the pair make exactly 120 and stay.
    // Activity 3 is below 11, so the third row changes neither preview nor message id. In the last
    // row the 130 letters alone pass the limit and 120 remain.
    const Row rows[] = {
        {"a pair across the cut", {{"last_activity_unix", 10}, {"last_message_id", "m1"}, {"last_message_preview", std::string(119, 'a') + smile}},
         std::string(119, 'a'), "m1", 10},
        {"exactly 120 units", {{"last_activity_unix", 11}, {"last_message_id", "m2"}, {"last_message_preview", std::string(118, 'b') + smile}},
         std::string(118, 'b') + smile, "m2", 11},
        {"an older message", {{"last_activity_unix", 3}, {"last_message_id", "old"}, {"last_message_preview", "old"}, {"channel_id", "4.ab."}},
         std::string(118, 'b') + smile, "m2", 11},
        {"Persian over the limit", {{"last_activity_unix", 12}, {"last_message_id", "m3"}, {"last_message_preview", std::string(130 / 2 * 2, 'x') + "سلام"}},
         std::string(120, 'x'), "m3", 12},
    };
    for (const Row& r : rows) {
        Json update = r.update;
        update["peer_id"] = peer;
        RpcOutcome out = s.core.CallRpc("probe_upsert", caller, update.dump());
        // A failed call has no entry to parse, so the loop stops here with the failure's message.
        ASSERT_FALSE(out.failure) << out.failure->message;
        Json entry = Json::parse(out.payload);
        EXPECT_EQ(entry["last_message_preview"], r.preview) << r.what;
        EXPECT_EQ(entry["last_message_id"], r.messageId) << r.what;
        EXPECT_EQ(entry["last_activity_unix"], r.activity) << r.what;
    }
    // The channel id of the older call was still taken; the owner's entry is the one kept.
    auto stored = s.core.Data().ReadObjects(std::nullopt, {{"chat_inbox", peer, owner, ""}});
    // Four upserts for the same peer must leave one object, keyed by the peer's id and owned by
    // the caller.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Json::parse(stored[0].value)["channel_id"], "4.ab.");
    // With the two ids swapped nothing is found: the upsert writes the caller's side only.
    EXPECT_TRUE(s.core.Data().ReadObjects(std::nullopt, {{"chat_inbox", owner, peer, ""}}).empty());
}

}  // namespace
}  // namespace GlimmarkServerTest
