// The server's "game_access_check" and "player_message_check" (server/access.lua, messages.lua)
// through our client and the two start-up gates, with operator records written as the console does.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"

namespace {

using namespace HubTest;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;
using Access = Nakama::GameAccessService;
using Messages = Nakama::PlayerMessageService;

// Owner of the broadcast inbox; a player's own inbox and restriction are seeded under that
// player's id instead.
constexpr const char* SystemUser = "00000000-0000-0000-0000-000000000000";

// Runs the server's own Lua modules rather than scripted replies. Seed puts a record in storage,
// Call shows the raw reply a module makes of it, and Refresh sends the same question through the
// two gates.
class GateModulesTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        engine = std::make_unique<Platform::HeadlessHost>();
        // Loaded before any hub is made, because the login in Connected already calls both
        // modules.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    }
    void TearDown() override {
        // The gates are reached through static calls, so what one test leaves in them would show
        // up in the next. They are reset while the engine that holds their popups still exists.
        Access::ResetForTests();
        Messages::ResetForTests();
        HubFixture::TearDown();
        engine.reset();
    }
    // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. The login
    // runs both gate checks as well, so their states can be read straight after this.
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        EXPECT_TRUE(c.Result());
        return h;
    }
    // An operator's record: owned by `owner`, unreadable and unwritable by clients.
    void Seed(const std::string& collection, const std::string& key, const std::string& owner, const std::string& value) {
        GlimmarkServer::StorageWrite w;
        w.collection = collection;
        w.key = key;
        w.userId = owner;
        // Malformed text throws here, so a typing slip in a test's record can't pass for a missing
        // record.
        w.value = Json::parse(value);
        w.permissionRead = 0;
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    // Bypasses the gates and leaves their state alone. The payload is empty because the module
    // knows the player from the session.
    Json Call(NakamaController& h, const std::string& id) {
        auto t = h.Client()->RpcAsync(*h.Session(), id, "{}");
        EXPECT_TRUE(Finish(t));
        return Json::parse(t.Result().payload);
    }
    void Refresh(NakamaController& h) {
        // Clears what the login's checks left, so the states read afterwards come from these two
        // replies alone.
        Access::ResetForTests();
        Messages::ResetForTests();
        auto a = Access::RefreshAfterConnectAsync(h);
        EXPECT_TRUE(Finish(a));
        auto m = Messages::RefreshAfterConnectAsync(h);
        EXPECT_TRUE(Finish(m));
    }

    std::unique_ptr<Platform::HeadlessHost> engine;
};

TEST_F(GateModulesTest, NoRecordsAllowAndSayNothing) {
    auto& h = Connected();
    EXPECT_EQ(Call(h, "game_access_check"), Json::parse(R"({"success":true,"allowed":true,"blocked":false})"));
    EXPECT_EQ(Call(h, "player_message_check"), Json::parse(R"({"success":true,"messages":[]})"));
    EXPECT_EQ(Access::State(), Access::CheckState::Allowed);
    EXPECT_EQ(Messages::State(), Messages::CheckState::Ready);
    EXPECT_FALSE(Messages::IsAwaitingDismiss());
}

TEST_F(GateModulesTest, SeededRestrictionAndMessagesReachTheGates) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    Seed("player_access", "restriction", me,
         R"({"blocked":true,"blockedUntil":"2025-03-20T20:30:00Z","reason":"chat abuse"})");
    Seed("player_messages", "inbox", me,
         R"({"messages":[{"type":"info","title":"Hello","message":"For you","showOnce":true,"createdAt":"2025-03-01T10:00:00Z"}]})");
    Seed("player_messages", "broadcast", SystemUser,
         R"({"messages":[{"title":"Festival","message":"Nowruz event","createdAt":"2025-03-02T10:00:00Z"}]})");

    const Json access = Call(h, "game_access_check");
    // The record has no "allowed" field: the module works it out from "blocked" and hands on the
    // end time and the reason.
    EXPECT_EQ(access, Json::parse(R"({"success":true,"allowed":false,"blocked":true,
                                      "blockedUntil":"2025-03-20T20:30:00Z","reason":"chat abuse"})"));
    const Json messages = Call(h, "player_message_check");
    // `messages` is const, where [] on a missing key is undefined; at() throws instead, and ASSERT
    // stops before an index past the end. The player's own inbox comes before the broadcast.
    ASSERT_EQ(messages.at("messages").size(), 2u);
    EXPECT_EQ(messages["messages"][0]["title"], "Hello");
    EXPECT_EQ(messages["messages"][0]["showOnce"], true);
    EXPECT_EQ(messages["messages"][1]["title"], "Festival");
    // Seeded without showOnce, so the module fills in false.
    EXPECT_EQ(messages["messages"][1]["showOnce"], false);

    Refresh(h);
    EXPECT_EQ(Access::State(), Access::CheckState::Restricted);
    EXPECT_EQ(Access::Reason(), "chat abuse");
    ASSERT_TRUE(Access::BlockedUntilUtc());
    EXPECT_EQ(Access::BlockedUntilUtc()->ToIsoString(), "2025-03-20T20:30:00.0000000Z");
    EXPECT_EQ(Messages::ActiveMessages().size(), 2u);
    EXPECT_EQ(Messages::QueuedCount(), 2u);

    // A blocking broadcast blocks everyone.
    Seed("player_messages", "broadcast", SystemUser, R"({"messages":[{"type":"blocked","title":"Closed","message":"Maintenance"}]})");
    Refresh(h);
    EXPECT_TRUE(Messages::IsBlockingGameplay());
    // The inbox message is still stored, yet only the blocking one is queued.
    EXPECT_EQ(Messages::QueuedCount(), 1u);
}

TEST_F(GateModulesTest, PlayersCannotReadOrWriteTheirRestriction) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    Seed("player_access", "restriction", me, R"({"blocked":true,"reason":"r"})");
    auto read = h.Client()->ReadStorageObjectsAsync(*h.Session(), {{"player_access", "restriction", me, ""}});
    ASSERT_TRUE(Finish(read));
    // A forbidden read succeeds with an empty list, while the forbidden write and delete below
    // fault.
    EXPECT_TRUE(read.Result().empty());

    PN::WriteStorageObject lift;
    lift.collection = "player_access";
    lift.key = "restriction";
    lift.value = R"({"blocked":false})";
    auto write = h.Client()->WriteStorageObjectsAsync(*h.Session(), {lift});
    ASSERT_TRUE(Finish(write));
    EXPECT_TRUE(write.IsFaulted());
    auto remove = h.Client()->DeleteStorageObjectsAsync(*h.Session(), {{"player_access", "restriction", me, ""}});
    ASSERT_TRUE(Finish(remove));
    EXPECT_TRUE(remove.IsFaulted());
    // Neither attempt changed the record. The default of false makes a reply without "blocked"
    // fail too.
    EXPECT_EQ(Call(h, "game_access_check").value("blocked", false), true);
}

TEST_F(GateModulesTest, RecordsOfTheWrongShapeCountAsNone) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    // One field of the wrong type voids the whole record: "blocked":true next to a numeric
    // "blockedUntil" still lets the player in.
    for (const char* bad : {R"({"blocked":"yes"})", R"({"blocked":true,"blockedUntil":5})", R"({"blocked":true,"reason":{}})",
                            R"({"nothing":1})"}) {
        Seed("player_access", "restriction", me, bad);
        EXPECT_EQ(Call(h, "game_access_check").value("allowed", false), true) << bad;
    }
    for (const char* bad : {R"({"messages":"many"})", R"({"messages":5})", R"({"other":[]})"}) {
        Seed("player_messages", "inbox", me, bad);
        EXPECT_EQ(Call(h, "player_message_check"), Json::parse(R"({"success":true,"messages":[]})")) << bad;
    }
    // Bad entries are skipped, good ones stay.
    Seed("player_messages", "inbox", me,
         R"({"messages":[5,{"title":7},{"title":"ok","showOnce":"yes"},{"title":"good","message":"m"}]})");
    // Of four entries, the number, the numeric title and the text showOnce are dropped, which
    // leaves one.
    const Json reply = Call(h, "player_message_check");
    ASSERT_EQ(reply["messages"].size(), 1u);
    EXPECT_EQ(reply["messages"][0]["title"], "good");
}

}  // namespace
