/*
 * Builds one game per test inside the test process and gives the tests short helpers to drive it.
 * Setup joins the profile module to the data sender through the shared cloud bridge and gives the
 * economy service the module's wallet, so a save, a login pull and a wallet sync all act on the
 * same profile. A test calls Connected for a session, puts documents into server storage or makes
 * a local profile, starts some work and lets virtual time pass through Until, Await or RunEnds
 * before it looks at the results. The storage helpers need the session's user id, so they work
 * only after a login.
 */
#pragma once
// The cloud copy's rig: the real hub, connectivity service, data sender and profile module on the
// in-memory game server with the game's own server modules, its economy functions replaced by the
// scriptable C++ ones (FakeEconomyServer), on the virtual clock.
#include <functional>

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "economy/economy_service.h"
#include "server/hub_fixture.h"
#include "profile/filled_profile.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/server_data_sender.h"
#include "support/economy/fake_economy_server.h"
#include "support/temp_dir.h"

namespace CloudSyncTest {

using namespace HubTest;
using Economy::EconomyService;
using Profile::PlayerProfileV3;
using Server::ServerDataSender;

class CloudSyncFixture : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        CloudSyncCoordinator::DestroyInstance();
        // The flag is static, so a login push left pending by an earlier test would otherwise
        // carry over into this one.
        ServerDataSender::SetPendingLoginCloudPush(false);
        sender = std::make_unique<ServerDataSender>();
        Profile::ProfileEnvironment env;
        env.dataDir = folder.Path();
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("device-1"); };
        env.cloudBridge = ServerDataSender::SharedBridge();
        module = std::make_unique<Profile::ProfileModule>(env);
        EconomyService::SetProfileWalletSource([this]() -> std::shared_ptr<Economy::Wallet> {
            auto p = module ? module->GetLatestActiveProfile() : nullptr;
            return p ? p->Wallet : nullptr;
        });
    }
    void TearDown() override {
        // The coordinator goes first and the drain follows while the sender, hub and module still
        // exist, so callbacks still queued find them. The module goes last, after the economy
        // service whose wallet source reads it.
        CloudSyncCoordinator::DestroyInstance();
        Drain();
        sender.reset();
        HubFixture::TearDown();
        EconomyService::ResetForTests();
        module.reset();
    }

    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        EXPECT_TRUE(c.Result());
        return h;
    }
    std::string UserId() const { return hub->Session()->UserId(); }
    CloudSyncCoordinator& Coordinator() { return CloudSyncCoordinator::EnsureExists(); }

    template <class T>
    T Await(const Platform::Task<T>& task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // Advances the virtual clock until `done` holds (or 20 virtual seconds pass).
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) Advance(50ms, 50ms);
        return done();
    }
    bool RunEnds() {
        Drain();
        // A destroyed coordinator counts as ended, and so does one that never started a run, so a
        // test that needs a run to have happened checks that separately.
        return Until([] { return !CloudSyncCoordinator::Instance() || !CloudSyncCoordinator::Instance()->IsSyncing(); });
    }

    // The module's own profile, won up to `level`, with `gems`.
    std::shared_ptr<PlayerProfileV3> Local(int level, std::uint32_t gems = 10) {
        auto p = module->Create();
        p->CheckForNull();
        p->State->LastMatch3LevelWon = level;
        p->Wallet->SetValue(Economy::CurrencyName::Gem, gems);
        return p;
    }
    // A canonical cloud document of another copy, won up to `level`.
    std::shared_ptr<PlayerProfileV3> PutCloud(int level, std::uint32_t gems = 10) {
        // The other fields keep the filled profile's values, such as its 4500 coins, so a document
        // put here differs from Local in more than level and gems.
        auto p = Profile::Testing::MakeFilledProfile();
        p->State->LastMatch3LevelWon = level;
        p->Wallet->SetValue(Economy::CurrencyName::Gem, gems);
        PutDocument(NakamaControllerCloud::CloudProfileJson(*p));
        return p;
    }
    void PutDocument(const std::string& text, const std::string& key = "json_profile_v3") {
        GlimmarkServer::StorageWrite w;
        w.collection = "PlayerData";
        w.key = key;
        w.userId = UserId();
        // The text has to be valid JSON, but its shape is not checked here, which lets tests store
        // a document the client cannot read as a profile.
        w.value = GlimmarkServer::Json::parse(text);
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    // The canonical document as the server holds it, read back as a profile.
    std::shared_ptr<PlayerProfileV3> Stored() {
        // Goes straight to the server's data, so it adds nothing to the recorded requests and
        // works while requests are held or routed to an error.
        auto objects = server.Core().Data().ReadObjects(std::nullopt, {{"PlayerData", "json_profile_v3", UserId(), ""}});
        if (objects.empty()) return nullptr;
        return Profile::NakamaPlayerStorageMerge::ParseProfile(objects.front().value);
    }
    // Counts the requests that arrived, including those the server refused.
    std::size_t Calls(const std::string& rpc) const {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/rpc/" + rpc;
        return n;
    }
    ConnectivityState State() const { return ConnectivityService::Instance()->State(); }

    TestSupport::TempDir folder{"cloud-sync"};
    Economy::Testing::FakeEconomyServer economy{server};
    std::unique_ptr<ServerDataSender> sender;
    std::unique_ptr<Profile::ProfileModule> module;
};

}  // namespace CloudSyncTest
