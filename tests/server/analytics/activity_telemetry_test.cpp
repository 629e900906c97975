// Activity telemetry against the in-memory game server: the queue limit, batches of 24, the
// heartbeat, a pending batch resent unchanged until acknowledged (also across a restart and when
// it is garbage), accounts with their own sequences, the flush timing, pause and resume, and the
// game's own server module keeping each batch once.
#include <regex>

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "server/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "server/analytics/player_activity_telemetry.h"

namespace {

using namespace HubTest;
using Analytics::PlayerActivityTelemetry;
using Json = nlohmann::json;
using Platform::PlayerPrefs;

// Steps the telemetry component frame by frame and judges it by the batch texts that reached the
// in-memory server. Record puts events in a queue; a flush turns up to 24 of them into one
// numbered batch, which stays in PlayerPrefs as pending until a reply settles it. Only then does a
// flush build the next batch. The component and the preferences are reached through statics, so
// the fixture resets the telemetry state around each test.
constexpr const char* BatchPath = "/v2/rpc/player_analytics_batch_v1";

class TelemetryTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        PlayerActivityTelemetry::ResetForTests();
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{});
        // Each frame is half a second of game time, so the frame counts in the tests are twice the
        // seconds they stand for.
        host->SetStep(0.5);
    }
    // Takes things down in the reverse order of SetUp: the host goes while the fixture's server
    // still exists, then the telemetry statics, then the fixture itself.
    void TearDown() override {
        host.reset();
        PlayerActivityTelemetry::ResetForTests();
        HubFixture::TearDown();
    }
    PlayerActivityTelemetry& Installed() {
        PlayerActivityTelemetry::Install();
        return *PlayerActivityTelemetry::Instance();
    }
    // Registers the accepting reply first, so a batch sent right after the connection is answered.
    // It replaces a reply set earlier; a test that wants another one calls Answer afterwards.
    NakamaController& Connected() {
        if (answerInCpp) Answer(R"({"success":true})");
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        return h;
    }
    // The last call wins, and the reply is captured by value because the handler outlives this
    // call. answered counts runs of this handler.
    void Answer(std::string reply) {
        server.SetRpc("player_analytics_batch_v1", [this, reply](const GlimmarkServer::RpcContext&, const std::string&) {
            ++answered;
            return reply;
        });
    }
    // The request body is a JSON string whose content is the batch, so one parse gives the batch
    // text exactly as sent. Resent and refused batches are included.
    std::vector<std::string> Batches() const {
        std::vector<std::string> out;
        for (auto& r : server.Requests("http", "POST"))
            if (r.path == BatchPath) out.push_back(Json::parse(r.body).get<std::string>());
        return out;
    }
    // Frames until `n` batches went out and the last is answered.
    void RunUntilBatches(std::size_t n, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && (Batches().size() < n || PlayerActivityTelemetry::Instance()->IsSending()); ++i)
            host->Step();
    }
    static std::vector<std::string> Types(const std::string& batch) {
        std::vector<std::string> out;
        // Kept in a named variable because the loop refers into it; a temporary would be destroyed
        // before the loop ran.
        const auto parsed = Json::parse(batch);
        for (auto& e : parsed.at("events")) out.push_back(e.at("type"));
        return out;
    }
    // Follows the account of the current hub, so the same suffix names another key after an
    // account change. It needs a connected session.
    std::string Pref(const std::string& suffix) const {
        return "telemetry.v1." + hub->Session()->UserId() + "." + suffix;
    }

    std::unique_ptr<Platform::HeadlessHost> host;
    int answered = 0;
    bool answerInCpp = true;  // false: the game's own server module answers
};

// A full queue refuses new events and keeps the old ones: of e0 to e99, the last four are lost.
// The 96 kept make four full batches.
TEST_F(TelemetryTest, OfflineQueueKeepsTheFirst96AndDrainsBy24) {
    auto& t = Installed();
    for (int i = 0; i < 100; ++i) PlayerActivityTelemetry::Record("e" + std::to_string(i));
    ASSERT_EQ(t.QueuedCount(), 96u);
    EXPECT_EQ(t.Queued().back().type, "e95");
    host->RunFrames(30);  // 15 s offline: nothing goes, nothing is stored
    EXPECT_TRUE(Batches().empty());
    Connected();
    for (std::size_t n = 1; n <= 4; ++n) {
        // The first batch goes out by itself once connected; the later ones are flushed by hand
        // instead of waiting for the timer.
        if (n > 1) t.Flush();
        RunUntilBatches(n);
        ASSERT_EQ(Batches().size(), n);
        const auto types = Types(Batches().back());
        ASSERT_EQ(types.size(), 24u);
        // The second batch, for example, starts at e24, has sequence 2 and leaves 96 - 48 = 48
        // events queued.
        EXPECT_EQ(types.front(), "e" + std::to_string((n - 1) * 24));
        EXPECT_EQ(Json::parse(Batches().back()).at("sequence"), n);
        EXPECT_EQ(t.QueuedCount(), 96 - n * 24);
    }
    // The session start of the first connected flush found the queue full.
    for (auto& b : Batches()) EXPECT_EQ(b.find("session_start"), std::string::npos);
    // With the queue empty, a flush still sends something: a single heartbeat under the next
    // sequence number.
    t.Flush();
    RunUntilBatches(5);
    EXPECT_TRUE(std::regex_match(Batches().back(), std::regex(R"(\{"streamId":"[0-9a-f]{32}","sequence":5,"events":\[\{"type":"heartbeat"\}\]\})")))
        << Batches().back();
}

TEST_F(TelemetryTest, BatchTextAndLevelIds) {
    // An empty event list becomes one heartbeat; in the next case an event with an empty level id
    // is written without the levelId member.
    EXPECT_EQ(PlayerActivityTelemetry::BatchJson("0123456789abcdef0123456789abcdef", 1, {}),
              R"({"streamId":"0123456789abcdef0123456789abcdef","sequence":1,"events":[{"type":"heartbeat"}]})");
    EXPECT_EQ(PlayerActivityTelemetry::BatchJson("s", 3, {{"level_started", "12"}, {"chat_sent", ""}}),
              R"({"streamId":"s","sequence":3,"events":[{"type":"level_started","levelId":"12"},{"type":"chat_sent"}]})");
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // The limit is 96 UTF-16 units, and a pair is not split. 95 letters plus the emoji make 97
    // units, so the whole emoji goes and 95 remain; 94 plus the emoji fit exactly and the "b" is
    // cut. In the last row the first two bytes are one unit, so 95 letters follow them.
    const struct {
        std::string id, expected;
    } rows[] = {
        {std::string(97, 'a'), std::string(96, 'a')},
        {std::string(96, 'a'), std::string(96, 'a')},
        {std::string(95, 'a') + emoji, std::string(95, 'a')},
        {std::string(94, 'a') + emoji + "b", std::string(94, 'a') + emoji},
        {std::string(100, 'x').replace(0, 2, "\xD8\xA7"), "\xD8\xA7" + std::string(95, 'x')},
    };
    for (const auto& r : rows) EXPECT_EQ(PlayerActivityTelemetry::CutLevelId(r.id), r.expected);
    const auto stream = PlayerActivityTelemetry::NewStreamId();
    EXPECT_TRUE(std::regex_match(stream, std::regex("[0-9a-f]{32}")));
    EXPECT_NE(stream, PlayerActivityTelemetry::NewStreamId());

    auto& t = Installed();
    // Record cuts the id itself, so the queue already holds the 96-unit form.
    PlayerActivityTelemetry::Record("level_started", std::string(97, '7'));
    PlayerActivityTelemetry::Record("heartbeat", std::string());
    EXPECT_EQ(t.Queued()[0].levelId, std::string(96, '7'));
    EXPECT_TRUE(t.Queued()[1].levelId.empty());
}

// Only a JSON true in success acknowledges a batch; the text "true", a missing member, an empty
// reply or broken JSON all leave it pending. A plain false keeps it as well, unlike the false with
// an error text in the next test, which drops it.
TEST_F(TelemetryTest, AnUnacknowledgedBatchIsResentUnchanged) {
    Connected();
    auto& t = Installed();
    PlayerActivityTelemetry::Record("chat_sent");
    const struct {
        const char* reply;
        bool acknowledged;
    } replies[] = {{R"({"success":false})", false}, {"not json", false}, {R"({"success":"true"})", false},
                   {"", false}, {R"({"other":1})", false}, {R"({"success":true})", true}};
    std::size_t n = 0;
    for (const auto& r : replies) {
        SCOPED_TRACE(r.reply);
        Answer(r.reply);
        // The first send happens on its own after the connection, the repeats need a flush.
        if (n > 0) t.Flush();
        RunUntilBatches(++n);
        // Compared as raw text, so the sequence and the events must be the same in all six sends.
        EXPECT_EQ(Batches().back(), Batches().front());
        // The stored copy and the one in memory must agree, since the stored one is what a restart
        // would send.
        EXPECT_EQ(PlayerPrefs::HasKey(Pref("pending")), !r.acknowledged);
        EXPECT_EQ(t.PendingBatch().has_value(), !r.acknowledged);
    }
    // session_start comes second because it is queued at the first connected flush, after
    // chat_sent was recorded.
    EXPECT_EQ(Types(Batches().front()), (std::vector<std::string>{"chat_sent", "session_start"}));
    // A server error keeps the batch too.
    server.SetRoute("POST", BatchPath, 500, R"({"code":13,"message":"boom"})");
    t.Flush();
    RunUntilBatches(n + 1);
    EXPECT_TRUE(t.PendingBatch());
    const auto second = *t.PendingBatch();
    EXPECT_EQ(Json::parse(second).at("sequence"), 2);
    // With the route gone, the handler from the last round answers again, and it accepts.
    server.ClearRoutes();
    t.Flush();
    RunUntilBatches(n + 2);
    EXPECT_EQ(Batches().back(), second);
    EXPECT_FALSE(t.PendingBatch());
    EXPECT_EQ(PlayerPrefs::GetInt(Pref("sequence")), 2);
}

TEST_F(TelemetryTest, ARefusedBatchIsDroppedWithOneWarningAndServerErrorsBackOff) {
    using namespace Tolme::Logging;
    GameLog::SetSettingsSource([] { return std::optional<GameLogSettings>(GameLogSettings{}); });
    // Counts warnings from the telemetry class alone, so those of other classes do not disturb the
    // count. The buffer is cleared in each round, which makes the expected 1 a count per refusal.
    auto warnings = [] {
        std::vector<LogEntry> entries;
        LogBuffer::CopyTo(entries, false);
        int n = 0;
        for (const auto& e : entries)
            if (e.Level == LogLevel::Warning && e.SourceClass == "PlayerActivityTelemetry") ++n;
        return n;
    };
    Connected();
    auto& t = Installed();
    const struct {
        const char* what;
        int status;  // 0: the server module's own refusal
        const char* body;
    } refusals[] = {
        {"a reply saying it is invalid", 0, R"({"success":false,"error":"The batch needs 1 to 24 events."})"},
        {"400", 400, R"({"code":3,"message":"bad batch"})"},
        {"413", 413, "too large"},
    };
    std::size_t sent = 0;
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        LogBuffer::Clear();
        if (r.status) server.SetRoute("POST", BatchPath, r.status, r.body);
        else Answer(r.body);
        PlayerActivityTelemetry::Record("chat_sent");
        if (sent > 0) t.Flush();
        RunUntilBatches(++sent);
        EXPECT_FALSE(t.PendingBatch());
        EXPECT_FALSE(PlayerPrefs::HasKey(Pref("pending")));
        EXPECT_EQ(warnings(), 1);
        // The next flush sends a new batch, not the refused one again.
        server.ClearRoutes();
        Answer(R"({"success":true})");
        PlayerActivityTelemetry::Record("chat_sent");
        t.Flush();
        RunUntilBatches(++sent);
        ASSERT_EQ(Batches().size(), sent);
        EXPECT_NE(Batches()[sent - 1], Batches()[sent - 2]);
        // A refused batch still uses up its number: the batch after it carries the next one.
        EXPECT_EQ(Json::parse(Batches()[sent - 1]).at("sequence"), Json::parse(Batches()[sent - 2]).at("sequence").get<int>() + 1);
        EXPECT_FALSE(t.PendingBatch());
    }

    // Server errors keep the batch and wait twice as long after each failure in a row.
    server.SetRoute("POST", BatchPath, 503, R"({"code":14,"message":"unavailable"})");
    PlayerActivityTelemetry::Record("chat_sent");
    t.Flush();
    RunUntilBatches(++sent);
    const std::string kept = *t.PendingBatch();
    std::vector<double> waits;
    for (int i = 0; i < 3; ++i) {
        // Read right after a failed send, so it is the wait that this failure caused.
        waits.push_back(t.NextFlush() - Platform::Time::unscaledTime());
        // No Flush here: the component's own timer has to send. 4000 frames are 2000 s, well
        // beyond the longest wait expected below.
        for (int f = 0; f < 4000 && Batches().size() == sent; ++f) host->Step();
        RunUntilBatches(++sent);
        EXPECT_EQ(Batches().back(), kept);
    }
    EXPECT_NEAR(waits[0], 60, 1);
    EXPECT_NEAR(waits[1], 120, 1);
    EXPECT_NEAR(waits[2], 240, 1);
    server.ClearRoutes();
    // A flush by hand sends without waiting out the back-off, and the batch is still the one kept
    // since the first failure.
    t.Flush();
    RunUntilBatches(++sent);
    EXPECT_EQ(Batches().back(), kept);
    EXPECT_FALSE(t.PendingBatch());
    GameLog::ResetForTests();
}

TEST_F(TelemetryTest, AStoredPendingBatchGoesFirstAfterARestart) {
    auto& h = Connected();
    const std::string user = h.Session()->UserId();
    // These three values stand for what an earlier run left behind, so they are written before the
    // component is installed.
    PlayerPrefs::SetString(Pref("stream"), "0123456789abcdef0123456789abcdef");
    PlayerPrefs::SetInt(Pref("sequence"), 7);
    PlayerPrefs::SetString(Pref("pending"), "garbage {text");
    auto& t = Installed();
    PlayerActivityTelemetry::Record("level_failed", std::string("3"));
    RunUntilBatches(1);
    ASSERT_EQ(Batches().size(), 1u);
    // The stored text is sent as it is, without being parsed, and the accepting reply then removes
    // it.
    EXPECT_EQ(Batches()[0], "garbage {text");
    EXPECT_FALSE(PlayerPrefs::HasKey(Pref("pending")));
    t.Flush();
    RunUntilBatches(2);
    const auto next = Json::parse(Batches()[1]);
    EXPECT_EQ(next.at("streamId"), "0123456789abcdef0123456789abcdef");
    // The stored sequence is the last number used, so after 7 the next batch is 8. The stream id
    // also carries on from the stored one.
    EXPECT_EQ(next.at("sequence"), 8);
    EXPECT_EQ(Types(Batches()[1]), (std::vector<std::string>{"level_failed", "session_start"}));
    EXPECT_EQ(*t.User(), user);
}

TEST_F(TelemetryTest, AnotherAccountDropsTheQueueAndKeepsItsOwnSequence) {
    Connected();
    auto& t = Installed();
    // This first batch takes the first account's session_start with it, so the two events recorded
    // next are all that is queued for that account.
    RunUntilBatches(1);
    const std::string first = *t.User();
    const std::string firstStream = t.Stream();
    PlayerActivityTelemetry::Record("chat_sent");
    PlayerActivityTelemetry::Record("match_started");
    // Another account on this device: a new device id and no stored session.
    hub.reset();
    // The device id and the stored session both have to go, otherwise the new hub would sign in to
    // the first account again.
    PlayerPrefs::DeleteKey(NakamaController::DeviceIdPref);
    Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
    device->SetDeviceId("7c1d2e3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f");
    auto& second = Connected();
    ASSERT_NE(second.Session()->UserId(), first);
    // Pref now resolves to the second account, whose own counter continues from 4 to 5.
    PlayerPrefs::SetInt(Pref("sequence"), 4);
    t.Flush();
    RunUntilBatches(2);
    const auto batch = Json::parse(Batches()[1]);
    EXPECT_EQ(batch.at("sequence"), 5);
    EXPECT_NE(batch.at("streamId"), firstStream);
    // chat_sent and match_started belonged to the first account and must not be sent under the
    // second.
    EXPECT_EQ(Types(Batches()[1]), std::vector<std::string>{"session_start"});
    // The key is spelled out because Pref would name the second account's counter.
    EXPECT_EQ(PlayerPrefs::GetInt("telemetry.v1." + first + ".sequence"), 1);
}

TEST_F(TelemetryTest, AReplyAfterTheComponentWentChangesNothing) {
    Connected();
    auto& t = Installed();
    // Holding the request keeps the batch in flight, so the component can be destroyed between the
    // send and its reply.
    server.HoldRequests("POST", BatchPath);
    for (int i = 0; i < 50 && server.HeldCount() == 0; ++i) host->Step();
    ASSERT_TRUE(t.IsSending());
    const std::string pendingKey = Pref("pending");
    Platform::DestroyImmediate(t.sceneObject());
    EXPECT_EQ(PlayerActivityTelemetry::Instance(), nullptr);
    server.ReleaseHeld();
    host->RunFrames(10);
    // The server did accept the batch, yet the pending entry stays because no component was left
    // to handle the reply.
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(PlayerPrefs::HasKey(pendingKey));
    PlayerActivityTelemetry::Record("dropped");  // no instance: nothing happens
}

TEST_F(TelemetryTest, FlushTimingPauseAndResume) {
    auto& t = Installed();
    host->Step();
    // Without a hub the next try comes 5 s later; the tolerance allows for one half-second frame.
    EXPECT_NEAR(t.NextFlush() - Platform::Time::unscaledTime(), 5.0, 0.51);
    // The doubled dot is the key that an empty user id would produce: nothing may be stored before
    // an account is known.
    EXPECT_FALSE(PlayerPrefs::Instance().HasKey("telemetry.v1..pending"));
    Connected();
    host->RunFrames(10);  // the 5 s retry finds the hub
    ASSERT_EQ(Batches().size(), 1u);
    host->RunFrames(116);  // 58 s more: no flush yet
    EXPECT_EQ(Batches().size(), 1u);
    // Three more seconds bring the total to 61 s and past the 60 s interval.
    host->RunFrames(6);
    EXPECT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Types(Batches()[1]), std::vector<std::string>{"heartbeat"});

    host->SetPause(true);
    host->Step();
    // 20 frames are 10 s, too short for the timer, so the batch must come from the pause itself.
    RunUntilBatches(3, 20);
    ASSERT_EQ(Batches().size(), 3u);
    EXPECT_EQ(Types(Batches()[2]), std::vector<std::string>{"session_end"});
    host->RunFrames(200);  // paused: no flush however long
    EXPECT_EQ(Batches().size(), 3u);
    host->SetPause(false);
    host->Step();
    // Within 1.5 s of resuming, so again the resume and not the timer sends it.
    RunUntilBatches(4, 3);
    ASSERT_EQ(Batches().size(), 4u);
    EXPECT_EQ(Types(Batches()[3]), std::vector<std::string>{"session_start"});
}

TEST_F(TelemetryTest, MilestonesKeepTheirFirstMark) {
    host->RunFrames(4);
    PlayerActivityTelemetry::MarkStartup("catalog_start");
    const float first = PlayerActivityTelemetry::Milestones.at("catalog_start");
    // Time has to pass between the two marks, or an overwritten value would look the same as a
    // kept one.
    host->RunFrames(4);
    PlayerActivityTelemetry::MarkStartup("catalog_start");
    EXPECT_EQ(PlayerActivityTelemetry::Milestones.at("catalog_start"), first);
    Installed();
    // Installing the component sets this mark by itself.
    EXPECT_EQ(PlayerActivityTelemetry::Milestones.count("telemetry_ready"), 1u);
    EXPECT_EQ(Platform::SceneObject::Find("PlayerActivityTelemetry"), &PlayerActivityTelemetry::Instance()->sceneObject());
}

TEST_F(TelemetryTest, TheServerModuleKeepsABatchOnceAndRefusesGarbage) {
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    // Has to be set before Connected, which would otherwise register the C++ reply for the RPC
    // that the loaded module is to answer.
    answerInCpp = false;
    auto& h = Connected();
    const std::string batch = PlayerActivityTelemetry::BatchJson("0123456789abcdef0123456789abcdef", 1, {{"chat_sent", ""}});
    // The same batch goes in twice and both calls must report success, so a client that missed the
    // first reply can stop resending. A single object is stored.
    for (const char* payload : {batch.c_str(), batch.c_str(), "not json", R"({"streamId":"x","sequence":1,"events":[]})"}) {
        auto rpc = h.Client()->RpcAsync(*h.Session(), "player_analytics_batch_v1", payload);
        ASSERT_TRUE(Finish(rpc));
        // Compares pointers, not text: the first two entries are the batch's own buffer and expect
        // true, the two literals expect false.
        EXPECT_EQ(Json::parse(rpc.Result().payload).at("success"), payload == batch.c_str()) << payload;
    }
    // Kept for the server alone (read 0), so look from the server's side.
    const auto page = server.Core().Data().ListObjects(std::nullopt, h.Session()->UserId(), "PlayerTelemetryBatches", 100, "");
    ASSERT_EQ(page.objects.size(), 1u);
    EXPECT_EQ(Json::parse(page.objects[0].value).at("sequence"), 1);
}

}  // namespace
