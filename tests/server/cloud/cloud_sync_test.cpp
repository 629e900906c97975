// The cloud copy of the profile: the data sender's push after a save and its login pull, the
// profile module's hand-off through them, and the sync coordinator's runs and triggers, on the
// in-memory game server with the game's own server modules.
#include "cloud_sync_fixture.h"
#include "economy/cloud/cloud_wallet_reconcile.h"

namespace {

using namespace CloudSyncTest;
using Economy::CurrencyName;
using Json = nlohmann::json;

constexpr const char* Refused = R"({"success":false,"error_code":"TRANSACTION_FAILED","error":"refused"})";

class CloudPushTest : public CloudSyncFixture {};

// ---------------------------------------------------------------- the push

TEST_F(CloudPushTest, APushDuringACoordinatorRunSendsNothingAndLeavesTheMark) {
    Connected();
    Local(5);
    sender->AttachProfileModule(module.get());
    server.HoldRequests("POST", "/v2/rpc/economy_get_wallet");
    Coordinator().RequestSync("test");
    ASSERT_TRUE(Until([&] { return server.HeldCount() == 1; }));
    ASSERT_TRUE(Coordinator().IsSyncing());
    // Both starting values are needed: a push that wrongly set the mark would show only from
    // false, one that wrongly cleared it only from true.
    for (bool mark : {false, true}) {
        mark ? EconomyService::MarkNeedsCloudSync() : EconomyService::ClearNeedsCloudSync();
        EXPECT_FALSE(Await(ServerDataSender::PushCloudIfOnline(module.get(), false)));
        EXPECT_EQ(EconomyService::GetNeedsCloudSync(), mark);
    }
    // Counted before the release, because the run can go on to push on its own once the wallet
    // call is answered, the mark being true after the loop.
    EXPECT_EQ(Calls("profile_cloud_save"), 0u);
    server.ReleaseHeld();
    EXPECT_TRUE(RunEnds());
}

TEST_F(CloudPushTest, ASavesPushClearsTheMarkTheCoordinatorsPushDoesNot) {
    Connected();
    auto local = Local(5);
    EconomyService::MarkNeedsCloudSync();
    module->Save(Profile::SaveReason::LoadingStep);
    ASSERT_TRUE(Until([&] { return Calls("profile_cloud_save") == 1 && !EconomyService::GetNeedsCloudSync(); }));
    // With no deferred link received, the push writes a single space as the install source into
    // the local profile itself.
    EXPECT_EQ((*local->StringVariables)["InstallSource"], " ");
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->State->LastMatch3LevelWon, 5);

    EconomyService::MarkNeedsCloudSync();
    // The coordinator decides about the mark itself after its push, since something may have
    // changed while the push was on its way. This push therefore reports success and leaves the
    // mark alone.
    EXPECT_TRUE(Await(ServerDataSender::PushCloudForCoordinatorAsync(module.get())));
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(Calls("profile_cloud_save"), 2u);

    // The install source follows the last deferred link.
    sender->deferredDeeplink("campaign-7");
    module->Save(Profile::SaveReason::LoadingStep);
    ASSERT_TRUE(Until([&] { return Calls("profile_cloud_save") == 3; }));
    EXPECT_EQ((*local->StringVariables)["InstallSource"], "campaign-7");
    EXPECT_EQ((*Stored()->StringVariables)["InstallSource"], "campaign-7");
}

// The push is a document upload followed by a leaderboard submission, and it succeeds only when
// both do. Here the document is already on the server when the push returns false and sets the
// mark, so the whole push is due again.
TEST_F(CloudPushTest, AFailedLeaderboardSubmissionAfterTheUploadFailsThePush) {
    Connected();
    Local(5);
    server.SetRpc("leaderboard_sync", [](const GlimmarkServer::RpcContext&, const std::string&) {
        return std::string(R"({"success":false,"error":"board down"})");
    });
    EXPECT_FALSE(Await(ServerDataSender::PushCloudIfOnline(module.get(), false)));
    EXPECT_EQ(Calls("profile_cloud_save"), 1u);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
}

TEST_F(CloudPushTest, NothingToSendOrNoWayToSendItGivesFalse) {
    struct Case {
        const char* name;
        std::function<Profile::ProfileModule*()> arrange;
    };
    // The order matters because the cases share one fixture. The second relies on the module
    // having no profile yet, which the first call of Local ends, and the last one drops the hub.
    const std::vector<Case> cases{
        {"no module", []() -> Profile::ProfileModule* { return nullptr; }},
        {"no profile", [this] { return module.get(); }},
        {"gate closed",
         [this] {
             Local(5);
             AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
             return module.get();
         }},
        {"no hub",
         [this] {
             Local(5);
             hub.reset();
             return module.get();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Connects for the first case only, as the hub is lost in the last one. The launch mode is
        // put back for each case, so the closed gate does not also explain the failure of the case
        // after it.
        if (!hub) Connected();
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        auto* m = c.arrange();
        EXPECT_FALSE(Await(ServerDataSender::PushCloudIfOnline(m, false)));
        EXPECT_EQ(Calls("profile_cloud_save"), 0u);
    }
}

// ---------------------------------------------------------------- the login pull

struct PullCase {
    const char* name;
    // Takes the base fixture because LoginPullTest needs PullCase as its parameter and is declared
    // after it; the arrangements cast back.
    std::function<void(CloudSyncFixture&)> arrange;
    bool pendingBefore = false;
    std::optional<int> adoptedLevel = std::nullopt;  // none: the local profile is kept
    bool pending = false;             // PendingLoginCloudPush afterwards
    bool mark = false;                // the needs-cloud-sync mark afterwards
};

// The using declarations and Server make protected members public, since the arrangements in the
// table are free lambdas and not members of the test.
class LoginPullTest : public CloudSyncFixture, public ::testing::WithParamInterface<PullCase> {
public:
    using CloudSyncFixture::Connected;
    using CloudSyncFixture::Local;
    using CloudSyncFixture::PutCloud;
    using CloudSyncFixture::PutDocument;
    using CloudSyncFixture::MakeHub;
    Testing::FakeNakamaServer& Server() { return server; }
};

TEST_P(LoginPullTest, CallsBackOnceWithTheProfileToAdopt) {
    const PullCase& c = GetParam();
    c.arrange(*this);
    ServerDataSender::SetPendingLoginCloudPush(c.pendingBefore);
    int calls = 0;
    std::shared_ptr<PlayerProfileV3> adopted;
    sender->SyncProfileFromNakamaAfterLocalLoad(module.get(), module->GetLatestActiveProfile(),
                                                [&](std::shared_ptr<PlayerProfileV3> p) {
                                                    ++calls;
                                                    adopted = std::move(p);
                                                });
    ASSERT_TRUE(Until([&] { return calls > 0; }));
    // Two more virtual seconds give a second, unwanted callback the chance to show itself.
    Advance(2s);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(adopted ? std::optional<int>(adopted->State->LastMatch3LevelWon) : std::nullopt, c.adoptedLevel);
    EXPECT_EQ(ServerDataSender::IsLoginCloudPushPending(), c.pending);
    EXPECT_EQ(EconomyService::GetNeedsCloudSync(), c.mark);
    // The pull attaches the module to the sender on each of these paths, even when it ends early,
    // so later pushes have a module to work with.
    EXPECT_EQ(sender->ProfileModule, module.get());
}

// The expected values follow from comparing progress. With local level 3 and cloud level 9 the
// cloud profile is adopted and nothing is left to push; with 9 against 3 the local one is kept,
// and both the pending push and the mark are set. An absent cloud document counts like a local
// lead. Where no comparison could be made, the local profile is kept and neither flag changes.
const PullCase PullCases[] = {
    {"GateClosed",
     [](CloudSyncFixture& t) {
         static_cast<LoginPullTest&>(t).Connected();
         static_cast<LoginPullTest&>(t).Local(5);
         AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
     },
     true, std::nullopt, true, false},
    {"NoHub", [](CloudSyncFixture& t) { static_cast<LoginPullTest&>(t).Local(5); }},
    {"ConnectFails",
     [](CloudSyncFixture& t) {
         // The login route fails only after the hub is made, and MakeHub alone does not connect,
         // so the error meets the pull's own connection attempt.
         auto& test = static_cast<LoginPullTest&>(t);
         test.Local(5);
         test.MakeHub();
         test.Server().SetRoute("POST", "/v2/account/authenticate/device", 500, R"({"code":13,"message":"internal"})");
     }},
    {"NoDocumentsWithALocalProfile",
     [](CloudSyncFixture& t) {
         static_cast<LoginPullTest&>(t).Connected();
         static_cast<LoginPullTest&>(t).Local(5);
     },
     false, std::nullopt, true, true},
    {"CloudAhead",
     [](CloudSyncFixture& t) {
         auto& test = static_cast<LoginPullTest&>(t);
         test.Connected();
         test.Local(3);
         test.PutCloud(9);
     },
     false, 9, false, false},
    {"LocalAhead",
     [](CloudSyncFixture& t) {
         auto& test = static_cast<LoginPullTest&>(t);
         test.Connected();
         test.Local(9);
         test.PutCloud(3);
     },
     false, std::nullopt, true, true},
    {"Equal",
     [](CloudSyncFixture& t) {
         auto& test = static_cast<LoginPullTest&>(t);
         test.Connected();
         test.PutDocument(NakamaControllerCloud::CloudProfileJson(*test.Local(5)));
     }},
    {"UnreadableCanonicalDocument",
     [](CloudSyncFixture& t) {
         auto& test = static_cast<LoginPullTest&>(t);
         test.Connected();
         test.Local(5);
         test.PutDocument(R"({"State": 7})");
     }},
    {"ErrorMidWay",
     [](CloudSyncFixture& t) {
         auto& test = static_cast<LoginPullTest&>(t);
         test.Connected();
         test.Local(5);
         test.Server().SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"storage down"})");
     }},
};

// Each name becomes part of a test name, so it has to be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Paths, LoginPullTest, ::testing::ValuesIn(PullCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bad input

TEST_F(CloudPushTest, AnUnreadableCanonicalDocumentKeepsLocalAndEveryPushFails) {
    Connected();
    Local(5);
    PutDocument(R"({"State": 7})");
    std::shared_ptr<PlayerProfileV3> adopted;
    bool called = false;
    sender->SyncProfileFromNakamaAfterLocalLoad(module.get(), module->GetLatestActiveProfile(), [&](auto p) {
        called = true;
        adopted = p;
    });
    ASSERT_TRUE(Until([&] { return called; }));
    EXPECT_FALSE(adopted);
    // The pull blocks saves for this user id. A later push then fails without sending anything, so
    // the document that could not be read is not overwritten.
    EXPECT_TRUE(hub->Cloud().IsProfileSaveBlocked(UserId()));
    EXPECT_FALSE(Await(ServerDataSender::PushCloudIfOnline(module.get(), false)));
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    // The coordinator cannot push either: the mark stays.
    Coordinator().RequestSync("test");
    EXPECT_TRUE(RunEnds());
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(Calls("profile_cloud_save"), 0u);
}

TEST_F(CloudPushTest, AnAdoptedCloudProfileWithMissingMembersIsRepaired) {
    Connected();
    Local(3);
    // Only the level is present, and 9 beats the local 3. The missing members, the wallet among
    // them, are filled in before the callback, so whoever adopts the profile finds them there.
    PutDocument(R"({"State": {"LastMatch3LevelWon": 9}})");
    std::shared_ptr<PlayerProfileV3> adopted;
    sender->SyncProfileFromNakamaAfterLocalLoad(module.get(), module->GetLatestActiveProfile(), [&](auto p) { adopted = p; });
    ASSERT_TRUE(Until([&] { return adopted != nullptr; }));
    EXPECT_EQ(adopted->State->LastMatch3LevelWon, 9);
    EXPECT_TRUE(adopted->IsValid());
    EXPECT_TRUE(adopted->Wallet);
}

// ---------------------------------------------------------------- the profile module's hand-off

class HandOffTest : public CloudSyncFixture {
protected:
    // A new run of the module over the same data folder.
    bool LoadAgain() {
        // The environment is copied out before the old module is replaced. What was only in memory
        // is gone afterwards, so tests save first. The wait ends after the pull, the first wallet
        // sync and the deferred push, and their effects can be checked straight away.
        auto env = module->Environment();
        module = std::make_unique<Profile::ProfileModule>(env);
        bool loaded = false;
        module->Load([&](Core::DI::IModule&) { loaded = true; });
        return Until([&] { return loaded; });
    }
};

TEST_F(HandOffTest, TheFirstWalletSyncTakesTheCoinsHeldBeforeTheCloudProfileReplacedThem) {
    Connected();
    auto local = Local(3);
    // Three different amounts show where the coins come from: 700 saved on the device, 4500 in the
    // cloud document, 1000 in the server's wallet. Level 9 is adopted with the document, yet both
    // sides end at 700, so the held amount has to be noted before the document replaces the
    // profile.
    local->Wallet->SetValue(CurrencyName::Coin, 700);
    module->Save(Profile::SaveReason::LoadingLocalStep);
    auto cloud = PutCloud(9);  // holds 4500 coins
    economy.SetWallet(UserId(), 1000, 3);
    ASSERT_TRUE(LoadAgain());
    auto now = module->GetLatestActiveProfile();
    EXPECT_EQ(now->State->LastMatch3LevelWon, 9);
    // Nothing was learnt from the server before: the held 700 is the gameplay balance it publishes.
    EXPECT_EQ(now->Wallet->GetAmount(CurrencyName::Coin), 700u);
    EXPECT_EQ(economy.Wallet(UserId()).first, 700u);
}

TEST_F(HandOffTest, TheDeferredPushAdvancesTheBaselinesAndClearsTheMarkOnlyWhenItWorks) {
    for (bool works : {true, false}) {
        SCOPED_TRACE(works ? "push works" : "push fails");
        if (!hub) Connected();
        server.ClearRequests();
        if (!works)
            server.SetRpc("profile_cloud_save", [](const GlimmarkServer::RpcContext&, const std::string&) { return std::string(Refused); });
        Local(5)->Wallet->SetValue(CurrencyName::Gem, 33);
        module->Save(Profile::SaveReason::LoadingLocalStep);
        ASSERT_TRUE(LoadAgain());
        EXPECT_EQ(Calls("profile_cloud_save"), 1u);
        // The pending flag is dropped even when the push fails. The mark then carries the work on,
        // and a later coordinator run can pick it up.
        EXPECT_FALSE(ServerDataSender::IsLoginCloudPushPending());
        EXPECT_EQ(EconomyService::GetNeedsCloudSync(), !works);
        if (!works) continue;
        // The pushed gems became this device's view of the cloud: an unchanged cloud keeps a local change.
        auto now = module->GetLatestActiveProfile();
        now->Wallet->SetValue(CurrencyName::Gem, 50);
        auto cloud = Stored();
        ASSERT_TRUE(cloud);
        // The cloud holds the 33 gems just pushed, equal to the baseline, so the local change to
        // 50 wins and false says nothing was altered.
        EXPECT_FALSE(Economy::CloudWalletReconcile::ReconcileFromCloud(now.get(), cloud.get(), now.get()));
        EXPECT_EQ(now->Wallet->GetAmount(CurrencyName::Gem), 50u);
    }
}

TEST_F(HandOffTest, TheOfflineLaunchSkipsTheWalletSyncAndTheDeferredPush) {
    Connected();
    Local(5);
    module->Save(Profile::SaveReason::LoadingLocalStep);
    // The hub is already connected, so it is the launch mode and not a missing connection that
    // keeps the load from sending anything.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    server.ClearRequests();
    ASSERT_TRUE(LoadAgain());
    EXPECT_EQ(module->GetLatestActiveProfile()->State->LastMatch3LevelWon, 5);
    EXPECT_TRUE(server.Requests().empty());
}

// ---------------------------------------------------------------- the coordinator

class CoordinatorTest : public CloudSyncFixture {
protected:
    // The subscription belongs to the present coordinator, so a test that destroys it calls this
    // again. The returned vector is a copy; later runs show up only in the member.
    std::vector<std::string> WatchRuns() {
        runs.clear();
        connection = Coordinator().RunStarted().Subscribe([this](const std::string& reason) { runs.push_back(reason); });
        return runs;
    }
    void Ready(int level = 5) {
        Connected();
        Local(level);
        sender->AttachProfileModule(module.get());
        WatchRuns();
    }
    std::vector<std::string> runs;
    Platform::ScopedConnection connection;
};

TEST_F(CoordinatorTest, ThreeRequestsDuringARunGiveExactlyOneRerun) {
    Ready();
    server.HoldRequests("POST", "/v2/rpc/economy_get_wallet");
    Coordinator().RequestSync("first");
    // Requests made during a run are not queued one by one. They are merged into a single rerun,
    // which carries the residual reason and not the text given here.
    for (int i = 0; i < 3; ++i) Coordinator().RequestSync("again");
    ASSERT_TRUE(Until([&] { return server.HeldCount() == 1; }));
    server.ReleaseHeld();
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "CloudSync.ResidualDelta"}));
}

TEST_F(CoordinatorTest, TheOfflineLaunchModeStartsNothing) {
    Ready();
    // The mark gives the triggers below a reason to start a run, so only the launch mode can be
    // what stops them.
    EconomyService::MarkNeedsCloudSync();
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    server.ClearRequests();
    Coordinator().RequestSync("test");
    AppLifeCycle::App::Focus().Raise();
    ConnectivityService::Instance()->BeginReconnectingIfNeeded();
    Advance(2s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(Calls("economy_get_wallet"), 0u);
}

TEST_F(CoordinatorTest, ASessionThatExpiredAnHourAgoIsRenewedFirst) {
    // The login happens with the server's date set back by 604800 seconds and an hour. Once the
    // date is restored, the session is an hour past its end while the hub still reports itself
    // connected.
    server.ShiftDate(-(std::chrono::seconds(604800) + 1h));
    Ready();
    server.ShiftDate(0s);
    ASSERT_TRUE(hub->IsConnected());
    Coordinator().RequestSync("test");
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(DeviceLogins(), 2u);
    // The renewal came before any economy call.
    std::vector<std::string> paths;
    for (auto& r : server.Requests("http", "POST")) paths.push_back(r.path);
    // Counts back from the end to get an ordinary index: with five paths and the last login one
    // step from the end, 5 - 1 - 1 gives index 3.
    const auto lastLogin = paths.size() - 1 - (std::find(paths.rbegin(), paths.rend(), "/v2/account/authenticate/device") - paths.rbegin());
    const auto firstWallet = std::find(paths.begin(), paths.end(), "/v2/rpc/economy_get_wallet") - paths.begin();
    // A search that finds nothing gives the size of the list, which would pass the comparison
    // below without a wallet call ever being made.
    ASSERT_LT(static_cast<std::size_t>(firstWallet), paths.size());
    EXPECT_LT(lastLogin, static_cast<std::size_t>(firstWallet));
    EXPECT_EQ(State(), ConnectivityState::Online);
}

TEST_F(CoordinatorTest, AnotherScopedUserTakesTheServersCoinsAndRunsAgain) {
    Ready();
    module->GetLatestActiveProfile()->Wallet->SetValue(CurrencyName::Coin, 700);
    economy.SetWallet(UserId(), 250, 4);
    // The economy state now belongs to another user id, so the local 700 coins are not taken as
    // this user's gain and the run replaces them with the server's 250.
    EconomyService::EnsureUserScope("11111111-1111-4111-8111-111111111111");
    // Noted when the rerun starts, since the rerun clears the mark and the final state would no
    // longer show that it was set.
    bool markAtRerun = false;
    std::uint32_t coinsAtRerun = 0;
    Platform::ScopedConnection atRerun = Coordinator().RunStarted().Subscribe([&](const std::string& reason) {
        if (reason != CloudSyncCoordinator::ResidualReason) return;
        markAtRerun = EconomyService::GetNeedsCloudSync();
        coinsAtRerun = module->GetLatestActiveProfile()->Wallet->GetAmount(CurrencyName::Coin);
    });
    Coordinator().RequestSync("test");
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(runs, (std::vector<std::string>{"test", "CloudSync.ResidualDelta"}));
    EXPECT_TRUE(markAtRerun);
    EXPECT_EQ(coinsAtRerun, 250u);
    EXPECT_EQ(EconomyService::CurrentScopeUserId(), UserId());
    // The rerun finished the job under the new scope.
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(Stored()->Wallet->GetAmount(CurrencyName::Coin), 250u);
}

TEST_F(CoordinatorTest, CoinsEarnedWhileThePushRunsKeepTheMarkAndRunAgain) {
    Ready();
    EconomyService::MarkNeedsCloudSync();
    // The held upload carries the profile without the 50 coins earned below. Clearing the mark on
    // its success would lose track of them, so the first run keeps the mark and the rerun
    // publishes them, giving 50 on the server.
    server.HoldRequests("POST", "/v2/rpc/profile_cloud_save");
    Coordinator().RequestSync("test");
    ASSERT_TRUE(Until([&] { return server.HeldCount() == 1; }));
    bool markAtRerun = false;
    Platform::ScopedConnection atRerun = Coordinator().RunStarted().Subscribe([&](const std::string& reason) {
        if (reason == CloudSyncCoordinator::ResidualReason) markAtRerun = EconomyService::GetNeedsCloudSync();
    });
    module->GetLatestActiveProfile()->Wallet->Earn(CurrencyName::Coin, 50, "Test", -1);
    server.ReleaseHeld();
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(runs, (std::vector<std::string>{"test", "CloudSync.ResidualDelta"}));
    EXPECT_TRUE(markAtRerun);
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(economy.Wallet(UserId()).first, 50u);
}

TEST_F(CoordinatorTest, TheNetworkLostBetweenPublishAndPushEndsOffline) {
    Ready();
    EconomyService::MarkNeedsCloudSync();
    int asked = 0;
    // Reachable for the run's start, the pending branch and the publish; gone before the push.
    Coordinator().isNetworkReachable = [&] { return ++asked < 4; };
    Coordinator().RequestSync("test");
    ASSERT_TRUE(RunEnds());
    // Pins the number of checks in a run. The first three calls give true and the fourth false, so
    // a check added to or removed from the run moves the point where the network vanishes.
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(State(), ConnectivityState::Offline);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(Calls("profile_cloud_save"), 0u);
}

TEST_F(CoordinatorTest, NothingPendingAndNoNewerCloudCurrenciesPushesNothing) {
    Ready();
    PutDocument(NakamaControllerCloud::CloudProfileJson(*module->GetLatestActiveProfile()));
    Coordinator().RequestSync("test");
    ASSERT_TRUE(RunEnds());
    // The coin sync is part of a run even when nothing is pending; only the push is skipped.
    EXPECT_EQ(Calls("economy_get_wallet"), 1u);
    EXPECT_EQ(Calls("profile_cloud_save"), 0u);
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(State(), ConnectivityState::Online);
}

// A step the server refuses keeps the state Online (it answered) and says so in the log; only a
// server that does not answer gives Reconnecting.
TEST_F(CoordinatorTest, AFailureOrCancellationInAnyStepSetsTheMark) {
    struct Case {
        const char* name;
        bool pending;
        std::function<void()> arrange;
        bool destroyDuringRun = false;
        ConnectivityState after = ConnectivityState::Online;
        bool dropHeld = false;
        // Text expected in exactly one log line of the case; null skips that check.
        const char* logged = "refused by the server";
    };
    // Builds an arrangement that replaces one server function with a refusal. The replacement
    // outlasts its case, so the end of the loop takes it back.
    auto refuse = [this](const char* rpc) {
        return [this, rpc] {
            server.SetRpc(rpc, [](const GlimmarkServer::RpcContext&, const std::string&) { return std::string(Refused); });
        };
    };
    const std::vector<Case> cases{
        {"coin sync, nothing pending", false, [this] { economy.NextReply("economy_get_wallet", Refused); }},
        {"coin sync, pending", true, [this] { economy.NextReply("economy_get_wallet", Refused); }},
        {"publish", true,
         [this] {
             module->GetLatestActiveProfile()->Wallet->SetValue(CurrencyName::Coin, 300);
             economy.failPublishes = 1;
         }},
        {"push", true, refuse("profile_cloud_save")},
        {"leaderboard", true, refuse("leaderboard_sync")},
        {"a server error on the publish", true,
         [this] {
             module->GetLatestActiveProfile()->Wallet->SetValue(CurrencyName::Coin, 450);  // the server holds 300
             server.SetRoute("POST", "/v2/rpc/economy_publish_wallet", 500,
                             R"({"code":13,"message":"attempt to index a non-table object(string) with key 'match'"})");
         }},
        {"destroyed during the run", true,
         [this] { server.HoldRequests("POST", "/v2/rpc/economy_get_wallet"); }, true, ConnectivityState::Reconnecting,
         false, nullptr},
        {"the server gone during the coin sync", true,
         [this] { server.HoldRequests("POST", "/v2/rpc/economy_get_wallet"); }, false,
         ConnectivityState::Reconnecting, true, "the server did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloudSyncCoordinator::DestroyInstance();
        hub.reset();
        ConnectivityService::DestroyInstance();
        server.ClearRoutes();
        economy.failPublishes = 0;
        Ready();
        c.pending ? EconomyService::MarkNeedsCloudSync() : EconomyService::ClearNeedsCloudSync();
        c.arrange();
        Coordinator().RequestSync("test");
        Tolme::Logging::LogBuffer::Clear();
        if (c.destroyDuringRun) {
            // Waiting for the held call makes sure the coordinator is destroyed in the middle of
            // its coin sync, not before the run got there.
            ASSERT_TRUE(Until([&] { return server.HeldCount() == 1; }));
            CloudSyncCoordinator::DestroyInstance();
            server.ReleaseHeld();
        }
        if (c.dropHeld) {
            ASSERT_TRUE(Until([&] { return server.HeldCount() == 1; }));
            server.DropHeld();
        }
        // With the coordinator destroyed, RunEnds is true at once, so this time is what lets the
        // abandoned run come to its end.
        Advance(3s);
        ASSERT_TRUE(RunEnds());
        EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
        EXPECT_EQ(State(), c.after) << ToString(State());
        if (c.logged) { EXPECT_EQ(LinesContaining(c.logged), 1); }
        for (const char* rpc : {"profile_cloud_save", "leaderboard_sync"}) server.SetRpc(rpc, nullptr);
    }
}

TEST_F(CoordinatorTest, TriggersFromConnectivityAndFocus) {
    Ready();
    auto& connectivity = *ConnectivityService::Instance();
    // The run is tied to the change from Offline to Reconnecting, so the network is reported lost
    // first.
    connectivity.NotifyNetworkLost();
    connectivity.BeginReconnectingIfNeeded();
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(runs, (std::vector<std::string>{"Connectivity.OfflineToReconnecting"}));
    EXPECT_EQ(connectivity.State(), ConnectivityState::Online);

    struct Case {
        const char* name;
        bool mark;
        GameMode mode;
        bool runs;
        bool freshHub = false;  // a hub that has not connected yet: connectivity stays Reconnecting
    };
    // On focus a run starts when the mark is set or connectivity is Reconnecting. The offline
    // launch mode overrules a set mark.
    const Case cases[] = {
        {"mark set", true, GameMode::RemoteHost, true},
        {"nothing to do", false, GameMode::RemoteHost, false},
        {"offline launch", true, GameMode::Offline, false},
        {"reconnecting", false, GameMode::RemoteHost, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freshHub) {
            CloudSyncCoordinator::DestroyInstance();
            hub.reset();
            ConnectivityService::DestroyInstance();
            MakeHub();
            WatchRuns();
            ASSERT_EQ(State(), ConnectivityState::Reconnecting);
        }
        runs.clear();
        c.mark ? EconomyService::MarkNeedsCloudSync() : EconomyService::ClearNeedsCloudSync();
        AppLifeCycle::App::SetBootstrapLaunchMode(c.mode);
        AppLifeCycle::App::Focus().Raise();
        ASSERT_TRUE(RunEnds());
        EXPECT_EQ(runs.size(), c.runs ? 1u : 0u);
        if (c.runs && !runs.empty()) { EXPECT_EQ(runs.front(), "App.Focus"); }
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
    }
}

// The instance already registered stays in place. A second one counts as destroyed from its
// construction, so its requests start nothing and it cannot run beside the first on the same
// profile.
TEST_F(CoordinatorTest, ASecondCoordinatorIsInert) {
    auto& first = Coordinator();
    CloudSyncCoordinator second;
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_EQ(CloudSyncCoordinator::Instance(), &first);
    second.RequestSync("test");
    EXPECT_FALSE(second.IsSyncing());
}

// ---------------------------------------------------------------- the reconcile step

TEST_F(CoordinatorTest, TheReconcileStepSavesAChangeWithoutPushing) {
    Ready();
    auto token = Platform::CancellationToken::None();
    EXPECT_FALSE(Await(CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(nullptr, module.get(), nullptr, token)));
    EXPECT_FALSE(Await(CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(hub.get(), nullptr, nullptr, token)));
    Platform::CancellationTokenSource cancelled;
    cancelled.Cancel();
    // A cancelled call ends its task without success and does not return false, unlike the missing
    // arguments above and the storage error below. Finish is used because Await would ask for a
    // result.
    auto thrown = CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(hub.get(), module.get(), nullptr, cancelled.Token());
    ASSERT_TRUE(Finish(thrown));
    EXPECT_FALSE(thrown.IsCompletedSuccessfully());

    server.SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"storage down"})");
    EXPECT_FALSE(Await(CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(hub.get(), module.get(), nullptr, token)));
    server.ClearRoutes();

    PutCloud(5, 77);  // the cloud's gems moved since this device last saw them
    // This device has 10 gems and the cloud 77, so the change is taken over and true is returned.
    // The step writes the save itself but sends no upload; the push is left to the caller.
    EXPECT_TRUE(Await(CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(hub.get(), module.get(), nullptr, token)));
    EXPECT_EQ(module->GetLatestActiveProfile()->Wallet->GetAmount(CurrencyName::Gem), 77u);
    EXPECT_TRUE(module->LastSaveWritten());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "wexor.users.profile"));
    EXPECT_EQ(Calls("profile_cloud_save"), 0u);
}

}  // namespace
