// The game's modules (server/) with records of theirs that hold what they never write, as records
// written before clients were kept out of them may: each value is checked before it is used. And
// the profile edit's name rule.
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

using namespace std::string_literals;

constexpr const char* kUser = "31111111-2222-3333-4444-555555555555";
constexpr const char* kSystemUser = "00000000-0000-0000-0000-000000000000";

// Loads the game's own modules into a bare Core and works beneath the HTTP layer: Seed puts a
// record straight into storage, Call runs an RPC as kUser, and Stored reads back what the module
// left.
class GameRecords : public ::testing::Test {
protected:
    void SetUp() override {
        core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        core.SeedAccount("records-device-01", kUser, "recorder");
    }
    // Writes with no caller, as the server itself does, so a record can hold values that its
    // module would not produce. The owner must be the one the module looks under: kUser for player
    // records, kSystemUser for the shared economy config.
    void Seed(const std::string& collection, const std::string& key, const Json& value, const std::string& owner = kUser) {
        StorageWrite w;
        w.collection = collection;
        w.key = key;
        w.userId = owner;
        w.value = value;
        w.permissionWrite = 0;
        core.Data().WriteObjects(std::nullopt, {w});
    }
    // Gives a null Json when the record is absent. It looks under kUser, so a record seeded for
    // kSystemUser is not found here.
    Json Stored(const std::string& collection, const std::string& key) {
        auto objects = core.Data().ReadObjects(std::nullopt, {{collection, key, kUser, ""}});
        return objects.empty() ? Json() : Json::parse(objects[0].value);
    }
    Json Call(const std::string& id, const Json& payload) {
        RpcContext ctx;
        ctx.userId = kUser;
        ctx.username = "recorder";
        RpcOutcome out = core.CallRpc(id, ctx, payload.dump());
        EXPECT_FALSE(out.failure) << id << ": " << (out.failure ? out.failure->message : "");
        return Json::parse(out.payload, nullptr, false);
    }
    Core core;
};

TEST_F(GameRecords, StoredValuesOfTheWrongKindOrRangeAreNotUsed) {
    // A negative number, a fraction, digits held as text, and a number far beyond any 64-bit
    // integer.
    for (const Json& bad : {Json(-1), Json(1.5), Json("424242"), Json(1e300)}) {
        SCOPED_TRACE(bad.dump());
        Seed("PlayerData", "json_profile_v3", {{"adminCurrencyRevision", bad}, {"onlineEntryRevision", 3}});
        Call("profile_cloud_save", {{"profile", {{"launchCount", 2}}}});
        // The bad revision counts as 0 while its valid neighbour keeps 3: one bad field does not
        // discard the whole record.
        EXPECT_EQ(Stored("PlayerData", "json_profile_v3")["adminCurrencyRevision"], 0);
        EXPECT_EQ(Stored("PlayerData", "json_profile_v3")["onlineEntryRevision"], 3);

        Seed("PlayerAnalytics", "story_events", {{"eventCount", bad}, {"storySharedCount", 4}});
        Json counted = Call("analytics_track_event", {{"event", "story_shared"}});
        // A bad count is taken as 0, so this event makes it 1, while the valid 4 beside it goes on
        // to 5.
        EXPECT_EQ(counted["eventCount"], 1);
        EXPECT_EQ(counted["storySharedCount"], 5);

        Seed("economy", "config", {{"privateMessageCost", bad}, {"groupCreationCost", 400}}, kSystemUser);
        Json config = Call("economy_get_config", Json::object())["config"];
        EXPECT_EQ(config["privateMessageCost"], 5);
        EXPECT_EQ(config["groupCreationCost"], 400);
    }
}

TEST_F(GameRecords, AKeptReplyOfTheWrongShapeIsNotAnsweredAgain) {
    const Json publish = {{"requestId", "forged-1"}, {"clientCoinBalance", 70}, {"lastKnownCoinBalance", 0}, {"lastKnownCoinSeq", 0}};
    // Json(R"(...)") makes a JSON string holding that text, it does not parse it. So the second
    // and third replies are text that decodes to an object with a bad field, and the last is not
    // text at all.
    for (const Json& reply : {Json("nonsense"), Json(R"({"success":true,"coinBalance":-999999999,"coinSeq":1})"),
                              Json(R"({"success":"yes","coinBalance":5,"coinSeq":1})"), Json(5)}) {
        SCOPED_TRACE(reply.dump());
        // The request id is the same in each pass, so this seed replaces the reply the module kept
        // in the pass before.
        Seed("economy_requests", "forged-1", {{"reply", reply}});
        Json answer = Call("economy_publish_wallet", publish);
        EXPECT_EQ(answer["success"], true);
        EXPECT_EQ(answer["coinBalance"], 70);
    }
    // The module's own kept reply still answers a repeated request.
    Json again = Call("economy_publish_wallet", publish);
    EXPECT_EQ(again["coinBalance"], 70);
    EXPECT_EQ(Call("economy_publish_wallet", publish), again);
}

TEST_F(GameRecords, AProfileNameWithNothingVisibleOrANulIsRefused) {
    int n = 0;
    // The s suffix on the NUL case matters: without it the string would end at the NUL and become
    // "Ali", a name that is accepted. The first accepted name begins with an invisible direction
    // mark, which is fine once visible letters follow.
    for (const auto& [name, accepted] : std::vector<std::pair<std::string, bool>>{
             {"\u200F\u200F", false}, {"\u200E \u061C", false}, {"\u202A\u202E\u2066\u2069", false},
             {"\x01\x1F\x7F", false}, {"\u00A0\u3000\u0085", false}, {"  ", false}, {"Ali\0Reza"s, false},
             {"\u200F\u0639\u0644\u06CC", true}, {"Ali", true}}) {
        SCOPED_TRACE(Json(name).dump());
        // A fresh request id for each name makes every edit a new request, not a repeat of an
        // earlier one.
        Json answer = Call("profile_apply_edit", {{"requestId", "edit-" + std::to_string(++n)}, {"displayName", name}, {"avatarId", 1}});
        EXPECT_EQ(answer["success"], accepted);
        if (!accepted) {
            EXPECT_EQ(answer["error_code"], "PROFILE_CHANGE_FAILED");
            EXPECT_EQ(answer["error"], "Display name cannot be empty.");
        }
    }
}

}  // namespace
}  // namespace GlimmarkServerTest
