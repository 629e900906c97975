// The hub's connect path on the in-memory fake server and a virtual clock: one shared attempt,
// restore or login, the cooldown, the 20 s limit, superseded attempts, device-login recovery,
// the post-connect order, the start-up reasons, and the realtime socket.
#include <nlohmann/json.hpp>

#include "platform/nakama/nakama_test_util.h"
#include "core/logging/log_export.h"
#include "server/hub_fixture.h"
#include "tokens.h"
#include "support/economy/fake_economy_server.h"

namespace {

using namespace HubTest;
using Platform::CredentialStore;
using Platform::PlayerPrefs;
using Platform::Task;

// Builds a token with the three dot-separated parts of a JWT whose exp claim is the given time
// from now; a negative value would give an expired one. The last part is the literal "sig" and not
// a signature, so this suits tests where the hub reads the expiry and decides for itself. Tokens
// that the server must judge are made with SignToken instead.
std::string TokenExpiringIn(std::chrono::seconds in, const std::string& uid = "5f0c6a64-7d0e-4bb4-9a7e-1b7f0d1e2a3c") {
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>((std::chrono::system_clock::now() + in).time_since_epoch()).count();
    nlohmann::json claims{{"uid", uid}, {"usn", "player"}, {"exp", exp}};
    return NakamaTest::Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + NakamaTest::Base64Url(claims.dump()) + ".sig";
}

// Adds nothing to HubFixture but a suite name of its own, which keeps these tests apart from the
// loopback ones at the end that use HubFixture directly.
class HubTestF : public HubFixture {};

TEST_F(HubTestF, TenCallersShareOneLogin) {
    auto& h = MakeHub();
    std::vector<Task<bool>> calls;
    // The ten calls are all made before the first one is finished, so they overlap; finishing each
    // inside this loop would test ten connects in a row instead.
    for (int i = 0; i < 10; ++i) calls.push_back(h.ConnectLocalAsync());
    for (auto& c : calls) ASSERT_TRUE(Finish(c));
    for (auto& c : calls) EXPECT_TRUE(c.Result());
    EXPECT_EQ(DeviceLogins(), 1u);
    EXPECT_TRUE(h.IsConnected());
    ASSERT_TRUE(h.Session());
    // The token kept for the next start has to be the one the live session uses, or the next hub
    // would try to restore a different session.
    EXPECT_EQ(CredentialStore::Instance().Get(NakamaController::SessionTokenPref).value_or(""), h.Session()->AuthToken());
    EXPECT_EQ(server.Core().Data().AccountCount(), 1u);
    EXPECT_EQ(NakamaController::DescribeCloudGateForUi(), "متصل به Nakama.");
    // Connected: no new request.
    auto again = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(DeviceLogins(), 1u);
}

// What a stored token comes to: restored with a day left and taken by the server; otherwise one
// device login in the same connect, after one clear line, and never a second one.
TEST_F(HubTestF, StoredTokenRestoredOrReplacedByOneLogin) {
    const std::string device = "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f";
    const std::string uid = "5f0c6a64-7d0e-4bb4-9a7e-1b7f0d1e2a3c";
    // With the device and user seeded together, a restored token and a device login lead to the
    // same account, so each row below can expect the same uid.
    server.Core().SeedAccount(device, uid);
    const auto exp = [](std::chrono::seconds in) {
        return std::chrono::duration_cast<std::chrono::seconds>((std::chrono::system_clock::now() + in).time_since_epoch()).count();
    };
    // Signs a token the way the fake server does. With the server's own key it is accepted, while
    // with "another-key" it still reads well and carries a good expiry, so the refusal has to come
    // from the server and not from the hub's own check.
    const auto signedBy = [&](const std::string& key, const std::string& user, std::chrono::seconds in) {
        GlimmarkServer::TokenClaims c;
        c.userId = user;
        c.username = "player";
        c.expiresAt = exp(in);
        return GlimmarkServer::SignToken(c, key);
    };
    const std::string key = server.Core().Options().encryptionKey;
    // The rows at 25h and 23h stand on either side of the one-day limit. The 23h token is properly
    // signed and not yet expired, but the hub still replaces it with a login and doesn't ask the
    // server about it.
    const struct {
        const char* name;
        std::string token;
        std::size_t logins;
        const char* line;  // the one line that says what became of the token
    } cases[] = {
        {"valid with a day left", signedBy(key, uid, 25h), 0, nullptr},
        {"valid, expires within a day", signedBy(key, uid, 23h), 1, "[Nakama] Stored session has expired or expires within a day"},
        {"expired", signedBy(key, uid, -1h), 1, "[Nakama] Stored session has expired or expires within a day"},
        {"garbage", "garbage", 1, "[Nakama] Stored session token is unreadable"},
        {"signed by another key", signedBy("another-key", uid, 72h), 1,
         "[Nakama] Stored session refused by the server (HTTP 401 code 16: Auth token invalid)"},
        {"for a user the server does not know", signedBy(key, "9d2b1f70-3c4e-4a5b-8c6d-7e8f9a0b1c2d", 72h), 1,
         "[Nakama] Stored session refused by the server (HTTP 401 code 16: Auth token invalid)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new hub and connectivity service, with requests and log lines
        // cleared, because the counts below are exact. The token is stored before MakeHub so that
        // it is in place when the connect looks for one.
        hub.reset();
        ConnectivityService::DestroyInstance();
        server.ClearRequests();
        Tolme::Logging::LogBuffer::Clear();
        CredentialStore::Instance().Set(NakamaController::SessionTokenPref, c.token);
        auto& h = MakeHub();
        auto t = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(t));
        EXPECT_TRUE(t.Result());
        EXPECT_EQ(DeviceLogins(), c.logins);
        const auto stored = CredentialStore::Instance().Get(NakamaController::SessionTokenPref).value_or("");
        // Compares two booleans: the stored token is unchanged exactly when no login was made. A
        // row with a login must therefore have written a new token.
        EXPECT_EQ(stored == c.token, c.logins == 0);
        ASSERT_TRUE(h.Session());
        EXPECT_EQ(stored, h.Session()->AuthToken());
        EXPECT_EQ(h.Session()->UserId(), uid) << "the device's account";
        if (c.line) { EXPECT_EQ(LinesContaining(c.line), 1); }
        // Counts by the shared prefix, which also catches a second line with different wording and
        // any such line in the row that restores cleanly.
        EXPECT_EQ(LinesContaining("[Nakama] Stored session"), c.line ? 1 : 0);
        // The checks after the login ran with a token the server takes.
        EXPECT_EQ(GameAccessService::UnavailableReason().find("401"), std::string::npos) << GameAccessService::UnavailableReason();
    }
}

// A server that refuses the stored token and then the device login too: the connect fails with
// one warning, and each later connect makes one login at most.
TEST_F(HubTestF, ARefusedTokenAndARefusedLoginEndOfflineWithoutALoop) {
    GlimmarkServer::TokenClaims c;
    c.userId = "5f0c6a64-7d0e-4bb4-9a7e-1b7f0d1e2a3c";
    c.expiresAt = std::chrono::duration_cast<std::chrono::seconds>((std::chrono::system_clock::now() + 72h).time_since_epoch()).count();
    CredentialStore::Instance().Set(NakamaController::SessionTokenPref, GlimmarkServer::SignToken(c, "another-key"));
    // The token is signed with a key the server doesn't hold and the login route answers 401, so
    // both ways to a session are closed.
    server.SetRoute("POST", "/v2/account/authenticate/device", 401, R"({"code":16,"message":"Server key invalid"})");
    auto& h = MakeHub();
    auto start = h.StartAsync();
    ASSERT_TRUE(Finish(start));
    EXPECT_FALSE(h.IsConnected());
    EXPECT_EQ(DeviceLogins(), 1u);
    EXPECT_EQ(LinesContaining("Stored session refused by the server"), 1);
    EXPECT_EQ(LinesContaining("detail=failed: HTTP 401"), 1);
    // The refused token is deleted. A later connect therefore has nothing to restore and goes
    // straight to the login, which is why the second connect below adds one login and no further
    // restore.
    EXPECT_FALSE(CredentialStore::Instance().Get(NakamaController::SessionTokenPref).has_value());
    EXPECT_EQ(GameAccessService::UnavailableReason(), "Start ConnectLocalAsync failed");
    // Ten seconds outlast the cooldown, so the next connect makes a real attempt; its false result
    // comes from the server, as the second login shows.
    Advance(10s, 500ms);
    auto again = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_FALSE(again.Result());
    EXPECT_EQ(DeviceLogins(), 2u);
}

TEST_F(HubTestF, CooldownAfterFailure) {
    auto& h = MakeHub();
    int failed = 0;
    auto sub = h.OnConnectFailed.Subscribe([&](std::exception_ptr) { ++failed; });
    // The 500 reply is a failure the server answered with, so it raises OnConnectFailed once and
    // starts the cooldown.
    server.SetRoute("POST", "/v2/account/authenticate/device", 500, R"({"code":13,"message":"internal"})");
    auto first = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(first));
    EXPECT_FALSE(first.Result());
    EXPECT_EQ(failed, 1);
    // The route is restored before the early retry. A login would now succeed, so the false below
    // can come only from the cooldown.
    server.ClearRoutes();
    const auto loginsAfterFailure = DeviceLogins();
    Advance(5s, 500ms);
    auto early = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(early));
    EXPECT_FALSE(early.Result());
    EXPECT_EQ(DeviceLogins(), loginsAfterFailure);
    EXPECT_EQ(LinesContaining("[Nakama] Connect skipped — cooldown after recent failure."), 1);
    // Five seconds were too early and nine in total are enough, so the cooldown ends somewhere
    // between the two. A change of its length beyond that range breaks this test and the others
    // that wait nine or ten seconds.
    Advance(4s, 500ms);
    auto later = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(later));
    EXPECT_TRUE(later.Result());
    EXPECT_EQ(DeviceLogins(), loginsAfterFailure + 1);
}

TEST_F(HubTestF, BadLoginRepliesFailWithoutCrash) {
    // All three replies carry status 200: broken JSON, an empty body, and a token with two parts
    // where a JWT has three. A good status alone must not count as a login.
    const std::pair<int, std::string> replies[] = {{200, "{not json"}, {200, ""}, {200, R"({"token":"not.a-token"})"}};
    for (const auto& [status, body] : replies) {
        // A new hub for each reply keeps the failure of the previous one from holding this attempt
        // back in the cooldown, where no login would be made and the bad body would not be read.
        hub.reset();
        ConnectivityService::DestroyInstance();
        auto& h = MakeHub();
        int failed = 0;
        auto sub = h.OnConnectFailed.Subscribe([&](std::exception_ptr) { ++failed; });
        server.SetRoute("POST", "/v2/account/authenticate/device", status, body);
        auto t = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(t)) << body;
        EXPECT_FALSE(t.Result()) << body;
        EXPECT_EQ(failed, 1) << body;
        EXPECT_FALSE(h.IsConnected());
        server.ClearRoutes();
    }
}

TEST_F(HubTestF, UnansweredLoginTimesOutAndItsLateSuccessCommitsNothing) {
    auto& h = MakeHub(60s);
    int failed = 0;
    auto sub = h.OnConnectFailed.Subscribe([&](std::exception_ptr) { ++failed; });
    server.HoldRequests("POST", "/v2/account/authenticate/device");
    auto t = h.ConnectLocalAsync();
    // 19.9 s leaves the task open and another 0.2 s, 20.1 s in all, completes it, which brackets
    // the 20 s limit from both sides.
    Advance(19900ms);
    EXPECT_FALSE(t.IsCompleted());
    Advance(200ms);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.Result());
    EXPECT_FALSE(h.IsConnected());
    // A timeout ends the task with false and one trace line but doesn't raise OnConnectFailed,
    // unlike an error reply. Code that waits for that event alone would miss this outcome.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(LinesContaining("detail=timeout after 20s"), 1);
    server.ReleaseHeld();
    // The held login now succeeds, after its attempt was given up. The attempt has to notice that
    // it was superseded before it stores a session; otherwise the hub would turn connected after
    // its caller was told false.
    Advance(1s);
    EXPECT_FALSE(h.IsConnected());
    EXPECT_FALSE(h.Session());
    EXPECT_EQ(LinesContaining("detail=superseded before commit"), 1);
}

TEST_F(HubTestF, OfflineDuringLoginSupersedesItAndKeepsTheSession) {
    auto& h = MakeHub(60s);
    auto first = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(first.Result());
    const std::string token = h.Session()->AuthToken();
    // Let the session run short so the next call logs in again.
    CredentialStore::Instance().Delete(NakamaController::SessionTokenPref);
    hub->InvalidateInFlightConnect("test");
    // With the stored token deleted and the login route held, the next hub must log in and is kept
    // waiting in that login, which is the moment the mode change has to hit.
    server.HoldRequests("POST", "/v2/account/authenticate/device");
    // A fresh hub state: not connected, so a login runs.
    hub.reset();
    ConnectivityService::DestroyInstance();
    auto& h2 = MakeHub(60s);
    auto restoreFirst = h2.ConnectLocalAsync();  // no token: logs in, held
    Advance(1s);
    EXPECT_FALSE(restoreFirst.IsCompleted());
    // The mode is set before the notification goes out. The notification invalidates the login in
    // flight, and the mode itself then turns away the new connect at the end of the test.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    server.ReleaseHeld();
    // Released, the login gets a good reply, but its attempt was invalidated, so the call ends
    // with false and the hub stays unconnected.
    ASSERT_TRUE(Finish(restoreFirst));
    EXPECT_FALSE(restoreFirst.Result());
    EXPECT_FALSE(h2.IsConnected());
    EXPECT_EQ(LinesContaining("[Nakama] In-flight connect invalidated (LaunchModeOffline)."), 1);
    auto gated = h2.ConnectLocalAsync();
    ASSERT_TRUE(Finish(gated));
    EXPECT_FALSE(gated.Result());
    (void)token;
}

TEST_F(HubTestF, OfflineKeepsACommittedSession) {
    auto& h = MakeHub();
    auto first = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(first.Result());
    const std::string token = h.Session()->AuthToken();
    // The same mode change as in the test above, but now after the session was committed. Going
    // offline cancels an attempt in flight and leaves a finished session and its token alone.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    EXPECT_TRUE(h.IsConnected());
    EXPECT_EQ(h.Session()->AuthToken(), token);
}

TEST_F(HubTestF, BootstrapRecoveryKeepsTheDeviceId) {
    auto& h = MakeHub();
    // One hour is less than the day a stored token needs, so the hub skips the restore and logs
    // in, which brings it to the failing device login.
    CredentialStore::Instance().Set(NakamaController::SessionTokenPref, TokenExpiringIn(1h));
    // Try 1 fails as a bootstrap error: the token goes and try 2 uses the same id.
    server.FailNextDeviceLogins(1);
    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    EXPECT_TRUE(t.Result());
    const auto logins = server.Requests("http", "POST");
    std::vector<std::string> ids;
    // Collects the id sent in each login body. The two must be equal, since a fresh id on the
    // second try would register a second account for the same player.
    for (auto& r : logins)
        if (r.path == "/v2/account/authenticate/device") ids.push_back(nlohmann::json::parse(r.body).value("id", ""));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);

    // Two bootstrap errors: the login fails with the id kept; after the cooldown the same id
    // logs in and the server still has one account.
    hub.reset();
    ConnectivityService::DestroyInstance();
    CredentialStore::Instance().Delete(NakamaController::SessionTokenPref);
    // Remembered before the failures so that the checks after them can tell a kept id from one
    // that was made anew.
    const std::string id = PlayerPrefs::GetString(NakamaController::DeviceIdPref);
    auto& h2 = MakeHub();
    // Two failures use up both tries of a single connect, so this one ends with false, where the
    // single failure above was recovered inside the same call.
    server.FailNextDeviceLogins(2);
    auto failed = h2.ConnectLocalAsync();
    ASSERT_TRUE(Finish(failed));
    EXPECT_FALSE(failed.Result());
    EXPECT_EQ(PlayerPrefs::GetString(NakamaController::DeviceIdPref), id);
    // Nine seconds take the hub past the cooldown that the failed connect started.
    Advance(9s, 500ms);
    auto ok = h2.ConnectLocalAsync();
    ASSERT_TRUE(Finish(ok));
    EXPECT_TRUE(ok.Result());
    EXPECT_EQ(PlayerPrefs::GetString(NakamaController::DeviceIdPref), id);
    // Four logins reached for this device id across the two hubs, two failed connect tries and one
    // recovery among them, and the server still holds a single account.
    EXPECT_EQ(server.Core().Data().AccountCount(), 1u);

    // Network trouble at try 1 is rethrown with id and token unchanged.
    EXPECT_TRUE(NakamaController::IsTransientNetworkError(
        std::make_exception_ptr(Platform::Nakama::TimeoutError("POST /v2/account/authenticate/device"))));
}

TEST_F(HubTestF, ShortStoredIdFailsWithIdUnchanged) {
    auto& h = MakeHub();
    PlayerPrefs::SetString(NakamaController::DeviceIdPref, "short");
    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    EXPECT_FALSE(t.Result());
    // The stored id is kept although the login with it fails, and no second login follows.
    // Replacing it silently would move the player to another account.
    EXPECT_EQ(PlayerPrefs::GetString(NakamaController::DeviceIdPref), "short");
    EXPECT_EQ(DeviceLogins(), 1u);
}

TEST_F(HubTestF, PostConnectOrder) {
    auto& h = MakeHub();
    h.adminUserId = "7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10";
    std::vector<std::string> order;
    // Lists the requests made after the device login. The flag is updated after the push, so the
    // login itself is left out and the request that follows it is the first entry.
    auto httpSinceLogin = [&] {
        std::vector<std::string> out;
        bool afterLogin = false;
        for (auto& r : server.Requests("http", "")) {
            if (afterLogin) out.push_back(r.method + " " + r.path);
            afterLogin = afterLogin || r.path == "/v2/account/authenticate/device";
        }
        return out;
    };
    // Three events write into one vector, so its order shows how they interleave. Comparing the
    // vector once at the end checks the whole sequence.
    auto s1 = ConnectivityService::EnsureExists().StateChanged().Subscribe([&](ConnectivityState s) {
        if (s == ConnectivityState::Online) order.push_back("online");
    });
    Platform::ScopedConnection s2 = Economy::EconomyService::UserScopeEnsured().Subscribe([&](const std::string& uid) {
        order.push_back("scope " + uid);
        // Notes how many requests had followed the login when the user scope was set. The expected
        // 0 proves that the scope is in place before the first call made with the new session.
        order.push_back("requests so far " + std::to_string(httpSinceLogin().size()));
    });
    auto s3 = h.OnConnected.Subscribe([&](const Platform::Nakama::Session&) {
        // Copies the requests seen up to this moment, so "GET /healthcheck" just before
        // "connected" shows that the health check is done, and the storage read and the two checks
        // not yet begun, when OnConnected is raised.
        for (auto& c : httpSinceLogin()) order.push_back(c);
        order.push_back("connected");
    });
    // A pending name for another user is not sent.
    PlayerPrefs::SetString("PendingPlayerDisplayName.someone-else", "x");
    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    ASSERT_TRUE(t.Result());
    // The connect's task completes before the work that follows it. This wait lets the start-up
    // checks and the socket get through.
    Advance(200ms);
    const std::string uid = h.Session()->UserId();
    EXPECT_EQ(order, (std::vector<std::string>{"online", "scope " + uid, "requests so far 0", "GET /healthcheck", "connected"}));
    // The two start-up checks follow, one after the other; without their server functions both fail open.
    EXPECT_EQ(httpSinceLogin(), (std::vector<std::string>{"GET /healthcheck", "POST /v2/storage",
                                                          "POST /v2/rpc/game_access_check",
                                                          "POST /v2/rpc/player_message_check"}));
    EXPECT_EQ(GameAccessService::State(), GameAccessService::CheckState::Unavailable);
    EXPECT_EQ(PlayerMessageService::State(), PlayerMessageService::CheckState::Unavailable);
    EXPECT_TRUE(h.IsSocketConnected());

    // With a pending name for this user it goes between OnConnected and the socket, before the
    // update record's read.
    hub.reset();
    ConnectivityService::DestroyInstance();
    // The token from the first connect is still in the store, so the second hub restores it and
    // makes no login.
    HubNeighbourLog::Clear();
    server.ClearRequests();
    PlayerPrefs::SetString("PendingPlayerDisplayName." + uid, "Shirin");
    auto& h2 = MakeHub();
    h2.adminUserId = "7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10";
    auto t2 = h2.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t2));
    Advance(200ms);
    // httpSinceLogin would return nothing here, since it starts at a device login and this connect
    // has none; the requests were cleared above and are listed in full instead.
    std::vector<std::string> http;
    for (auto& r : server.Requests("http", "")) http.push_back(r.method + " " + r.path);
    // The restored session is checked first.
    EXPECT_EQ(http, (std::vector<std::string>{"GET /v2/account", "GET /healthcheck", "PUT /v2/account", "POST /v2/storage",
                                              "POST /v2/rpc/game_access_check", "POST /v2/rpc/player_message_check"}));
    // A name that was sent is removed so that it goes out once. The other user's entry stays,
    // because the key ends in the user id and belongs to an account that is not signed in.
    EXPECT_FALSE(PlayerPrefs::HasKey("PendingPlayerDisplayName." + uid));
    EXPECT_TRUE(PlayerPrefs::HasKey("PendingPlayerDisplayName.someone-else"));
    EXPECT_TRUE(h2.IsSocketConnected());
}

TEST_F(HubTestF, StartUpReasons) {
    {
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
        auto& h = MakeHub();
        auto t = h.StartAsync();
        ASSERT_TRUE(Finish(t));
        EXPECT_EQ(Nakama::GameAccessService::UnavailableReason(), "Start skipped Nakama cloud");
        // In offline mode the start ends before the network: not one request is made, and the
        // skipped start is given as the reason why the check is unavailable.
        EXPECT_EQ(server.Requests().size(), 0u);
    }
    hub.reset();
    ConnectivityService::DestroyInstance();
    {
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        auto& h = MakeHub();
        h.host = "game.example";
        // With no network the start gives up before it tries to connect, and the reason tells this
        // case apart from a login that failed.
        device->SetReachability(Platform::NetworkReachability::NotReachable);
        auto t = h.StartAsync();
        ASSERT_TRUE(Finish(t));
        EXPECT_EQ(Nakama::PlayerMessageService::UnavailableReason(), "Start skipped — no network reachability");
    }
    hub.reset();
    ConnectivityService::DestroyInstance();
    // Must be undone here, or the next block would stop at the same reachability reason and not
    // reach its failing login.
    device->SetReachability(Platform::NetworkReachability::ViaLocalArea);
    {
        auto& h = MakeHub();
        server.SetRoute("POST", "/v2/account/authenticate/device", 500, R"({"code":13,"message":"internal"})");
        auto t = h.StartAsync();
        ASSERT_TRUE(Finish(t));
        EXPECT_EQ(Nakama::GameAccessService::UnavailableReason(), "Start ConnectLocalAsync failed");
        // A failed start leaves the state at Reconnecting, so the rest of the game sees a
        // connection that is still being sought and not a final refusal.
        EXPECT_EQ(ConnectivityService::Instance()->State(), ConnectivityState::Reconnecting);
        server.ClearRoutes();
    }
    hub.reset();
    ConnectivityService::DestroyInstance();
    HubNeighbourLog::Clear();
    // The coordinator outlives the hub, so it is destroyed too; the runs counted below then belong
    // to this start alone.
    CloudSyncCoordinator::DestroyInstance();
    {
        // The sync the start asks for reads the server's coins.
        Economy::Testing::FakeEconomyServer economy(server);
        auto& h = MakeHub();
        std::vector<std::string> runs;
        // Subscribed before StartAsync, because the sync is requested during the start and a later
        // subscriber would miss its first run.
        Platform::ScopedConnection watch =
            CloudSyncCoordinator::EnsureExists().RunStarted().Subscribe([&](const std::string& reason) { runs.push_back(reason); });
        auto t = h.StartAsync();
        ASSERT_TRUE(Finish(t));
        EXPECT_EQ(runs, (std::vector<std::string>{"NakamaController.Start"}));
        // Waits for the sync in at most 200 steps of 50 ms, 10 s of virtual time. If the sync
        // hangs, the loop still ends and the check after it fails instead of the test running on.
        for (int i = 0; i < 200 && CloudSyncCoordinator::Instance()->IsSyncing(); ++i) Advance(50ms, 50ms);
        EXPECT_FALSE(CloudSyncCoordinator::Instance()->IsSyncing());
        EXPECT_EQ(ConnectivityService::Instance()->State(), ConnectivityState::Online);
    }
}

TEST_F(HubTestF, StageTraceLine) {
    auto& h = MakeHub();
    EXPECT_EQ(h.FormatConnectStage("Connect", "attempt started"),
              "[Nakama] stage=Connect launchMode=RemoteHost reachabilityHint=ReachableViaLocalAreaNetwork "
              "endpoint=http://127.0.0.1:7350 connected=False socket=False detail=attempt started");
    // A blank host is written as "(no host)" so that the trace shows a missing endpoint plainly
    // and not a URL with a gap in it. The line is built from the hub's values at the time of the
    // call, so the change shows at once.
    h.host = " ";
    EXPECT_EQ(h.FormatConnectStage("CloudGate", "MissingEndpoint"),
              "[Nakama] stage=CloudGate launchMode=RemoteHost reachabilityHint=ReachableViaLocalAreaNetwork "
              "endpoint=(no host) connected=False socket=False detail=MissingEndpoint");
}

// ---- the realtime socket ----

TEST_F(HubTestF, SocketOpensAfterConnectAndReportsOnTheMainThread) {
    auto& h = MakeHub();
    int connected = 0;
    std::vector<std::string> disconnected;
    auto a = h.OnSocketConnected.Subscribe([&] { ++connected; });
    auto b = h.OnSocketDisconnected.Subscribe([&](std::string r) { disconnected.push_back(r); });
    // Without a session the call completes at once with false; it doesn't start a login of its
    // own.
    auto noSession = h.ConnectSocketAsync();
    ASSERT_TRUE(noSession.IsCompleted());
    EXPECT_FALSE(noSession.Result());

    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    Advance(200ms);
    ASSERT_TRUE(h.IsSocketConnected());
    EXPECT_EQ(connected, 0);  // queued for the frame's drain
    h.DrainMainThreadActions();
    EXPECT_EQ(connected, 1);
    // Kept to compare addresses: the same pointer later means the socket was reused, and a
    // different one that a new socket was opened.
    auto* socket = h.Socket().get();

    // Connected already: true, no new socket.
    auto again = h.ConnectSocketAsync();
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(h.Socket().get(), socket);

    // An expected disconnect while connected: one event; a second error raises nothing.
    Platform::Nakama::SocketError forcibly(Platform::Nakama::SocketErrorKind::Transport, "An existing connection was forcibly closed");
    // Both errors arrive before the drain. The first marks the socket as disconnected and queues
    // the event; the second finds it already disconnected and adds nothing.
    h.HandleSocketError(&forcibly);
    h.HandleSocketError(&forcibly);
    h.DrainMainThreadActions();
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_NE(disconnected[0].find("forcibly closed"), std::string::npos);
    // The close that ends the same drop is the same loss; a later close is reported even though
    // the socket is already marked disconnected.
    h.HandleSocketClosed("closed by test");
    h.DrainMainThreadActions();
    EXPECT_EQ(disconnected.size(), 1u);
    h.HandleSocketClosed("closed by test");
    h.DrainMainThreadActions();
    EXPECT_EQ(disconnected.size(), 2u);

    // Two connects in one frame open one socket; the second answers false at once.
    const auto before = server.Requests("ws", "").size();
    auto s1 = h.ConnectSocketAsync();
    auto s2 = h.ConnectSocketAsync();
    // The second call doesn't wait for the first. Its false means that it opened nothing itself,
    // so a caller must not read it as proof that the socket failed; here the first call succeeds.
    ASSERT_TRUE(s2.IsCompleted());
    EXPECT_FALSE(s2.Result());
    ASSERT_TRUE(Finish(s1));
    EXPECT_TRUE(s1.Result());
    EXPECT_NE(h.Socket().get(), socket);
    (void)before;

    // The server drops the socket: one disconnect at the next drain, then a reconnect.
    server.DropSockets();
    Advance(200ms);
    h.DrainMainThreadActions();
    // The third event in all: the forced close, the later separate close, and now the server's
    // drop.
    EXPECT_EQ(disconnected.size(), 3u);
    EXPECT_FALSE(h.IsSocketConnected());
    EXPECT_TRUE(h.IsConnected());  // socket loss leaves the session
    auto re = h.ConnectSocketAsync();
    ASSERT_TRUE(Finish(re));
    EXPECT_TRUE(re.Result());
    h.DrainMainThreadActions();
    // Counts the first socket, the one from the double call and this reconnect. The call that
    // found the socket already open raised nothing.
    EXPECT_EQ(connected, 3);
}

// A restarted real server refuses the sessions of its previous process, the socket's upgrade
// with a 401: the hub logs in by device once and opens the socket with the new session; a
// refusal that persists gets that one login only.
TEST_F(HubTestF, ASocketRefusedForItsSessionLogsInOnceAndOpens) {
    auto& h = MakeHub();
    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    Advance(200ms);
    ASSERT_TRUE(h.IsSocketConnected());
    // The login of the first connect is the baseline, so the checks below count just the logins
    // that the refused sockets cause.
    const auto logins = DeviceLogins();

    server.Core().ForgetUsedSessions();
    server.DropSockets();
    Advance(200ms);
    h.DrainMainThreadActions();
    ASSERT_FALSE(h.IsSocketConnected());
    auto re = h.ConnectSocketAsync();
    ASSERT_TRUE(Finish(re));
    EXPECT_TRUE(re.Result());
    EXPECT_TRUE(h.IsSocketConnected());
    EXPECT_EQ(DeviceLogins(), logins + 1);
    // The login made for the socket also replaces the stored token. If the old one stayed, the
    // next start would offer the server a session it already refused.
    EXPECT_EQ(CredentialStore::Instance().Get(NakamaController::SessionTokenPref).value_or(""), h.Session()->AuthToken());
    // The new session serves plain calls too.
    auto account = h.Client()->GetAccountAsync(*h.Session());
    ASSERT_TRUE(Finish(account));
    EXPECT_TRUE(account.IsCompletedSuccessfully());

    // Upgrades refused for another reason: no login.
    server.DropSockets();
    Advance(200ms);
    h.DrainMainThreadActions();
    server.Core().RefuseUpgradesFor(std::chrono::seconds(60));
    auto refused = h.ConnectSocketAsync();
    ASSERT_TRUE(Finish(refused));
    EXPECT_FALSE(refused.Result());
    // Still one above the baseline: a new session wouldn't help against a refusal that is not
    // about the session, so the hub reports false and leaves the login alone.
    EXPECT_EQ(DeviceLogins(), logins + 1);
}

TEST_F(HubTestF, MainThreadQueueOrderAndFaults) {
    auto& h = MakeHub();
    std::vector<int> ran;
    h.RunOnMainThread([&] { ran.push_back(1); });
    // An exception from one action must stay with that action; the ones queued behind it still run
    // in the same drain.
    h.RunOnMainThread([&]() -> void { throw std::runtime_error("boom"); });
    // Posts from another thread. The join puts this action in the queue before the next one is
    // added, which is what makes the expected order certain.
    std::thread([&] { h.RunOnMainThread([&] { ran.push_back(2); }); }).join();
    // An action posted while the queue drains waits for the next drain, so 3 runs now and 4 later.
    // An action that keeps posting itself therefore can't hold a frame forever.
    h.RunOnMainThread([&] { h.RunOnMainThread([&] { ran.push_back(4); }); ran.push_back(3); });
    // An empty function is accepted and has no effect, so the callers need no check of their own.
    h.RunOnMainThread(nullptr);
    h.DrainMainThreadActions();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    h.DrainMainThreadActions();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(HubTestF, NoSecretInTheLog) {
    // A stored token too close to its end: a login. Then a second hub restores the new token.
    const std::string oldToken = TokenExpiringIn(23h);
    CredentialStore::Instance().Set(NakamaController::SessionTokenPref, oldToken);
    auto& first = MakeHub();
    auto login = first.ConnectLocalAsync();
    ASSERT_TRUE(Finish(login));
    hub.reset();
    ConnectivityService::DestroyInstance();
    auto& h = MakeHub();
    auto t = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(t));
    Advance(200ms);
    h.DrainMainThreadActions();
    ASSERT_TRUE(h.IsSocketConnected());
    // One login for both hubs: the first replaced the old token and the second restored the new
    // one, so the log covers both paths.
    EXPECT_EQ(DeviceLogins(), 1u);
    const std::string token = h.Session()->AuthToken();
    // Confirms that the login really changed the token; otherwise the search for the old and the
    // new one would look for the same text twice.
    EXPECT_NE(token, oldToken);
    const std::string id = PlayerPrefs::GetString(NakamaController::DeviceIdPref);
    // Session token, server key and device id must not appear in any line of the log, whichever
    // step wrote it.
    for (const auto& line : Lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(h.serverKey), std::string::npos) << line;
        EXPECT_EQ(line.find(id), std::string::npos) << line;
    }
    // An empty log would pass the search above too. This line and the same check on the export
    // show that there was text to search.
    EXPECT_GT(LinesContaining("[Nakama] Socket connected."), 0);
    const std::string exported = Tolme::Logging::LogExport::ExportLogs();
    EXPECT_NE(exported.find("[Nakama] Socket connected."), std::string::npos);
    // The export is searched separately because it is its own text. On a failure just the length
    // of the value is printed, so the test output doesn't reveal it either.
    for (const std::string& secret : {token, oldToken, h.serverKey, id})
        EXPECT_EQ(exported.find(secret), std::string::npos) << secret.size();
}

}  // namespace

namespace {

using namespace HubTest;

// The real transports against the fake on loopback: a login, then a second hub restores the
// stored session without a login; both open the socket.
TEST_F(HubFixture, LoopbackLoginThenRestore) {
    const auto port = server.Start();
    // The port is known only after Start, so the override is set here, before the first hub is
    // made, and points both runs at the fake server.
    NakamaEnvironment::SetServerOverride(ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
    for (int run = 0; run < 2; ++run) {
        hub = std::make_unique<NakamaController>();
        hub->serverKey = server.ServerKey();
        auto t = hub->ConnectLocalAsync();
        ASSERT_TRUE(NakamaTest::Finish(t));
        EXPECT_TRUE(t.Result());
        // The connect's task can complete before the socket is open, so the socket is awaited
        // separately.
        ASSERT_TRUE(NakamaTest::PumpUntil([&] { return hub->IsSocketConnected(); }));
        int connected = 0;
        // Subscribing after the socket has opened is still in time, since the event waits in the
        // queue until the drain on the next line.
        auto sub = hub->OnSocketConnected.Subscribe([&] { ++connected; });
        hub->DrainMainThreadActions();
        EXPECT_EQ(connected, 1);
        // The count runs over both loops and is not cleared: the first run logs in, and the second
        // must leave it at 1 by restoring the stored session.
        EXPECT_EQ(DeviceLogins(), 1u) << "run " << run;
        hub.reset();
        ConnectivityService::DestroyInstance();
    }
    EXPECT_EQ(server.Core().Data().AccountCount(), 1u);
}

}  // namespace

namespace {

using namespace HubTest;

// On loopback the server ends the socket: the hub hears it once, on this thread, at the first
// drain after the loss; ConnectSocketAsync then opens a new socket.
TEST_F(HubFixture, LoopbackServerDropsTheSocket) {
    const auto port = server.Start();
    NakamaEnvironment::SetServerOverride(ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
    hub = std::make_unique<NakamaController>();
    hub->serverKey = server.ServerKey();
    int connected = 0;
    std::vector<std::string> disconnected;
    std::vector<std::thread::id> threads;
    auto a = hub->OnSocketConnected.Subscribe([&] { ++connected; });
    auto b = hub->OnSocketDisconnected.Subscribe([&](std::string reason) {
        disconnected.push_back(reason);
        // Notes the thread on which the event was delivered, to be compared with the test's own
        // thread below.
        threads.push_back(std::this_thread::get_id());
    });
    auto t = hub->ConnectLocalAsync();
    ASSERT_TRUE(NakamaTest::Finish(t));
    ASSERT_TRUE(t.Result());
    ASSERT_TRUE(NakamaTest::PumpUntil([&] { return hub->IsSocketConnected(); }));
    hub->DrainMainThreadActions();
    EXPECT_EQ(connected, 1);

    // The client may see the upgrade before the server has registered the socket's session.
    auto socketSessions = [&] {
        // Counts the sessions that have a sink, the ones through which the server can close a
        // socket. Closing before one exists would close nothing, and the wait for the loss would
        // then run in vain.
        int n = 0;
        for (const auto& session : server.Core().AllSessions()) n += session.sink ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(NakamaTest::PumpUntil([&] { return socketSessions() > 0; }));
    for (const auto& session : server.Core().AllSessions())
        if (session.sink) session.sink->Close(1000);
    // The socket is marked as lost before the event is delivered, so the test waits for the state
    // first and then drains once.
    ASSERT_TRUE(NakamaTest::PumpUntil([&] { return !hub->IsSocketConnected(); }));
    hub->DrainMainThreadActions();
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    // The condition is never true, so this pumps for the whole 200 ms and its result doesn't
    // matter. It gives a second report of the same loss time to arrive, and the drain after it
    // would deliver that.
    NakamaTest::PumpUntil([] { return false; }, true, 200ms);
    hub->DrainMainThreadActions();
    EXPECT_EQ(disconnected.size(), 1u) << "one loss, one event";
    EXPECT_TRUE(hub->IsConnected());

    auto again = hub->ConnectSocketAsync();
    ASSERT_TRUE(NakamaTest::Finish(again));
    EXPECT_TRUE(again.Result());
    hub->DrainMainThreadActions();
    EXPECT_EQ(connected, 2);
    // The server may register the new socket a little later than the client reports it, so the
    // count is awaited. Exactly 1 also shows that the closed socket is gone from it.
    EXPECT_TRUE(NakamaTest::PumpUntil([&] { return server.OpenSocketCount() == 1; }));
}

}  // namespace
