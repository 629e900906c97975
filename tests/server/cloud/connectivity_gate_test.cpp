// Connectivity state, the cloud policy, the cloud gate and its trace throttle.
#include "server/hub_fixture.h"

namespace {

using namespace HubTest;
using Platform::NetworkReachability;

// Adds nothing to HubFixture and only groups these tests. Each TEST_F gets a new fixture object,
// so the hub, device and clock members belong to one test, while the launch mode and the
// ConnectivityService instance are reached through static calls.
class ConnectivityTest : public HubFixture {};

TEST_F(ConnectivityTest, ReportTable) {
    // The trace message below prints a report as its position here, so a failing row with "report
    // 2" is SyncStart.
    enum Report { ConnectOk, ConnectFail, SyncStart, SyncOk, SyncFail, Lost, BeginReconnect, Evaluate };
    // Each row is one transition: with the service in state from, the report arrives under the
    // given mode and reachability and must leave it in state to. Offline mode ignores reports, a
    // connect success does not interrupt Syncing, and a failure ends in Reconnecting or Offline
    // depending on whether the device is reachable.
    const struct {
        GameMode mode;
        ConnectivityState from;
        Report report;
        bool reachable;
        ConnectivityState to;
    } cases[] = {
        {GameMode::Offline, ConnectivityState::Offline, ConnectOk, true, ConnectivityState::Offline},
        {GameMode::Offline, ConnectivityState::Offline, SyncStart, true, ConnectivityState::Offline},
        {GameMode::Offline, ConnectivityState::Offline, BeginReconnect, true, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Offline, ConnectOk, true, ConnectivityState::Online},
        {GameMode::RemoteHost, ConnectivityState::Reconnecting, ConnectOk, true, ConnectivityState::Online},
        {GameMode::RemoteHost, ConnectivityState::Syncing, ConnectOk, true, ConnectivityState::Syncing},
        {GameMode::RemoteHost, ConnectivityState::Online, ConnectFail, true, ConnectivityState::Reconnecting},
        {GameMode::RemoteHost, ConnectivityState::Online, ConnectFail, false, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Online, SyncStart, true, ConnectivityState::Syncing},
        {GameMode::RemoteHost, ConnectivityState::Syncing, SyncOk, true, ConnectivityState::Online},
        {GameMode::RemoteHost, ConnectivityState::Syncing, SyncFail, true, ConnectivityState::Reconnecting},
        {GameMode::RemoteHost, ConnectivityState::Syncing, SyncFail, false, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Online, Lost, true, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Offline, BeginReconnect, true, ConnectivityState::Reconnecting},
        {GameMode::RemoteHost, ConnectivityState::Online, BeginReconnect, true, ConnectivityState::Online},
        {GameMode::RemoteHost, ConnectivityState::Online, BeginReconnect, false, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Online, Evaluate, false, ConnectivityState::Online},
        {GameMode::RemoteHost, ConnectivityState::Reconnecting, Evaluate, false, ConnectivityState::Offline},
        {GameMode::RemoteHost, ConnectivityState::Offline, Evaluate, true, ConnectivityState::Reconnecting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.from) << " report " << c.report << " " << c.reachable);
        // The walk to the start state needs RemoteHost, because in Offline mode the reports would
        // leave the service at Offline. The previous row may have left the other mode set.
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        // A fresh service and hub for each row keep the state reached by one row from becoming the
        // start of the next.
        ConnectivityService::DestroyInstance();
        hub.reset();
        auto& h = MakeHub();
        h.host = "game.example";  // not loopback: reachability is the device's
        // The device must be reachable during the walk: a failed connect leads to Reconnecting
        // only then, and to Offline otherwise.
        device->SetReachability(NetworkReachability::ViaLocalArea);
        auto& service = ConnectivityService::EnsureExists();
        // Walk to the start state.
        if (c.from == ConnectivityState::Online) service.NotifyConnectSucceeded();
        if (c.from == ConnectivityState::Syncing) service.NotifySyncStarted();
        if (c.from == ConnectivityState::Reconnecting) service.NotifyConnectFailed();
        if (c.from == ConnectivityState::Offline) service.NotifyNetworkLost();
        // A failed walk ends the test here, since the checks on the transition would mean nothing
        // from another start state.
        ASSERT_EQ(service.State(), c.from);
        // The row's own mode and reachability are applied only after the walk, so that they affect
        // the report and not the way to the start state.
        AppLifeCycle::App::SetBootstrapLaunchMode(c.mode);
        device->SetReachability(c.reachable ? NetworkReachability::ViaCarrier : NetworkReachability::NotReachable);
        int raised = 0;
        // Subscribing after the walk keeps its transitions out of the count.
        auto sub = service.StateChanged().Subscribe([&](ConnectivityState) { ++raised; });
        switch (c.report) {
            case ConnectOk: service.NotifyConnectSucceeded(); break;
            case ConnectFail: service.NotifyConnectFailed(); break;
            case SyncStart: service.NotifySyncStarted(); break;
            case SyncOk: service.NotifySyncSucceeded(); break;
            // The flag goes in as an argument and is also what the device reports, so the two
            // sources agree in both SyncFail rows.
            case SyncFail: service.NotifySyncFailed(c.reachable); break;
            case Lost: service.NotifyNetworkLost(); break;
            case BeginReconnect: service.BeginReconnectingIfNeeded(); break;
            case Evaluate: service.EvaluateImmediate(); break;
        }
        EXPECT_EQ(service.State(), c.to);
        // The event fires on a change of state, not on each report: Syncing with ConnectOk stays
        // Syncing and must raise nothing.
        EXPECT_EQ(raised, c.from == c.to ? 0 : 1);
        // The handler holds a reference to raised, which ends with this pass, while the service
        // lives on until the next pass destroys it.
        sub.Disconnect();
    }
}

TEST_F(ConnectivityTest, PollIsDebouncedAndFocusEvaluates) {
    auto& h = MakeHub();
    h.host = "game.example";
    auto& service = ConnectivityService::EnsureExists();
    EXPECT_EQ(&ConnectivityService::EnsureExists(), &service);
    // A second instance must give way: it marks itself destroyed and leaves the registered one in
    // place.
    ConnectivityService second;
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_EQ(ConnectivityService::Instance(), &service);

    // Counts are compared with this baseline, so evaluations made while the service was being set
    // up do not matter.
    const int before = service.EvaluationCount();
    device->SetReachability(NetworkReachability::NotReachable);
    double now = 0;
    // Tick takes both the frame length and the running time, and this keeps the two in step. The
    // frames below end at 1.0, 1.5, 2.0 and 2.25 s.
    auto frame = [&](double dt) {
        now += dt;
        service.Tick(dt, now);
    };
    frame(1.0);
    EXPECT_EQ(service.EvaluationCount(), before);  // no poll yet
    frame(0.5);                                    // the poll sees the change
    EXPECT_EQ(service.EvaluationCount(), before);
    frame(0.5);
    // At 2.0 s only 0.5 s have passed since the poll at 1.5 s, so the change is still being held
    // back.
    EXPECT_EQ(service.EvaluationCount(), before);
    frame(0.25);  // 0.75 s after the poll
    EXPECT_EQ(service.EvaluationCount(), before + 1);
    // No connect has succeeded here. From Online the same evaluation would keep Online, as the
    // Evaluate rows of the report table show.
    EXPECT_EQ(service.State(), ConnectivityState::Offline);

    // A flip back inside the debounce still ends in one evaluation.
    device->SetReachability(NetworkReachability::ViaLocalArea);
    for (int i = 0; i < 3; ++i) frame(0.5);  // poll at 1.5 s sees it
    device->SetReachability(NetworkReachability::NotReachable);
    // Eight frames are 4 s, longer than a poll interval of 1.5 s plus the 0.75 s debounce, so a
    // pending change has time to be evaluated.
    for (int i = 0; i < 8; ++i) frame(0.5);
    // The first evaluation above is already in the count, so the two bounds allow one or two more
    // for both flips together.
    EXPECT_LE(service.EvaluationCount(), before + 3);
    EXPECT_GE(service.EvaluationCount(), before + 2);

    const int n = service.EvaluationCount();
    // Focus events act without a Tick: losing focus evaluates nothing, and regaining it evaluates
    // at once with no debounce.
    AppLifeCycle::App::UnFocus().Raise();
    EXPECT_EQ(service.EvaluationCount(), n);
    AppLifeCycle::App::Focus().Raise();
    EXPECT_EQ(service.EvaluationCount(), n + 1);
}

TEST_F(ConnectivityTest, LoopbackBypassAndEndpoint) {
    device->SetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(ConnectivityService::IsNetworkReachable());  // no hub
    auto& h = MakeHub();
    EXPECT_TRUE(ConnectivityService::IsNetworkReachable());  // 127.0.0.1 with the setting on
    // With the setting off, a loopback host counts like any other and the device's NotReachable
    // decides.
    h.treatLoopbackHostAsReachable = false;
    EXPECT_FALSE(ConnectivityService::IsNetworkReachable());
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    // The device is reachable now, so the false result below comes from the Offline mode alone.
    device->SetReachability(NetworkReachability::ViaLocalArea);
    EXPECT_FALSE(ConnectivityService::IsNetworkReachable());

    // A blank host gives the placeholder without scheme or port. In the next line an empty scheme
    // becomes http and the host loses its outer spaces.
    EXPECT_EQ(NakamaCloudPolicy::SanitizedEndpoint("https", "  ", 1), "(no host)");
    EXPECT_EQ(NakamaCloudPolicy::SanitizedEndpoint("", " h ", 7350), "http://h:7350");
}

TEST_F(ConnectivityTest, CloudGate) {
    EXPECT_EQ(NakamaController::DescribeCurrentCloudGateReason(), NakamaCloudGateReason::MissingEndpoint);  // no hub
    EXPECT_FALSE(NakamaController::ShouldAttemptNakamaCloud());
    // The refused attempt above leaves no trace line while there is no hub.
    EXPECT_EQ(LinesContaining("stage=CloudGate"), 0);
    EXPECT_EQ(NakamaController::DescribeCloudGateForUi(), "تنظیمات سرور Nakama (host) خالی است.");

    auto& h = MakeHub();
    EXPECT_EQ(NakamaController::DescribeCloudGateForUi(), "آمادهٔ تلاش برای اتصال به Nakama.");
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_EQ(NakamaController::DescribeCurrentCloudGateReason(), NakamaCloudGateReason::OfflineMode);
    EXPECT_EQ(NakamaController::DescribeCloudGateForUi(), "حالت بازی Offline است.");

    // The calls cover 1 s of the test clock in steps of 10 ms, all refused for the same reason,
    // and must produce a single trace line.
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(NakamaController::ShouldAttemptNakamaCloud());
        clock->Advance(10ms);
    }
    EXPECT_EQ(LinesContaining("stage=CloudGate"), 1);
    // Together with the 1 s of the loop this is 10 s after the first trace, when the same reason
    // may be written again.
    clock->Advance(9s);
    NakamaController::ShouldAttemptNakamaCloud();
    EXPECT_EQ(LinesContaining("detail=OfflineMode"), 2);
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
    // A host of spaces counts as missing, just like an empty one.
    for (const char* blank : {"", "   "}) {
        h.host = blank;
        EXPECT_EQ(NakamaController::DescribeCurrentCloudGateReason(), NakamaCloudGateReason::MissingEndpoint);
    }
    NakamaController::ShouldAttemptNakamaCloud();  // a switch of reason is traced at once
    EXPECT_EQ(LinesContaining("detail=MissingEndpoint"), 1);

    const std::pair<const char*, bool> names[] = {{"LOCALHOST ", true}, {"::1", true}, {"127.0.0.1", true},
                                                  {"127.0.0.2", false}, {"", false}, {"example.com", false}};
    for (auto& [name, loop] : names) EXPECT_EQ(NakamaController::IsLoopbackHost(name), loop) << name;
}

TEST_F(ConnectivityTest, DeviceIdAndErrorClassifiers) {
    const std::string hex32 = "^[0-9a-f]{32}$";
    // Long ids are cut to 120 characters, outer spaces go, and control characters are dropped even
    // inside the id. The last literal is split because a \x escape takes in all hex digits after
    // it, so the "ef" would otherwise become part of \x05.
    const struct {
        std::string in;
        std::string out;  // empty: a new id
    } cases[] = {
        {std::string(200, 'a'), std::string(120, 'a')},
        {"\x01\x02\x7f", ""},
        {"   ", ""},
        {"  dev-1234567890  ", "dev-1234567890"},
        {"ab\tcd\x05" "ef-123456", "abcdef-123456"},
    };
    for (const auto& c : cases) {
        const auto got = NakamaController::SanitizeDeviceIdForNakama(c.in);
        if (c.out.empty()) {
            EXPECT_TRUE(std::regex_match(got, std::regex(hex32))) << got;
        } else {
            EXPECT_EQ(got, c.out);
        }
    }

    // make_exception_ptr stores the static type of its argument, so the generic parameter keeps
    // ApiError or TimeoutError intact for classifiers that look at the type.
    auto err = [](auto e) { return std::make_exception_ptr(e); };
    using namespace Platform::Nakama;
    EXPECT_TRUE(NakamaController::IsTransientNetworkError(err(TimeoutError("device login"))));
    EXPECT_TRUE(NakamaController::IsTransientNetworkError(err(std::runtime_error("Network is down"))));
    // A reply from the server is not a network failure, even with status 500.
    EXPECT_FALSE(NakamaController::IsTransientNetworkError(err(ApiError::FromReply(500, R"({"code":13,"message":"x"})"))));
    // Code 13 alone is not enough: the message must also speak of the account, by "finding or
    // creating" or "user account", in any case.
    const struct {
        std::string body;
        bool bootstrap;
    } bodies[] = {
        {R"({"code":13,"message":"Error finding or creating user account."})", true},
        {R"({"code":13,"message":"ERROR FINDING OR CREATING something"})", true},
        {R"({"code":13,"message":"user account locked"})", true},
        {R"({"code":13,"message":"internal"})", false},
        {R"({"code":3,"message":"Device ID invalid, must be 10-128 bytes."})", false},
    };
    for (const auto& b : bodies)
        EXPECT_EQ(NakamaController::IsLikelyAccountBootstrapServerError(err(ApiError::FromReply(500, b.body))), b.bootstrap) << b.body;
    // The text holds both the code and the account words, but the exception is no ApiError, so it
    // does not count.
    EXPECT_FALSE(NakamaController::IsLikelyAccountBootstrapServerError(err(std::runtime_error("network: user account \"code\":13"))));

    // No stored id and a blank device id: a new id is stored and used.
    MakeHub();
    device->SetDeviceId("");
    const auto id = hub->EnsureDeviceIdInPrefs();
    EXPECT_TRUE(std::regex_match(id, std::regex(hex32)));
    EXPECT_EQ(Platform::PlayerPrefs::GetString(NakamaController::DeviceIdPref), id);
    // The second call must return the stored id. Generating another would give the player a new
    // identity on each start.
    EXPECT_EQ(hub->EnsureDeviceIdInPrefs(), id);
    // A stored id is cleaned as well when it is read, so the control characters at both ends must
    // not reach the caller.
    Platform::PlayerPrefs::SetString(NakamaController::DeviceIdPref, "\x01stored-device-1234\x02");
    EXPECT_EQ(hub->EnsureDeviceIdInPrefs(), "stored-device-1234");
}

}  // namespace
