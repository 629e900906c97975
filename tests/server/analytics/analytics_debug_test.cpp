// The analytics debug tools: the F7 panel's rows before and after a send, its fields and buttons,
// the connection check's outcomes and the verification checklist with the server's counter.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/device/device_log.h"
#include "platform/ui/immediate_panel.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "server/analytics/analytics_debug_hud.h"
#include "server/analytics/analytics_debug_utils.h"
#include "server/analytics/analytics_service.h"

namespace {

using namespace HubTest;
using namespace Quillmoor::Analytics;

// Drives the debug panel with key presses and frames, and calls the debug helpers directly, then
// compares panel rows, log lines and checklist fields. A sink collects the device log in memory,
// since much of what the helpers report goes there. Tests that need a session call Connected
// first, and those that need real counters load the server's own runtime module before that.
// Analytics state is process-wide and is reset before and after each test.
class AnalyticsDebugTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        ResetAnalyticsForTests();
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{});
        // The sink writes into this fixture object, so TearDown has to remove it before the object
        // goes away.
        Platform::DeviceLog::SetSink([this](Platform::DeviceLogLevel, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        host.reset();
        Platform::DeviceLog::ResetForTests();
        ResetAnalyticsForTests();
        HubFixture::TearDown();
    }
    // Creates the panel's object through AutoCreate and returns the shared instance; it stays
    // hidden until the first Toggle.
    AnalyticsDebugHUD& Hud() {
        AnalyticsDebugHUD::AutoCreate();
        auto* hud = AnalyticsDebugHUD::Instance();
        EXPECT_NE(hud, nullptr);
        return *hud;
    }
    // Press and release each get a frame of their own, so the panel sees a complete key stroke and
    // the next Toggle counts as a new one.
    void Toggle() {
        host->PressKey(Platform::KeyCode::F7);
        host->Step();
        host->ReleaseKey(Platform::KeyCode::F7);
        host->Step();
    }
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        return h;
    }
    // Returns the result after Finish has run the task to its end, so callers can use it like a
    // plain call.
    template <typename T>
    T Await(Platform::Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // Matches the whole line, prefix included.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Searches from the newest line backwards, because a test may print the checklist more than
    // once. Returns an empty string if none was logged.
    std::string LastChecklist() const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->find("=== Verification Checklist ===") != std::string::npos) return *it;
        return {};
    }

    std::unique_ptr<Platform::HeadlessHost> host;
    std::vector<std::string> log;
};

TEST_F(AnalyticsDebugTest, ThePanelBeforeAnySendAndItsFields) {
    auto& hud = Hud();
    host->Step();
    EXPECT_FALSE(hud._visible);
    Toggle();
    ASSERT_TRUE(hud._visible);
    // Before a send there are no payload or response rows, so the input fields follow the "Last
    // event" row directly.
    const std::vector<std::string> rows{"Analytics Debug HUD (F7)", "Context: stageId=0 roomId=0", "Last RPC: FAIL / none",
                                        "Last event: (none)", "Stage Id: 5", "Room Id: 2", "Share Target: instagram",
                                        "Generic Event: debug_event", "Send Story Shared Event", "Send Generic Event",
                                        "Check Nakama Connection", "Print Verification Checklist"};
    EXPECT_EQ(hud.Panel()->Texts(), rows);
    auto* stage = hud.Panel()->Field("Stage Id");
    ASSERT_NE(stage, nullptr);
    // Text that is not a number leaves the previous value in place, so the id stays 5 until "12"
    // is entered.
    stage->SetText("abc");
    // An edit reaches the panel's field on the next frame.
    host->Step();
    EXPECT_EQ(hud._stageId, 5);
    stage->SetText("12");
    host->Step();
    EXPECT_EQ(hud._stageId, 12);
    hud.Panel()->Field("Share Target")->SetText("telegram");
    host->Step();
    EXPECT_EQ(hud._shareTarget, "telegram");
    Toggle();
    EXPECT_FALSE(hud._visible);
}

TEST_F(AnalyticsDebugTest, TruncateCountsUnits) {
    // The three dots come on top of the limit, so a cut text is 123 characters long, while one of
    // exactly 120 is left alone.
    EXPECT_EQ(AnalyticsDebugHUD::Truncate(std::string(121, 'p'), 120), std::string(120, 'p') + "...");
    EXPECT_EQ(AnalyticsDebugHUD::Truncate(std::string(120, 'p'), 120), std::string(120, 'p'));
    EXPECT_EQ(AnalyticsDebugHUD::Truncate("", 120), "");
    // The emoji would take units 120 and 121. It is dropped whole rather than split, which leaves
    // 119 letters before the dots.
    EXPECT_EQ(AnalyticsDebugHUD::Truncate(std::string(119, 'p') + "\xF0\x9F\x98\x80", 120), std::string(119, 'p') + "...");
}

TEST_F(AnalyticsDebugTest, SendingFromThePanelShowsTheServersAnswer) {
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    Connected();
    auto& hud = Hud();
    Toggle();
    auto* send = hud.Panel()->ButtonNamed("Send Story Shared Event");
    ASSERT_NE(send, nullptr);
    send->Press();
    // The press starts an RPC that finishes later, so frames and the server's time advance
    // together until success is recorded, for at most 200 turns.
    for (int i = 0; i < 200 && !AnalyticsDebugState::LastRpcSuccess; ++i) {
        host->Step();
        Advance(10ms, 10ms);
    }
    // One more frame draws the panel again with the recorded answer.
    host->Step();
    const auto& texts = hud.Panel()->Texts();
    EXPECT_EQ(texts[2], "Last RPC: SUCCESS");
    EXPECT_EQ(texts[3], "Last event: story_shared");
    // Compares the start of the row only, since the rest may be cut; the metadata is therefore
    // looked up in the full LastPayload below.
    EXPECT_EQ(texts[4].rfind("Payload: {\"event\":\"story_shared\",\"shareTarget\":\"instagram\",\"stageId\":5,\"roomId\":2", 0), 0u);
    EXPECT_EQ(texts[5], R"(Response: {"eventCount":1,"storySharedCount":1,"success":true})");
    EXPECT_NE(AnalyticsDebugState::LastPayload.find(R"("metadata":{"debugSource":"runtime_hud"})"), std::string::npos);
    EXPECT_TRUE(Logged("[AnalyticsDebug] HUD sending story_shared source=runtime_hud"));
    EXPECT_TRUE(Logged("[AnalyticsDebug] HUD story_shared completed."));
    // Payload and response rows are cut at 120 units.
    EXPECT_LE(texts[4].size(), std::string("Payload: ").size() + 123);
}

TEST_F(AnalyticsDebugTest, TheConnectionChecksOutcomes) {
    // Without a hub no host is configured, so the gate answers before the hub lookup.
    EXPECT_FALSE(Await(AnalyticsDebugUtils::CheckNakamaConnectionAsync()));
    EXPECT_TRUE(Logged("[AnalyticsDebug] Nakama cloud not available (offline mode or unreachable)."));
    // The next case expects the same line, so the earlier one must not be able to satisfy it.
    log.clear();
    auto& h = MakeHub();
    // A hub now exists, but offline mode still ends the check with the same message.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_FALSE(Await(AnalyticsDebugUtils::CheckNakamaConnectionAsync()));
    EXPECT_TRUE(Logged("[AnalyticsDebug] Nakama cloud not available (offline mode or unreachable)."));
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
    server.SetRoute("POST", "/v2/account/authenticate/device", 401, R"({"code":16,"message":"Server key invalid"})");
    EXPECT_FALSE(Await(AnalyticsDebugUtils::CheckNakamaConnectionAsync()));
    EXPECT_TRUE(Logged("[AnalyticsDebug] ConnectLocalAsync failed."));
    server.ClearRoutes();
    // After the refused sign-in the hub holds back new attempts for a cooldown, so the clock has
    // to pass it before the next try can succeed.
    Advance(NakamaController::ConnectFailureCooldown + 1s, 500ms);
    EXPECT_TRUE(Await(AnalyticsDebugUtils::CheckNakamaConnectionAsync()));
    EXPECT_TRUE(Logged("[AnalyticsDebug] Connected userId=" + h.Session()->UserId()));
    // A repeated check finds the session already there and says so with a different line.
    EXPECT_TRUE(Await(AnalyticsDebugUtils::CheckNakamaConnectionAsync()));
    EXPECT_TRUE(Logged("[AnalyticsDebug] Already connected userId=" + h.Session()->UserId()));
}

TEST_F(AnalyticsDebugTest, TheChecklistBeforeAndAfterASend) {
    Await(AnalyticsDebugUtils::PrintChecklistAsync(true));
    const std::string before = LastChecklist();
    // The full text is compared, so with no session and no send neither the username line nor the
    // counter lines may appear.
    EXPECT_EQ(before,
              "[AnalyticsDebug] === Verification Checklist ===\n- Nakama connected? NO\n- RPC reachable? NO / not tested\n"
              "- Storage write success? UNKNOWN / last RPC failed\n- Last event saved? NO\n- Current userId? (none)\n");
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    auto& h = Connected();
    // Sent twice so that the counter reads 2, which tells a real count from a mere yes or no.
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    EXPECT_TRUE(Await(AnalyticsService::TrackStorySharedAsync("instagram", 5, 2)));
    // Passing true brings in the server's stored counter as well.
    auto result = Await(AnalyticsDebugUtils::BuildChecklistAsync(true));
    EXPECT_TRUE(result.NakamaConnected && result.RpcReachable && result.StorageWriteSuccess && result.HasLastEvent);
    EXPECT_EQ(result.StorageEventCount, 2);
    EXPECT_EQ(result.UserId, h.Session()->UserId());
    Await(AnalyticsDebugUtils::PrintChecklistAsync(true));
    const std::string after = LastChecklist();
    // Looks for single lines rather than the full text, because the user and the payload differ
    // from run to run.
    for (const std::string line :
         {"- Nakama connected? YES\n", "- RPC reachable? YES (last attempt succeeded)\n",
          "- Storage write success? YES (server eventCount > 0)\n", "- Last event saved? YES (payload recorded locally)\n",
          "- Last RPC eventCount=2 storySharedCount=2\n", "- Storage eventCount (PlayerAnalytics/story_events)=2\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line;
    EXPECT_NE(after.find("- Current username? " + h.Session()->Username() + "\n"), std::string::npos);
    EXPECT_NE(after.find("- Last payload: {\"event\":\"story_shared\""), std::string::npos);
}

TEST_F(AnalyticsDebugTest, TheStoredCounterWhenUnreadableOrFailing) {
    auto& h = Connected();
    const std::string uid = h.Session()->UserId();
    GlimmarkServer::StorageWrite w;
    w.collection = "PlayerAnalytics";
    w.key = "story_events";
    w.userId = uid;
    // The counter is text instead of a number. The checklist must treat it as 0 and not fail.
    w.value = nlohmann::json{{"eventCount", "many"}};
    w.permissionRead = 1;
    // Written straight into the server's data, with no user as the caller, so the RPC cannot put a
    // proper number there.
    server.Core().Data().WriteObjects(std::nullopt, {w});
    EXPECT_EQ(Await(AnalyticsDebugUtils::BuildChecklistAsync(true)).StorageEventCount, 0);
    server.SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"storage down"})");
    // A failed read also ends in 0, so the log line is what tells it apart from a counter that is
    // really empty.
    auto result = Await(AnalyticsDebugUtils::BuildChecklistAsync(true));
    EXPECT_EQ(result.StorageEventCount, 0);
    bool failed = false;
    // Compares the start of the line, because the error's own text follows it.
    for (auto& l : log) failed |= l.rfind("[AnalyticsDebug] Storage read failed: ", 0) == 0;
    EXPECT_TRUE(failed);
}

}  // namespace
