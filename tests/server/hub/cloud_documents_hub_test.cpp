// The hub's cloud documents against the in-memory game server running the game's own server
// module: the bundle read and its save guard, the revisions, the "profile_cloud_save" payload
// and reply, the wallet publish before a save, and the storage write with version refresh.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/nakama/nakama_test_util.h"
#include "support/economy/fake_economy_server.h"
#include "server/hub_fixture.h"
#include "platform/nakama/errors.h"
#include "profile/player_data_login_log.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "profile/filled_profile.h"
#include "server/hub/nakama_debug_log.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using Platform::Task;
using Profile::NakamaPlayerStorageMerge;
using Profile::PlayerProfileV3;
using Json = nlohmann::json;

// Rethrowing is how the object behind an exception_ptr is reached, so its text is read inside the
// handler. Callers assert IsFaulted first, because a null pointer must not be rethrown.
std::string MessageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

// Runs the hub against the in-memory server with the game's own module loaded, and keeps each hub
// debug line so that a test can check why a save was refused. Tests reach the stored document
// through Stored and Store, past the hub, and read what the hub sent through SavePayloads.
class CloudHubTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // Without the runtime there would be no "profile_cloud_save" of the game's own to answer
        // the hub. OnlyATrueSuccessCounts later puts its own function in that place with SetRpc.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        // The observer captures this fixture, so it must not be called once the fixture is gone.
        NakamaDebugLog::SetObserver([this](std::string_view kind, std::string_view message) {
            debugLines.push_back(std::string(kind) + " " + std::string(message));
        });
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }

    // Uses EXPECT and not ASSERT, since the ASSERT macros return void and cannot stand in a
    // function that returns a value. A failed connect is therefore reported, but the test goes on
    // with the hub.
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        EXPECT_TRUE(c.Result());
        return h;
    }
    std::string UserId() { return hub->Session()->UserId(); }

    // For tasks that are expected to complete without an error. Tests that expect a fault call
    // Finish themselves and look at IsFaulted before they touch the result or the exception.
    template <class T>
    T Await(const Task<T>& task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }

    // The canonical document as the server holds it.
    std::optional<GlimmarkServer::StorageObject> Stored(const std::string& userId) {
        // No caller is named here, so the read does not go through a player's session. An empty
        // answer means that nothing was ever saved, which is how the tests prove that a refused
        // payload wrote nothing.
        auto objects = server.Core().Data().ReadObjects(std::nullopt, {{"PlayerData", "json_profile_v3", userId, ""}});
        if (objects.empty()) return std::nullopt;
        return objects.front();
    }
    // Puts a document straight into the server's data, without the module and without the hub
    // noticing. The hub learns of it only at its next load. The text must be valid JSON, but it
    // need not be a valid profile, which the unreadable-document test relies on.
    void Store(const std::string& userId, const std::string& key, const std::string& value) {
        GlimmarkServer::StorageWrite w;
        w.collection = "PlayerData";
        w.key = key;
        w.userId = userId;
        w.value = GlimmarkServer::Json::parse(value);
        // The same write permission as the module gives its document, so the player still cannot
        // write it directly.
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    // The payloads of every "profile_cloud_save" call so far.
    std::vector<Json> SavePayloads() {
        // Counts the calls that reached the server, whatever the reply was. An empty list
        // therefore proves that the hub refused a save before sending it.
        std::vector<Json> out;
        for (auto& r : server.Requests("http", "POST"))
            if (r.path == "/v2/rpc/profile_cloud_save") out.push_back(Json::parse(Json::parse(r.body).get<std::string>()));
        return out;
    }
    // Looks for a part of any "kind message" line recorded since SetUp. The lines are not cleared
    // between steps, so a match may come from an earlier step of the same test.
    bool Traced(std::string_view part) const {
        for (auto& l : debugLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> debugLines;
};

TEST_F(CloudHubTest, UploadThenLoadGivesTheSameProfile) {
    auto& h = Connected();
    auto profile = Profile::Testing::MakeFilledProfile();
    EXPECT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));

    auto stored = Stored(UserId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->permissionRead, 1);
    EXPECT_EQ(stored->permissionWrite, 0);
    const auto value = Json::parse(stored->value);
    // Nothing was stored before this save, so both revisions start at 0.
    EXPECT_EQ(value.at("adminCurrencyRevision"), 0);
    EXPECT_EQ(value.at("onlineEntryRevision"), 0);

    std::vector<std::string> login;
    // Set only after the save, so the list holds the load's lines alone and can be compared as a
    // whole. The middle argument is left out of the recorded text.
    Profile::PlayerDataLoginLog::SetObserver([&](std::string_view kind, std::string_view, std::string_view message) {
        login.push_back(std::string(kind) + " " + std::string(message));
    });
    auto choice = Await(h.Cloud().LoadBestCloudDocumentAsync());
    Profile::PlayerDataLoginLog::ResetForTests();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->source, "json_profile_v3");
    EXPECT_EQ(login, (std::vector<std::string>{"SessionSnapshot user=" + UserId(),
                                               "StorageFetchSummary json_bundle_all=False json_profile_v3=True profile=False"}));
    // The server's own update time, as it sent it.
    EXPECT_EQ(NakamaPlayerStorageMerge::CompareUpdateTime(choice->updateTime),
              Platform::DateTime::UnixEpochTicks + stored->updateTime * 10'000'000LL);
    // The sum above turns seconds into ticks of 100 ns: a stored time of 2 adds 20,000,000 to the
    // epoch.
    EXPECT_GT(NakamaPlayerStorageMerge::CompareUpdateTime(choice->updateTime), 0);
    // Both profiles are compared as serialized text, so every member that the serializer writes
    // must survive the trip, not just a chosen few.
    EXPECT_EQ(Profile::ProfileSerializer::ToJson(*choice->bundle.PlayerProfileV3), Profile::ProfileSerializer::ToJson(*profile));
    auto loaded = Await(h.Cloud().LoadPlayerProfileAsync());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->State->LastMatch3LevelWon, profile->State->LastMatch3LevelWon);
    // The guard that a running load sets is gone once the load has succeeded.
    EXPECT_FALSE(h.Cloud().IsProfileSaveBlocked(UserId()));
}

// The real transports against the local server's core on loopback.
TEST_F(CloudHubTest, LoopbackUploadAndLoad) {
    const auto port = server.Start();
    // The port is known only after Start, so the override is built from its result. The hub is
    // then made by hand, and it must carry the server's own key to be let in.
    NakamaEnvironment::SetServerOverride(ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
    hub = std::make_unique<NakamaController>();
    hub->serverKey = server.ServerKey();
    auto profile = Profile::Testing::MakeFilledProfile();
    // No connect is called first: the save has to open the session itself, and the load after it
    // works on the same hub.
    auto save = hub->Cloud().SavePlayerProfileAsync(profile);
    ASSERT_TRUE(NakamaTest::Finish(save));
    ASSERT_TRUE(save.Result());
    auto load = hub->Cloud().LoadBestCloudDocumentAsync();
    ASSERT_TRUE(NakamaTest::Finish(load));
    ASSERT_TRUE(load.Result());
    EXPECT_EQ(load.Result()->source, "json_profile_v3");
    EXPECT_EQ(Profile::ProfileSerializer::ToJson(*load.Result()->bundle.PlayerProfileV3), Profile::ProfileSerializer::ToJson(*profile));
}

TEST_F(CloudHubTest, TheDocumentIsTheServersOwn) {
    auto& h = Connected();
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile::Testing::MakeFilledProfile())));
    // A copy of the session, so that the calls below go through the bare client and skip the hub's
    // own checks.
    const PN::Session owner = *h.Session();
    auto client = h.Client();
    // The player cannot write it directly.
    auto write = client->WriteStorageObjectsAsync(owner, {PN::WriteStorageObject{"PlayerData", "json_profile_v3", R"({"launchCount":1})", "", 1, 1}});
    ASSERT_TRUE(Finish(write));
    ASSERT_TRUE(write.IsFaulted());
    EXPECT_NE(MessageOf(write.Exception()).find("permission denied"), std::string::npos);
    // Another player cannot read it.
    auto other = client->AuthenticateDeviceAsync("another-device-0001");
    ASSERT_TRUE(Finish(other));
    auto read = client->ReadStorageObjectsAsync(other.Result(), {PN::StorageObjectId{"PlayerData", "json_profile_v3", owner.UserId(), ""}});
    ASSERT_TRUE(Finish(read));
    // A document that the caller may not read is no error: the read succeeds and the list is
    // simply empty.
    EXPECT_TRUE(read.Result().empty());
    // The module never takes the client's revisions.
    Store(owner.UserId(), "json_profile_v3", R"({"adminCurrencyRevision":4,"onlineEntryRevision":2})");
    // The hub would fill in the revisions it has learnt, so the call is made directly with forged
    // ones. The stored 4 and 2 must win over 99, while launchCount 3 is taken, which shows that
    // the save was accepted and not just refused whole.
    auto rpc = client->RpcAsync(owner, "profile_cloud_save", R"({"profile":{"launchCount":3},"adminCurrencyRevision":99,"onlineEntryRevision":99})");
    ASSERT_TRUE(Finish(rpc));
    const auto value = Json::parse(Stored(owner.UserId())->value);
    EXPECT_EQ(value.at("adminCurrencyRevision"), 4);
    EXPECT_EQ(value.at("onlineEntryRevision"), 2);
    EXPECT_EQ(value.at("launchCount"), 3);
}

TEST_F(CloudHubTest, TheModuleRefusesBadPayloadsAndWritesNothing) {
    auto& h = Connected();
    // Covers text that is no JSON, a profile of the wrong type (text, list, number), a missing
    // profile, and a payload that is a list itself.
    for (const std::string payload : {"not json", R"({"profile":"text"})", R"({"profile":[1,2]})", R"({"profile":5})", "{}", "[]"}) {
        SCOPED_TRACE(payload);
        auto rpc = h.Client()->RpcAsync(*h.Session(), "profile_cloud_save", payload);
        ASSERT_TRUE(Finish(rpc));
        // A refusal is a normal reply with success false, not an RPC error, so the caller has to
        // read the reply to notice it.
        ASSERT_FALSE(rpc.IsFaulted());
        const auto reply = Json::parse(rpc.Result().payload);
        EXPECT_EQ(reply.at("success"), false);
        EXPECT_EQ(reply.at("error_code"), "INVALID_ACTION");
        EXPECT_TRUE(reply.at("error").is_string());
    }
    EXPECT_FALSE(Stored(UserId()));
}

TEST_F(CloudHubTest, ClosedGateOrFailedConnectLoadsNothing) {
    // The hub is left unconnected on purpose, as each load or save below has to pass the gate and
    // connect by itself.
    auto& h = MakeHub();
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_FALSE(Await(h.Cloud().LoadPlayerDataBundleAsync()));
    EXPECT_FALSE(Await(h.Cloud().SavePlayerProfileAsync(Profile::Testing::MakeFilledProfile())));
    // Checked before the mode changes, since the connect tried below does send requests. Offline
    // mode must stop the calls before anything leaves the hub.
    EXPECT_TRUE(server.Requests().empty());
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
    // The gate is open now, but the login is refused. The loads end with an empty result and do
    // not fault, unlike a failed storage read.
    server.SetRoute("POST", "/v2/account/authenticate/device", 401, R"({"code":16,"message":"Server key invalid"})");
    EXPECT_FALSE(Await(h.Cloud().LoadPlayerDataBundleAsync()));
    EXPECT_FALSE(Await(h.Cloud().LoadPlayerProfileAsync()));
}

TEST_F(CloudHubTest, ASaveDuringTheLoadIsRefused) {
    auto& h = Connected();
    // Storage reads are sent as POST to this path, so holding it keeps the load open while the
    // save is tried.
    server.HoldRequests("POST", "/v2/storage");
    auto load = h.Cloud().LoadPlayerDataBundleAsync();
    Advance(100ms);
    ASSERT_FALSE(load.IsCompleted());
    EXPECT_TRUE(h.Cloud().IsProfileSaveBlocked(UserId()));
    // If this save went through, it could overwrite a server document that the load has not seen
    // yet.
    EXPECT_FALSE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile::Testing::MakeFilledProfile())));
    EXPECT_TRUE(Traced(NakamaControllerCloud::CloudSaveBlockedTrace));
    EXPECT_TRUE(SavePayloads().empty());
    server.ClearRoutes();
    // Each round releases what is held and lets time pass, so the load can go on to any further
    // read. The limit of three keeps a stuck load from looping here for ever.
    for (int i = 0; i < 3 && !load.IsCompleted(); ++i) {
        server.ReleaseHeld();
        Advance(100ms);
    }
    ASSERT_TRUE(Finish(load));
    EXPECT_FALSE(load.Result());  // no documents yet
    // Finding no document is a completed load, not a failed one, so a new player can save from
    // here on.
    EXPECT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile::Testing::MakeFilledProfile())));
}

TEST_F(CloudHubTest, AFailedCanonicalReadBlocksSavesUntilALaterLoad) {
    auto& h = Connected();
    auto profile = Profile::Testing::MakeFilledProfile();
    // A failed read of the main document, then one that is no profile.
    server.SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"db down"})");
    auto failed = h.Cloud().LoadPlayerDataBundleAsync();
    ASSERT_TRUE(Finish(failed));
    // A failed read has to fault: an empty result would look like a new player with no documents
    // and would open the way for a save over the real one.
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_NE(MessageOf(failed.Exception()).find("db down"), std::string::npos);
    server.ClearRoutes();
    // The route is cleared by now, so the server itself would take the save. Only the guard left
    // by the failed load refuses it, on both ways of saving.
    EXPECT_FALSE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));
    EXPECT_FALSE(Await(h.Cloud().SavePlayerProfileAsync(profile)));

    // Valid JSON, but launchCount is a text where the profile needs a number, so the document
    // arrives and still cannot be read.
    Store(UserId(), "json_profile_v3", R"({"launchCount":"many"})");
    auto unreadable = h.Cloud().LoadPlayerDataBundleAsync();
    ASSERT_TRUE(Finish(unreadable));
    ASSERT_TRUE(unreadable.IsFaulted());
    try {
        std::rethrow_exception(unreadable.Exception());
    } catch (const std::exception& e) {
        // The whole message must match, which tells this fault from a failed request such as "db
        // down" above.
        EXPECT_STREQ(e.what(), NakamaPlayerStorageMerge::CanonicalUnreadableMessage);
    }
    EXPECT_FALSE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));
    // Covers both failures at once: none of the three refused saves reached the server.
    EXPECT_TRUE(SavePayloads().empty());

    // A readable document is what lifts the block, and the save at the end proves it.
    Store(UserId(), "json_profile_v3", R"({"launchCount":4})");
    auto good = Await(h.Cloud().LoadPlayerDataBundleAsync());
    ASSERT_TRUE(good);
    EXPECT_EQ(good->PlayerProfileV3->launchCount, 4u);
    EXPECT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));
}

TEST_F(CloudHubTest, RevisionsLearntFromTheCanonicalDocument) {
    auto& h = Connected();
    auto profile = std::make_shared<PlayerProfileV3>();
    // Sent before any document was read, so this first payload carries 0 for both revisions.
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));
    // Leaves onlineEntryRevision out, so the load teaches the hub 7 for the currency and gives no
    // online entry revision.
    Store(UserId(), "json_profile_v3", R"({"adminCurrencyRevision":7,"launchCount":1})");
    ASSERT_TRUE(Await(h.Cloud().LoadPlayerDataBundleAsync()));
    h.Cloud().ObserveOnlineEntryRevision(UserId(), 3);
    // An older value must not win: after 3, the observed 2 is ignored, and the second payload
    // carries 3.
    h.Cloud().ObserveOnlineEntryRevision(UserId(), 2);
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(profile)));
    const auto payloads = SavePayloads();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0].at("adminCurrencyRevision"), 0);
    EXPECT_EQ(payloads[0].at("onlineEntryRevision"), 0);
    EXPECT_EQ(payloads[1].at("adminCurrencyRevision"), 7);
    EXPECT_EQ(payloads[1].at("onlineEntryRevision"), 3);

    // Replaced by each read; a bad member stops there and keeps what came before it.
    const std::string u = UserId();
    h.Cloud().ObserveAdminCurrencyRevision(u, "json_profile_v3", R"({"adminCurrencyRevision":9,"onlineEntryRevision":"x"})");
    // The currency revision is read first, so 9 is kept. The text "x" then ends the reading, and
    // the online entry revision stays at the earlier 3.
    EXPECT_EQ(h.Cloud().AdminCurrencyRevisionOf(u), 9);
    EXPECT_EQ(h.Cloud().OnlineEntryRevisionOf(u), 3);
    // Three calls that must change nothing: a text that is no JSON, a key other than the canonical
    // document's, and an empty user id.
    h.Cloud().ObserveAdminCurrencyRevision(u, "json_profile_v3", "not json");
    h.Cloud().ObserveAdminCurrencyRevision(u, "profile", R"({"adminCurrencyRevision":1})");
    h.Cloud().ObserveAdminCurrencyRevision("", "json_profile_v3", R"({"adminCurrencyRevision":1})");
    EXPECT_EQ(h.Cloud().AdminCurrencyRevisionOf(u), 9);
    h.Cloud().ObserveAdminCurrencyRevision(u, "json_profile_v3", R"({"onlineEntryRevision":1})");
    // A missing member counts as 0 and replaces the 9. The online entry revision falls from 3 to
    // 1, since a document read replaces the value, whereas ObserveOnlineEntryRevision only lets it
    // rise.
    EXPECT_EQ(h.Cloud().AdminCurrencyRevisionOf(u), 0);
    EXPECT_EQ(h.Cloud().OnlineEntryRevisionOf(u), 1);
}

TEST_F(CloudHubTest, ThePayloadLeavesNullMembersOut) {
    PlayerProfileV3 small;
    // These two are emptied so that the expected text can show them left out, not written as null.
    small.AuthKey.reset();
    small.AbGroup.reset();
    small.launchCount = 2;
    const std::string expected =
        R"({"profile":{"LastVisitTime":"0001-01-01T00:00:00","uuid":-1,"TutorialStepStarted":-1,"TutorialStepFinished":-1,)"
        R"("servicesData":[],"launchCount":2,"hasPurchasedOnce":false,"_stagesOpened":[],"ProfileVersion":2,"IntVariables":{},)"
        R"("StringVariables":{},"TimeVariable":{},"ChallengeEventDataSaveables":[],"ProfileSceneDatas":[],"ProfileEventDatas":[],)"
        R"("ProfileLuxeryDatas":[]},"adminCurrencyRevision":5,"onlineEntryRevision":6})";
    // Compared as raw text, so the order of the members matters here as well as their values.
    EXPECT_EQ(NakamaControllerCloud::ProfileCloudSavePayload(small, 5, 6), expected);
    // A text member that is none inside a map stays (only record members are left out).
    (*small.StringVariables)["k"] = std::nullopt;
    EXPECT_NE(NakamaControllerCloud::CloudProfileJson(small).find(R"("StringVariables":{"k":null})"), std::string::npos);

    auto& h = Connected();
    // The null entry added above is removed again, so the profile that is sent matches the first
    // expected text apart from the revisions.
    small.StringVariables->clear();
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(std::make_shared<PlayerProfileV3>(small))));
    const auto payloads = SavePayloads();
    ASSERT_EQ(payloads.size(), 1u);
    // This hub has read no document, so both revisions are 0. Both sides pass through parse and
    // dump, which leaves member order out of this comparison.
    EXPECT_EQ(payloads[0].dump(), Json::parse(NakamaControllerCloud::ProfileCloudSavePayload(small, 0, 0)).dump());
}

TEST_F(CloudHubTest, OnlyATrueSuccessCounts) {
    auto& h = Connected();
    // Only the JSON value true counts. An error_code of "OK" does not rescue a false success, the
    // text "true" is no boolean, and a missing member, an empty reply or broken JSON all mean
    // failure.
    const std::vector<std::pair<std::string, bool>> replies = {
        {R"({"success":true})", true},
        {R"({"success":false,"error_code":"OK","error":"fine"})", false},
        {R"({"error_code":"X"})", false},
        {R"({"success":"true"})", false},
        {"", false},
        {"not json", false},
    };
    for (const auto& [reply, ok] : replies) {
        SCOPED_TRACE(reply);
        // The reply is copied into the handler, as the server keeps the handler after this round
        // of the loop has ended.
        server.SetRpc("profile_cloud_save", [reply = reply](const GlimmarkServer::RpcContext&, const std::string&) { return reply; });
        EXPECT_EQ(Await(h.Cloud().ProfileCloudSaveRpcAsync(std::make_shared<PlayerProfileV3>())), ok);
    }
    // Comes from the second reply: its error_code and error are joined behind the fixed text.
    EXPECT_TRUE(Traced("profile_cloud_save failed: OK fine"));
    // An error thrown by the server must also end as a plain false, traced as an exception and not
    // as a failed reply.
    server.SetRpc("profile_cloud_save", [](const GlimmarkServer::RpcContext&, const std::string&) -> std::string {
        throw GlimmarkServer::ApiError(13, "boom");
    });
    EXPECT_FALSE(Await(h.Cloud().ProfileCloudSaveRpcAsync(std::make_shared<PlayerProfileV3>())));
    EXPECT_TRUE(Traced("profile_cloud_save exception: "));
}

TEST_F(CloudHubTest, TheWalletIsPublishedFirst) {
    Economy::Testing::FakeEconomyServer economy(server);
    auto& h = Connected();
    Profile::ProfileEnvironment env;
    env.deviceUid = [] { return std::string("device-5"); };
    Profile::ProfileModule module(env);
    *module.Create() = *Profile::Testing::MakeFilledProfile();
    auto wallet = module.GetLatestActiveProfile()->Wallet;
    wallet->SetValue(Economy::CurrencyName::Coin, 1200);

    // A refused publish keeps the profile from being sent.
    economy.failPublishes = 1;
    EXPECT_FALSE(Await(h.Cloud().SavePlayerCloudDocumentsAsync(&module)));
    EXPECT_EQ(economy.Calls("economy_publish_wallet").size(), 1u);
    EXPECT_TRUE(Traced("SavePlayerCloudDocuments: economy publish incomplete — cloud profile write skipped (needsCloudSync kept)."));
    // The wallet is still marked as unsynced, so the next save tries the publish again.
    EXPECT_TRUE(Economy::EconomyService::GetNeedsCloudSync());
    EXPECT_TRUE(SavePayloads().empty());

    EXPECT_TRUE(Await(h.Cloud().SavePlayerCloudDocumentsAsync(&module)));
    // Only one refusal was set, so this second publish passes and the profile follows it. The
    // single payload counted below belongs to this save alone.
    EXPECT_EQ(economy.Wallet(UserId()).first, 1200u);
    EXPECT_EQ(SavePayloads().size(), 1u);
    EXPECT_FALSE(Await(h.Cloud().SavePlayerCloudDocumentsAsync(nullptr)));

    // The plain profile save publishes nothing.
    wallet->SetValue(Economy::CurrencyName::Coin, 1300);
    EXPECT_TRUE(Await(h.Cloud().SavePlayerProfileAsync(module.GetLatestActiveProfile())));
    // The two calls are the refused publish and the good one. The change to 1300 added none.
    EXPECT_EQ(economy.Calls("economy_publish_wallet").size(), 2u);
    EXPECT_FALSE(Await(h.Cloud().SavePlayerProfileAsync(nullptr)));
}

TEST_F(CloudHubTest, ASessionUserThatIsNoUuidSavesNothing) {
    // The server knows the account, so the stored session is taken.
    server.Core().SeedAccount("device-of-not-a-uuid", "not-a-uuid");
    // The token is stored before the hub connects, so that the connect takes up this session and
    // makes no device login of its own.
    Platform::CredentialStore::Instance().Set(NakamaController::SessionTokenPref, server.Core().IssueToken("not-a-uuid"));
    auto& h = Connected();
    // Proves that the stored session was used. With a fresh login the rest would test an ordinary
    // user id.
    ASSERT_EQ(h.Session()->UserId(), "not-a-uuid");
    EXPECT_FALSE(Await(h.Cloud().SavePlayerProfileAsync(Profile::Testing::MakeFilledProfile())));
    EXPECT_TRUE(Traced("not a valid UUID"));
    EXPECT_TRUE(SavePayloads().empty());
}

TEST_F(CloudHubTest, StorageWritesRetryVersionConflicts) {
    auto& h = Connected();
    const std::string conflict = R"({"code":3,"message":"Storage write rejected - version check failed."})";
    // Counts write attempts, since storage writes are sent as PUT.
    auto puts = [&] { return server.Requests("http", "PUT").size(); };
    std::vector<PN::WriteStorageObject> writes{{"notes", "a", R"({"n":1})", "", 1, 1}};

    server.SetRoute("PUT", "/v2/storage", 400, conflict);
    auto task = h.Cloud().WriteStorageObjectsWithRetryAsync(writes, 3);
    Drain();
    EXPECT_EQ(puts(), 1u);
    // The first retry waits 75 ms: nothing happens at 74, and the second attempt goes out one
    // millisecond later. The next wait is twice as long, 150 ms, tested in the same way with 149
    // and 1.
    clock->Advance(74ms);
    Drain();
    EXPECT_EQ(puts(), 1u);
    clock->Advance(1ms);
    Drain();
    EXPECT_EQ(puts(), 2u);
    clock->Advance(149ms);
    Drain();
    EXPECT_EQ(puts(), 2u);
    // Cleared before the third and last attempt, so that one reaches the real storage and
    // succeeds.
    server.ClearRoutes();
    clock->Advance(1ms);
    Drain();
    EXPECT_EQ(puts(), 3u);
    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.Result());

    // The refresh carries the stored version into the next write.
    auto refreshed = Await(h.Cloud().RefreshStorageWriteVersionsAsync(writes));
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_FALSE(refreshed[0].version.empty());

    server.SetRoute("PUT", "/v2/storage", 400, conflict);
    // Both allowed attempts meet the conflict, so the result is false and no exception reaches the
    // caller.
    EXPECT_FALSE(Await(h.Cloud().WriteStorageObjectsWithRetryAsync(writes, 2)));
    server.SetRoute("PUT", "/v2/storage", 500, R"({"code":13,"message":"other"})");
    const auto before = puts();
    EXPECT_FALSE(Await(h.Cloud().WriteStorageObjectsWithRetryAsync(writes, 3)));
    // An error other than a version conflict is not retried: one more PUT, although three attempts
    // were allowed.
    EXPECT_EQ(puts(), before + 1);
    // An empty list counts as not written.
    EXPECT_FALSE(Await(h.Cloud().WriteStorageObjectsWithRetryAsync({}, 3)));

    const auto conflictError = std::make_exception_ptr(PN::ApiError::FromReply(400, conflict));
    EXPECT_TRUE(NakamaControllerCloud::IsStorageVersionConflict(conflictError));
    EXPECT_FALSE(NakamaControllerCloud::IsStorageVersionConflict(std::make_exception_ptr(std::runtime_error("permission denied"))));
    // No exception at all is no conflict, so the check has to take a null pointer without
    // rethrowing it.
    EXPECT_FALSE(NakamaControllerCloud::IsStorageVersionConflict(nullptr));
}

}  // namespace
