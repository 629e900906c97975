// Single analytics events through "analytics_track_event": the payload byte for byte, the reply
// readings, the closed cloud gate, the debug state after each step, and the game's own server
// module counting the caller's events.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/device/device_log.h"
#include "profile/game_data.h"
#include "server/analytics/analytics.h"
#include "server/analytics/analytics_service.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using namespace Quillmoor::Analytics;
using Json = nlohmann::json;

// Analytics state is kept in statics (AnalyticsDebugState, AnalyticsContext), so a test would see
// the leftovers of the one before it. The fixture therefore resets it on both sides of a test.
class AnalyticsEventsTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        ResetAnalyticsForTests();
        // The sink ignores the level and keeps arrival order, so tests can look at log.back() for
        // the latest line or count lines by prefix. It captures this, so it must not be called
        // once the fixture is gone.
        Platform::DeviceLog::SetSink([this](Platform::DeviceLogLevel, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        // The statics are reset while the fixture and its log still exist; the hub part of the
        // fixture goes last.
        Quillmoor::Testing::ResetAllStatics();
        ResetAnalyticsForTests();
        HubFixture::TearDown();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and do not compile
    // in a function that returns a reference. A failed connection is recorded and the test goes
    // on.
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        return h;
    }
    // The payloads the server function received.
    std::vector<std::string> Sent() const {
        // An RPC body is a JSON string that itself holds the JSON payload. Parsing and taking the
        // string removes that one outer layer, which leaves the payload text exactly as the client
        // wrote it, key order included. A body that is not a JSON string would throw here.
        std::vector<std::string> out;
        for (auto& r : server.Requests("http", "POST"))
            if (r.path == "/v2/rpc/analytics_track_event") out.push_back(Json::parse(r.body).get<std::string>());
        return out;
    }
    // The result is read only after completion. An unfinished task also returns false, but the
    // EXPECT has failed by then, so EXPECT_FALSE(Await(...)) cannot pass on a call that hung.
    bool Await(Platform::Task<bool> task) {
        EXPECT_TRUE(Finish(task));
        return task.IsCompleted() && task.Result();
    }
    // The reply is captured by value because the handler runs after this function has returned.
    // Calling it again swaps the reply for the calls that follow, which the row loops rely on.
    void Answer(std::string reply) {
        server.SetRpc("analytics_track_event",
                      [reply](const GlimmarkServer::RpcContext&, const std::string&) { return reply; });
    }
    std::vector<std::string> log;
};

TEST_F(AnalyticsEventsTest, StorySharedPayloadsCarryTheContextFlag) {
    Connected();
    Answer(R"({"success":true,"eventCount":1,"storySharedCount":1})");
    // The version is read from the service and spliced into the expected text, so a version bump
    // does not break the byte comparison.
    const std::string version = AnalyticsService::AppVersion();
    // Room 0 is not a valid context: the event is still sent, with invalidContext in its metadata
    // as the string "true", not a boolean. The second call, with room 2, gets an empty metadata
    // object.
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 0)));
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    // An empty share target must arrive as JSON null, not as an empty string.
    EXPECT_TRUE(Await(AnalyticsService::TrackGenericEventAsync("story_share_skipped", "", 3, 1)));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // Whole strings are compared, so key order and spacing count too. The first literal ends with
    // the opening quote of the version and the next one begins with its closing quote.
    EXPECT_EQ(sent[0], R"({"event":"story_shared","shareTarget":"instagram","stageId":5,"roomId":0,"gameVersion":")" +
                           version + R"(","metadata":{"invalidContext":"true"}})");
    EXPECT_EQ(sent[1], R"({"event":"story_shared","shareTarget":"instagram","stageId":5,"roomId":2,"gameVersion":")" +
                           version + R"(","metadata":{}})");
    EXPECT_EQ(sent[2], R"({"event":"story_share_skipped","shareTarget":null,"stageId":3,"roomId":1,"gameVersion":")" +
                           version + R"(","metadata":{}})");
}

TEST_F(AnalyticsEventsTest, TheContextFollowsTheStageEntered) {
    Connected();
    Answer(R"({"success":true})");
    Profile::StageData stage;
    stage.StageIndex = 7;
    stage.ChapterIndex = 3;
    // StageIndex becomes the stage id and ChapterIndex the room id, so 7 and 3 must come out as
    // stageId 7 and roomId 3.
    AnalyticsContext::SetFromStage(&stage);
    EXPECT_EQ(AnalyticsContext::Current(), std::make_pair(7, 3));
    // This overload takes no ids and falls back on the current context.
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram")));
    EXPECT_NE(Sent().back().find(R"("stageId":7,"roomId":3)"), std::string::npos);
    // A null stage clears the context to (0, 0) instead of keeping the last stage.
    AnalyticsContext::SetFromStage(nullptr);
    EXPECT_EQ(AnalyticsContext::Current(), std::make_pair(0, 0));
}

TEST_F(AnalyticsEventsTest, RepliesThatAreNotASuccess) {
    Connected();
    // Rows fall into three groups: blank replies, text that is not the expected JSON, and valid
    // JSON without a true success. Wrong member types count as invalid even beside success true,
    // as with eventCount "2". A missing success reads as false, so {"eventCount":4} gets the same
    // error as an explicit false.
    const struct {
        const char* reply;
        const char* error;  // the start of the error
    } rows[] = {
        {R"({"success":false})", "server returned success=false"},
        {"", "empty RPC response payload"},
        {"   ", "empty RPC response payload"},
        {"plain text", "invalid JSON response: "},
        {R"({"success":"yes"})", "invalid JSON response: "},
        {R"({"success":true,"eventCount":"2"})", "invalid JSON response: "},
        {"[1,2]", "invalid JSON response"},
        {R"({"eventCount":4})", "server returned success=false"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reply);
        Answer(r.reply);
        EXPECT_FALSE(Await(AnalyticsService::TrackGenericEventAsync("debug_event", "", 1, 1)));
        // rfind with position 0 matches only at the start, so it is a prefix test. The parser's
        // own detail may follow "invalid JSON response: " without being fixed here.
        EXPECT_EQ(AnalyticsDebugState::LastError.rfind(r.error, 0), 0u) << AnalyticsDebugState::LastError;
        // The raw reply is kept even when it could not be read, blanks included.
        EXPECT_EQ(AnalyticsDebugState::LastResponse, r.reply);
        EXPECT_FALSE(AnalyticsDebugState::LastRpcSuccess);
        // The failure line must be the last one logged and must carry the same text as LastError.
        EXPECT_EQ(log.back(), std::string("[Analytics] RPC FAIL ") + AnalyticsDebugState::LastError);
    }
}

TEST_F(AnalyticsEventsTest, ClosedGateSendsNothing) {
    MakeHub();
    // The hub exists but is never connected; offline launch mode is what closes the gate.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_FALSE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    EXPECT_EQ(AnalyticsDebugState::LastError, "Nakama cloud is not available");
    // Requests without a filter covers the sign-in too, so the closed gate must stop the call
    // before it tries to connect.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AnalyticsEventsTest, NoHubOrNoConnection) {
    // Without a hub there is no configured host either, so the gate is what stops it.
    EXPECT_FALSE(Await(AnalyticsService::TrackGenericEventAsync("e", "", 1, 1)));
    EXPECT_EQ(AnalyticsDebugState::LastError, "Nakama cloud is not available");
    MakeHub();
    // With a hub the gate is open, and the tracking call tries to connect by itself. Refusing the
    // device sign-in with 401 makes it fail one step later than the first call, hence the
    // different error.
    server.SetRoute("POST", "/v2/account/authenticate/device", 401, R"({"code":16,"message":"Server key invalid"})");
    EXPECT_FALSE(Await(AnalyticsService::TrackGenericEventAsync("e", "", 1, 1)));
    EXPECT_EQ(AnalyticsDebugState::LastError, "could not connect to Nakama");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AnalyticsEventsTest, AServerErrorIsAFailureNotAThrow) {
    Connected();
    server.SetRoute("POST", "/v2/rpc/analytics_track_event", 500, R"({"code":13,"message":"boom"})");
    // The task is kept instead of handed to Await because its status matters: a server error must
    // end as Succeeded with a false result, so callers need no exception handling for it.
    auto task = AnalyticsService::TrackGenericEventAsync("e", "", 1, 1);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task.Status(), Platform::TaskStatus::Succeeded);
    EXPECT_FALSE(task.Result());
    EXPECT_FALSE(AnalyticsDebugState::LastError.empty());
    // A 500 is not a reply of the server function, so its body must not show up as the last
    // response.
    EXPECT_TRUE(AnalyticsDebugState::LastResponse.empty());
    int exceptions = 0;
    // The comparison binds tighter than +=, so each matching line adds 1. Exactly one is expected:
    // the exception is logged, and not twice.
    for (auto& l : log) exceptions += l.rfind("[Analytics] Exception type=", 0) == 0;
    EXPECT_EQ(exceptions, 1);
}

TEST_F(AnalyticsEventsTest, DebugStateAfterAttemptSuccessAndFailure) {
    Connected();
    Answer(R"({"success":true,"eventCount":1})");
    // This first success leaves LastRpcSuccess true. Only then does a false value seen inside the
    // next call prove that the new attempt cleared it.
    EXPECT_TRUE(Await(AnalyticsService::TrackGenericEventAsync("before", "", 1, 1)));
    // What the state says while the call is at the server: the attempt, nothing else yet.
    std::string nameAtServer, payloadAtServer, payloadReceived;
    // Starts as true so that the later EXPECT_FALSE fails if the handler never runs.
    bool successAtServer = true;
    // The handler runs in the middle of the call and copies the state as it stands then. It writes
    // to locals by reference, which holds because the task is finished before they go out of
    // scope.
    server.SetRpc("analytics_track_event", [&](const GlimmarkServer::RpcContext&, const std::string& payload) {
        nameAtServer = AnalyticsDebugState::LastEventName;
        payloadAtServer = AnalyticsDebugState::LastPayload;
        successAtServer = AnalyticsDebugState::LastRpcSuccess;
        payloadReceived = payload;
        return std::string(R"({"success":true,"eventCount":7,"storySharedCount":3})");
    });
    auto task = AnalyticsService::TrackStorySharedAsync("instagram", 5, 2);

    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(nameAtServer, "story_shared");
    EXPECT_EQ(payloadAtServer, payloadReceived);
    EXPECT_FALSE(successAtServer);
    EXPECT_NE(AnalyticsDebugState::LastAttemptUtc, Platform::DateTime());
    EXPECT_TRUE(AnalyticsDebugState::LastRpcSuccess);
    EXPECT_EQ(AnalyticsDebugState::LastEventCount, 7);
    EXPECT_EQ(AnalyticsDebugState::LastStorySharedCount, 3);
    EXPECT_EQ(AnalyticsDebugState::LastResponse, R"({"success":true,"eventCount":7,"storySharedCount":3})");
    Answer(R"({"success":false})");
    EXPECT_FALSE(Await(AnalyticsService::TrackGenericEventAsync("x", "", 1, 1)));
    EXPECT_EQ(AnalyticsDebugState::LastEventName, "x");
    // The failed call must drop the 7 of the success before it; a stale count would look like a
    // result of this event.
    EXPECT_EQ(AnalyticsDebugState::LastEventCount, 0);
    EXPECT_EQ(AnalyticsDebugState::LastError, "server returned success=false");
}

TEST_F(AnalyticsEventsTest, TheServerModuleCountsTheCallersEvents) {
    // The module is loaded before the client connects, and Answer is not used here, so the replies
    // and counts come from the real server code.
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    Connected();
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    EXPECT_EQ(AnalyticsDebugState::LastEventCount, 2);
    EXPECT_EQ(AnalyticsDebugState::LastStorySharedCount, 2);
    // A generic event raises the total but not the shared count: 2 and 2 become 3 and 2.
    EXPECT_TRUE(Await(AnalyticsService::TrackGenericEventAsync("debug_event", "", 5, 2)));
    EXPECT_EQ(AnalyticsDebugState::LastEventCount, 3);
    EXPECT_EQ(AnalyticsDebugState::LastStorySharedCount, 2);
    // The counter is the player's to read, never to write.
    auto read = hub->Client()->ReadStorageObjectsAsync(*hub->Session(), {{"PlayerAnalytics", "story_events", hub->Session()->UserId(), ""}});
    ASSERT_TRUE(Finish(read));
    ASSERT_EQ(read.Result().size(), 1u);
    // The stored record must agree with the count in the last reply. In Nakama, read permission 1
    // means the owner only and write permission 0 means no client may write, so the counter
    // changes through server code alone.
    EXPECT_EQ(Json::parse(read.Result()[0].value).at("eventCount"), 3);
    EXPECT_EQ(read.Result()[0].permissionRead, 1);
    EXPECT_EQ(read.Result()[0].permissionWrite, 0);
}

TEST(AnalyticsFacade, ReportsGoToEveryReporterAndNowhereWithout) {
    using Facade = Quillmoor::Analytics::Analytics;
    // Overrides ReportEvent alone, so the counter shows which facade calls end up there. The count
    // lives outside the reporter because two instances share it.
    struct Counting : GameAnalyticsReporter {
        int* events;
        explicit Counting(int* e) : events(e) {}
        void ReportEvent(const std::string&) override { ++*events; }
    };
    // The list is static and may hold reporters from elsewhere. With it empty, the next three
    // calls must simply return.
    Facade::Reporters.clear();
    Facade::Init();
    Facade::ReportEvent("Tutorial:Home:Start:1");
    Facade::ReportProgression(ProgressionStatus::Start, "a", "b", 1);
    int events = 0;
    Facade::Reporters = {std::make_shared<Counting>(&events), std::make_shared<Counting>(&events)};
    Facade::ReportEvent("x");
    Facade::ReportAd(AdAction::Show, AdType::RewardedVideo, "kit", "place");
    // ReportEvent reaches both reporters, which makes 2. ReportAd must not pass through
    // ReportEvent, or the count would be higher.
    EXPECT_EQ(events, 2);
    // The reporters point at the local events, so they have to leave the static list before this
    // function returns.
    Facade::Reporters.clear();
}

}  // namespace
