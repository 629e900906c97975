// The server clock under a fake real-time counter and a fake device clock: the fallback, the
// synced reading, the suspend gap and focus resyncs with their spacing, the Date forms, and
// the post-connect sync against the local server on loopback with its clock 3 hours ahead.
#include "platform/nakama/nakama_test_util.h"
#include "server/hub_fixture.h"
#include "platform/time/clock.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::Task;
using Platform::TimeSpan;

// Both time sources are under the test's hand: `realtime` is the counter in seconds, `device` the
// wall clock. Each health check is noted in `checks` and answered at once from `answer` as a
// completed task, so a sync is over when the call returns and nothing needs pumping.
class ServerTimeTest : public ::testing::Test {
protected:
    // Also called by hand in HealthCheckAnswers to put the fakes back after a reset. It leaves
    // `realtime`, `checks` and `answer` as they are.
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        device = Platform::Clock::InstallFake(DateTime(2030, 5, 5, 3, 0, 0, DateTimeKind::Utc));
        // The lambda reads the member at each call, so assigning `realtime` is enough to move the
        // counter.
        NakamaServerTime::SetRealtimeSource([this] { return realtime; });
        NakamaServerTime::SetHealthCheck([this](std::string scheme, std::string host, int port) {
            checks.push_back(scheme + "://" + host + ":" + std::to_string(port));
            return Task<std::optional<std::string>>::FromResult(answer);
        });
    }
    // The installed lambdas hold a plain `this`, so the statics are reset while the fixture is
    // still alive. The time zone offset is cleared too, or a later test would compute its local
    // days at +3:30.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
    }
    // The counter is set before the sync because the server time is tied to the counter's reading
    // at that moment. After SyncAt(100, 12:00:00) a counter of 160.5 reads 12:01:00.5.
    void SyncAt(double counter, DateTime server) {
        realtime = counter;
        NakamaServerTime::SyncFromServerUtc(server);
    }

    double realtime = 0;
    std::shared_ptr<Platform::FakeClock> device;
    std::vector<std::string> checks;
    std::optional<std::string> answer = std::string("Sun, 06 Nov 1994 08:49:37 GMT");
};

TEST_F(ServerTimeTest, DeviceClockUntilSyncedThenTheCounter) {
    EXPECT_EQ(NakamaServerTime::UtcNow(), device->UtcNow());
    // Before a sync the reading follows the device clock, even when that jumps by months.
    device->SetUtcNow(DateTime(2031, 1, 1, DateTimeKind::Utc));
    EXPECT_EQ(NakamaServerTime::UtcNow(), DateTime(2031, 1, 1, DateTimeKind::Utc));
    EXPECT_FALSE(NakamaServerTime::HasSynced());
    EXPECT_TRUE(NakamaServerTime::LoggedFallbackWarning());

    SyncAt(100, DateTime(2030, 5, 5, 12, 0, 0, DateTimeKind::Utc));
    realtime = 160.5;
    // The device clock is thrown back to 1999 to show that a synced reading takes nothing from it;
    // 160.5 - 100 gives the 60.5 s expected below.
    device->SetUtcNow(DateTime(1999, 1, 1, DateTimeKind::Utc));
    const DateTime now = NakamaServerTime::UtcNow();
    EXPECT_EQ(now, DateTime(2030, 5, 5, 12, 1, 0, DateTimeKind::Utc).AddMilliseconds(500));
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(NakamaServerTime::UtcToday(), DateTime(2030, 5, 5, DateTimeKind::Utc));
}

TEST_F(ServerTimeTest, SuspendGapAndFocusResyncsAreSpaced) {
    SyncAt(1000, DateTime(2030, 5, 5, 12, 0, 0, DateTimeKind::Utc));
    // No endpoint cached yet: a gap asks nothing.
    realtime = 1200;
    // Reading the time is what notices a gap: the counter is compared with its value at the
    // previous reading, here 1000 against 1200.
    NakamaServerTime::UtcNow();
    EXPECT_TRUE(checks.empty());

    // A direct sync also caches the endpoint, which the later resyncs reuse. The 1994 date from
    // `answer` replaces the reference set by hand.
    auto first = NakamaServerTime::TrySyncFromHealthcheckAsync("http", "127.0.0.1", 7350);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_EQ(NakamaServerTime::UtcNow(), DateTime(1994, 11, 6, 8, 49, 37, DateTimeKind::Utc));

    realtime = 1200 + 119.9;
    NakamaServerTime::UtcNow();
    EXPECT_EQ(checks.size(), 1u) << "119.9 s is no gap";
    // 1400 is 80.1 s after the reading at 1319.9, so it is no gap either. It makes the next step,
    // to 1520, exactly 120 s, the smallest difference that counts.
    realtime = 1400;
    NakamaServerTime::UtcNow();
    realtime = 1520;
    NakamaServerTime::UtcNow();
    EXPECT_EQ(checks.size(), 2u) << "120 s is one";
    // The spacing between resyncs runs from here, at 1520.
    const double resyncStarted = realtime;

    realtime = resyncStarted + 30;
    NakamaServerTime::OnFocusGained();
    EXPECT_EQ(checks.size(), 2u) << "within 60 s of the last resync";
    // 61 s after the resync but only 31 s after the refused focus: a refused attempt does not
    // restart the spacing. This time the focus comes through the app's event, so the count also
    // shows that the clock listens to it.
    realtime = resyncStarted + 61;
    AppLifeCycle::App::Focus().Raise();
    EXPECT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks.back(), "http://127.0.0.1:7350");
    EXPECT_FALSE(NakamaServerTime::IsResyncInProgress());

    // A resync whose request fails ends too, and the clock keeps its reference.
    const DateTime before = NakamaServerTime::UtcNow();
    // Only the handler is replaced. The cached endpoint stays, so the next gap still sends a
    // request, and that one fails.
    NakamaServerTime::SetHealthCheck([](std::string, std::string, int) {
        return Task<std::optional<std::string>>::FromException(
            std::make_exception_ptr(std::runtime_error("down")));
    });
    // 200 s is over the 120 s gap and over the 60 s spacing, so the next reading starts a resync.
    // The reading afterwards has moved by just those 200 s.
    realtime += 200;
    NakamaServerTime::UtcNow();
    EXPECT_FALSE(NakamaServerTime::IsResyncInProgress());
    EXPECT_EQ(NakamaServerTime::UtcNow(), before.AddSeconds(200));
}

TEST_F(ServerTimeTest, HealthCheckAnswers) {
    // The date must end in GMT, with spaces or dashes between day, month and year; white space
    // around it is allowed. Other forms leave the clock unsynced and on the device's time.
    const struct {
        const char* name;
        std::optional<std::string> date;
        bool syncs;
    } rows[] = {
        {"rfc 1123", "Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"dashed", "Sun, 06-Nov-1994 08:49:37 GMT", true},
        {"spaced around", "  Sun, 06 Nov 1994 08:49:37 GMT ", true},
        {"numeric offset", "Sun, 06 Nov 1994 08:49:37 +0000", false},
        {"iso", "1994-11-06T08:49:37Z", false},
        {"empty", "", false},
        {"missing", std::nullopt, false},
        {"10 KB", std::string(10 * 1024, 'x'), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts unsynced. Without the reset, a row that syncs would leave HasSynced true
        // for the refused rows after it.
        NakamaServerTime::ResetForTests();
        SetUp();
        answer = r.date;
        auto t = NakamaServerTime::TrySyncFromHealthcheckAsync("http", "127.0.0.1", 7350);
        ASSERT_TRUE(t.IsCompleted());
        EXPECT_EQ(NakamaServerTime::HasSynced(), r.syncs);
        // The counter does not move within a row, so a synced clock reads exactly the header's
        // date.
        if (r.syncs)
            EXPECT_EQ(NakamaServerTime::UtcNow(), DateTime(1994, 11, 6, 8, 49, 37, DateTimeKind::Utc));
        else
            EXPECT_EQ(NakamaServerTime::UtcNow(), device->UtcNow());
    }
    // No port, scheme or host: nothing sent, nothing cached.
    NakamaServerTime::ResetForTests();
    SetUp();
    // SetUp does not empty `checks`, which still holds the requests of the rows above.
    checks.clear();
    for (auto [scheme, host, port] :
         {std::tuple{"http", "127.0.0.1", 0}, {"", "127.0.0.1", 7350}, {"http", " ", 7350}})
        NakamaServerTime::TrySyncFromHealthcheckAsync(scheme, host, port);
    EXPECT_TRUE(checks.empty());
    // A time handed over directly brings no endpoint with it, so the clock is synced and the
    // background resync still has nowhere to ask.
    SyncAt(0, DateTime(2030, 1, 1, DateTimeKind::Utc));
    NakamaServerTime::RequestBackgroundResync();
    EXPECT_TRUE(checks.empty()) << "no endpoint was cached";
}

TEST_F(ServerTimeTest, EnsureUtcAndLocalDays) {
    // At +3:30 a Local 10:00 is converted to 6:30 UTC, while a value of unspecified kind is taken
    // as UTC already and only relabelled. Equality passes between values of different kinds, so
    // Kind() is checked on its own.
    Platform::LocalTimeZone::SetFixedOffsetForTests(TimeSpan::FromHours(3.5));
    EXPECT_EQ(NakamaServerTime::EnsureUtc(DateTime(2025, 1, 1, 10, 0, 0)), DateTime(2025, 1, 1, 10, 0, 0));
    EXPECT_EQ(NakamaServerTime::EnsureUtc(DateTime(2025, 1, 1, 10, 0, 0)).Kind(), DateTimeKind::Utc);
    const DateTime local = NakamaServerTime::EnsureUtc(DateTime(2025, 1, 1, 10, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(local, DateTime(2025, 1, 1, 6, 30, 0));
    EXPECT_EQ(local.Kind(), DateTimeKind::Utc);

    // 20:20 UTC is 23:50 at +3:30; twenty minutes later it is the next day there, whatever the
    // device's wall clock says.
    device->SetUtcNow(DateTime(2025, 6, 1, 12, 0, 0, DateTimeKind::Utc));
    SyncAt(10, DateTime(2025, 1, 1, 20, 20, 0, DateTimeKind::Utc));
    EXPECT_EQ(NakamaServerTime::LocalToday(), DateTime(2025, 1, 1, DateTimeKind::Local));
    // 1200 s later it is 20:40 UTC, which is 00:10 on 2 January at +3:30. The local day has turned
    // and the UTC day has not.
    realtime = 10 + 1200;
    EXPECT_EQ(NakamaServerTime::LocalToday(), DateTime(2025, 1, 2, DateTimeKind::Local));
    EXPECT_EQ(NakamaServerTime::UtcToday(), DateTime(2025, 1, 1, DateTimeKind::Utc));
}

// The local server on loopback, its clock 3 hours ahead: after the hub's connect the clock follows it.
TEST_F(HubFixture, ServerTimeFollowsTheServerAfterConnect) {
    server.ShiftDate(3h);
    const auto port = server.Start();
    // The override is in place before the hub is built and connects. MakeHub is not used, since
    // its options would route the hub to the in-memory transports instead of this port.
    NakamaEnvironment::SetServerOverride(ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
    hub = std::make_unique<NakamaController>();
    hub->serverKey = server.ServerKey();
    auto t = hub->ConnectLocalAsync();
    ASSERT_TRUE(NakamaTest::Finish(t));
    ASSERT_TRUE(t.Result());
    // The sync is not part of the connect task: it may finish later, so it is waited for
    // separately.
    ASSERT_TRUE(NakamaTest::PumpUntil([] { return NakamaServerTime::HasSynced(); }));
    const auto ahead = NakamaServerTime::UtcNow() - DateTime::UtcNow();
    // 3 * 3600 is 10800 s. The 5 s of room covers the whole seconds of an HTTP date and the time
    // the request takes.
    EXPECT_NEAR(ahead.TotalSeconds(), 3 * 3600, 5);
}

}  // namespace
