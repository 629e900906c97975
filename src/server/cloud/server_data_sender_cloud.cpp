// The data sender as the profile's cloud bridge: the login pull after the local load and the
// cloud push after a save. Coroutines here never touch the component after a suspension (it may
// be gone by then); the profile module they were handed is a context module that outlives them.
#include "server/cloud/server_data_sender.h"
#include "server/gates/server_startup_services.h"

#include "core/logging/game_log.h"
#include "economy/cloud/cloud_wallet_reconcile.h"
#include "economy/economy_service.h"
#include "platform/scene/scene_object.h"
#include "profile/nakama_player_storage_merge.h"
#include "profile/player_data_login_log.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_debug_log.h"

namespace Quillmoor::Server {

using Economy::EconomyService;
using Nakama::NakamaController;
using Platform::Task;
using Profile::PlayerDataLoginLog;
using Profile::PlayerProfileV3;

namespace {

// One flag for the whole process, false at start. It is kept outside any component instance, so it
// can be set or cleared while no data sender exists.
bool& PendingPushSlot() {
    static bool pending = false;
    return pending;
}

NakamaController* FindHub() {
    if (auto* hub = NakamaController::Instance()) return hub;
    return nullptr;
}

// Works on a null pointer and on thrown values that are not std::exception as well: both give
// "unknown error", so the log lines built from it have a text for every failure.
std::string MessageOf(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown error";
}

// The profile's repair, then its validity; none when there is nothing worth sending.
// A copy of the amounts and fields an upload carries (null when it cannot be made).
std::shared_ptr<PlayerProfileV3> CopyOf(const PlayerProfileV3& profile) {
    // The round trip through JSON yields an object that shares nothing with the live profile, so
    // later changes in the game do not reach the copy. Only what the serializer writes survives
    // it.
    try {
        return std::shared_ptr<PlayerProfileV3>(Profile::ProfileSerializer::FromJson(Profile::ProfileSerializer::ToJson(profile)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Hands out the module's active profile once it has been repaired and found valid. Null stands for
// no module, no active profile or an invalid one, and PushFrame then stops before it looks at the
// coordinator or the hub.
std::shared_ptr<PlayerProfileV3> PushableProfile(Profile::ProfileModule* module) {
    auto profile = module ? module->GetLatestActiveProfile() : nullptr;
    if (!profile) return nullptr;
    // Repair comes before the validity test, so a profile that only lacks members the repair can
    // fill is not turned away.
    profile->CheckForNull();
    if (!profile->IsValid()) {
        Nakama::NakamaDebugLog::Warn("Cloud push skipped: the profile is not valid.");
        return nullptr;
    }
    return profile;
}

// Turns an awaited result into a callback. A task that throws is reported as false, so `done`
// cannot tell a failure from an exception. An empty `done` is allowed: the task is then awaited
// just for its completion.
Task<void> RelayBool(Task<bool> task, std::function<void(bool)> done) {
    bool ok = false;
    try {
        ok = co_await task;
    } catch (...) {
        ok = false;
    }
    // Called outside the try block on purpose of control flow: an exception from `done` itself is
    // not caught here and cannot lead to a second call with false.
    if (done) done(ok);
}

// Adapts the pointer-based reconcile to the reference signature handed to DecideLoginMerge, so the
// merge decision triggers the wallet reconcile without naming the economy code.
bool ReconcileForLogin(PlayerProfileV3& local, PlayerProfileV3& cloud, PlayerProfileV3& target) {
    return Economy::CloudWalletReconcile::ReconcileFromCloud(&local, &cloud, &target);
}

// The login pull's body after the component handed over what it needs.
Task<void> LoginPullFrame(Profile::ProfileModule* module, std::shared_ptr<PlayerProfileV3> hint,
                          ServerDataSender::ProfileCallback callback) {
    PlayerDataLoginLog::NetworkSnapshot("ServerDataSender.SyncProfileFromNakama");
    bool called = false;
    // The flag is set before the callback runs. If the callback throws, the catch block below sees
    // `called` as true and only logs, rather than running it a second time. Both captures are
    // references into this coroutine's own frame, so the lambda must not be stored beyond it.
    auto finish = [&called, &callback](std::shared_ptr<PlayerProfileV3> adopt) {
        if (called) return;
        called = true;
        if (callback) callback(std::move(adopt));
    };
    // With the gate closed the callback gets null before any suspension, so it may run before the
    // code that started the pull has continued.
    if (!NakamaController::ShouldAttemptNakamaCloud()) {
        PlayerDataLoginLog::Step("ServerDataSender.SyncProfileFromNakama", "cloud gate closed — local profile kept.");
        finish(nullptr);
        co_return;
    }
    try {
        auto* hub = FindHub();
        if (!hub) {
            PlayerDataLoginLog::Warn("ServerDataSender.SyncProfileFromNakama", "no game-server hub — local profile kept.");
            finish(nullptr);
            co_return;
        }
        auto connect = hub->ConnectLocalAsync();
        const bool connected = co_await connect;
        if (!connected) {
            PlayerDataLoginLog::Warn("ServerDataSender.SyncProfileFromNakama", "connect failed — local profile kept.");
            finish(nullptr);
            co_return;
        }
        // The handed-over profile wins. Without one the module is asked here, after the connect,
        // so a profile that became active in the meantime is still found.
        std::shared_ptr<PlayerProfileV3> local = hint ? hint : (module ? module->GetLatestActiveProfile() : nullptr);
        // Drops a request left by an earlier pull; from here on the flag reflects this pull's
        // decision alone.
        ServerDataSender::SetPendingLoginCloudPush(false);
        const bool preferLocal = Profile::ChatTestProfileIsolation::PreferLocalProfileOverCloud();
        // Looked up again because the coroutine was suspended during the connect and the pointer
        // taken before it may no longer be valid.
        hub = FindHub();
        if (!hub) {
            finish(nullptr);
            co_return;
        }
        auto load = hub->Cloud().LoadPlayerDataBundleAsync();
        auto bundle = co_await load;
        // A cloud profile with missing members is repaired before it is compared or adopted.
        if (bundle && bundle->PlayerProfileV3) bundle->PlayerProfileV3->CheckForNull();
        const auto decision = Profile::DecideLoginMerge(local, bundle, preferLocal, ReconcileForLogin);
        // The save comes before `finish`, so the merged result has been handed to the module's
        // save by the time the callback sees the decision.
        if (decision.saveLocally && module) module->Save(Profile::SaveReason::CloudMerged);
        if (decision.pushLater) {
            // Set before `finish`, so a callback that asks PendingLoginCloudPush() already gets
            // the answer for this login. The economy's mark is set along with it, so the need for
            // a sync is also recorded outside this flag.
            ServerDataSender::SetPendingLoginCloudPush(true);
            EconomyService::MarkNeedsCloudSync();
        }
        PlayerDataLoginLog::Step("ServerDataSender.SyncProfileFromNakama",
                                 decision.adopt ? "cloud profile adopted." : "local profile kept.");
        finish(decision.adopt);
    } catch (...) {
        const auto error = std::current_exception();
        PlayerDataLoginLog::Warn("ServerDataSender.SyncProfileFromNakama", "cloud step failed: " + MessageOf(error));
        // Two cases share this handler. If the callback has not run, the cloud step failed: the
        // pending push is withdrawn and the local profile is kept by passing null. If it has run,
        // the error came from the callback, and the pending flag stays as the merge set it.
        if (!called) {
            ServerDataSender::SetPendingLoginCloudPush(false);
            try {
                finish(nullptr);
            } catch (...) {
                Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::PlayerData, "ServerDataSender",
                                               "login pull callback failed: " + MessageOf(std::current_exception()));
            }
        } else {
            Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::PlayerData, "ServerDataSender",
                                           "login pull callback failed: " + MessageOf(error));
        }
    }
}

// The one push path behind both PushCloudIfOnline overloads and the coordinator's push. It uploads
// the profile, then submits the score, and returns true only when both succeeded. False covers
// skipped pushes as well as failed ones.
Task<bool> PushFrame(Profile::ProfileModule* module, bool allowDuringCoordinatorSync) {
    try {
        auto pushable = PushableProfile(module);
        if (!pushable) co_return false;
        auto* coordinator = Nakama::CloudSyncCoordinator::Instance();
        // The coordinator's own push passes true here; otherwise it would be refused because of
        // the very run it belongs to.
        if (!allowDuringCoordinatorSync && coordinator && coordinator->IsSyncing()) {
            Nakama::NakamaDebugLog::Info("Cloud push skipped: a cloud sync run is under way and pushes itself.");
            co_return false;
        }
        if (!NakamaController::ShouldAttemptNakamaCloud()) co_return false;
        auto* hub = FindHub();
        if (!hub) co_return false;
        // What goes up becomes the reconcile's baselines once it is there: without them the next
        // reconcile would take the cloud's amounts over the gains made since. The copy, not the
        // live profile: gains made while the push was under way are not on the server.
        const std::shared_ptr<PlayerProfileV3> uploaded = CopyOf(*pushable);
        auto save = hub->Cloud().SavePlayerCloudDocumentsAsync(module);
        const bool saved = co_await save;
        if (!saved) {
            EconomyService::MarkNeedsCloudSync();
            co_return false;
        }
        auto leaderboard = ServerDataSender::SyncLeaderboardAfterProfileUploadAsync();
        const bool submitted = co_await leaderboard;
        if (!submitted) {
            // The profile is up, its score is not: the next sync sends both again.
            EconomyService::MarkNeedsCloudSync();
            co_return false;
        }
        // The coordinator clears the mark itself, after its balance check.
        if (!allowDuringCoordinatorSync) EconomyService::ClearNeedsCloudSync();
        // Reached only after upload and score both succeeded. When the copy could not be made, the
        // old baselines stay in place.
        if (uploaded) Economy::CloudWalletReconcile::AdvanceBaselinesToProfile(uploaded.get());
        co_return true;
    } catch (...) {
        Nakama::NakamaDebugLog::Warn("Cloud push failed: " + MessageOf(std::current_exception()));
    }
    // Only the exception path arrives here, since the branches inside the try block return by
    // themselves.
    EconomyService::MarkNeedsCloudSync();
    co_return false;
}

Task<bool> LeaderboardFrame() {
    // A closed gate counts as success: there is nothing to submit, and false would make PushFrame
    // treat the finished upload as incomplete.
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return true;
    // A local of the coroutine, so the service stays alive in its frame until the awaited
    // submission ends.
    const NakamaLeaderboardService service;
    auto submit = service.SubmitScoreAfterProfileUploadAsync();
    co_return co_await submit;
}

// Forwards to the live data sender; without one it answers "no cloud".
class ForwardingBridge final : public Profile::IProfileCloudBridge {
public:
    // The sender is looked up on every call and not kept, so the bridge may be created before the
    // component and may outlive it. Calls that carry a `done` callback go to the fallback when
    // there is no sender; plain notifications such as this one are dropped.
    void AttachProfileModule(Profile::ProfileModule* module) override {
        if (auto* s = ServerDataSender::Instance()) s->AttachProfileModule(module);
    }
    void SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule& module, ProfilePtr local,
                                             std::function<void(ProfilePtr)> done) override {
        if (auto* s = ServerDataSender::Instance()) return s->SyncProfileFromNakamaAfterLocalLoad(module, std::move(local), std::move(done));
        fallback_.SyncProfileFromNakamaAfterLocalLoad(module, std::move(local), std::move(done));
    }
    void SaveProfile(Profile::ProfileModule& module) override {
        if (auto* s = ServerDataSender::Instance()) s->SaveProfile(&module);
    }
    bool ShouldAttemptNakamaCloud() override {
        auto* s = ServerDataSender::Instance();
        return s ? s->ShouldAttemptNakamaCloud() : fallback_.ShouldAttemptNakamaCloud();
    }
    void SyncWalletFromServerAsync(std::optional<std::uint32_t> baseline, std::function<void(bool)> done) override {
        if (auto* s = ServerDataSender::Instance()) return s->SyncWalletFromServerAsync(baseline, std::move(done));
        fallback_.SyncWalletFromServerAsync(baseline, std::move(done));
    }
    // Without a sender the answer is false even if the static flag is set. The flag itself is left
    // as it is and counts again once a sender exists.
    bool PendingLoginCloudPush() override { return ServerDataSender::Instance() && ServerDataSender::IsLoginCloudPushPending(); }
    void ClearPendingLoginCloudPush() override { ServerDataSender::SetPendingLoginCloudPush(false); }
    void PushCloudForCoordinatorAsync(Profile::ProfileModule& module, std::function<void(bool)> done) override {
        if (auto* s = ServerDataSender::Instance()) return s->PushCloudForCoordinatorAsync(module, std::move(done));
        fallback_.PushCloudForCoordinatorAsync(module, std::move(done));
    }
    void OnDeferredCloudPushDone(PlayerProfileV3& profile) override {
        if (auto* s = ServerDataSender::Instance()) s->OnDeferredCloudPushDone(profile);
    }
    // Goes straight to the economy, so the mark is recorded even while no data sender exists.
    void MarkNeedsCloudSync() override { EconomyService::MarkNeedsCloudSync(); }
    Profile::WalletSaveContext WalletContext() override {
        Profile::WalletSaveContext context;
        context.cloudAllowed = NakamaController::ShouldAttemptNakamaCloud();
        // `hasConnectivity` says that the connectivity service exists, not that the device is
        // online. Without the service the three connectivity fields keep their defaults, and
        // readers should look at `hasConnectivity` before trusting the other two.
        if (auto* service = Networking::ConnectivityService::Instance()) {
            context.hasConnectivity = true;
            context.online = service->IsOnline();
            context.reconnecting = service->State() == Networking::ConnectivityState::Reconnecting;
        }
        return context;
    }
    void StampBeforeSave(PlayerProfileV3& profile) override {
        if (auto* s = ServerDataSender::Instance()) s->StampBeforeSave(profile);
    }
    // Addresses the coordinator directly, so a sync can be requested without a live data sender.
    void RequestSync(const std::string& reason) override {
        Nakama::CloudSyncCoordinator::EnsureExists().RequestSync(reason);
    }

private:
    Profile::NoCloudProfileBridge fallback_;
};

}  // namespace

void ServerDataSender::Awake() { Platform::DontDestroyOnLoad(sceneObject()); }

bool ServerDataSender::IsLoginCloudPushPending() { return PendingPushSlot(); }
void ServerDataSender::SetPendingLoginCloudPush(bool pending) { PendingPushSlot() = pending; }

void ServerDataSender::SaveProfile(Profile::ProfileModule* module) {
    if (!module) return;
    // Remembered even when the module has no active profile and the call ends just below.
    ProfileModule = module;
    auto profile = module->GetLatestActiveProfile();
    if (!profile) return;
    profile->CheckForNull();
    if (!profile->IsValid()) {
        Nakama::NakamaDebugLog::Warn("SaveProfile: the profile is not valid — nothing pushed.");
        return;
    }
    // The one-argument overload does not ask for coordinator rights, so this push is skipped while
    // a coordinator run is under way.
    PushCloudIfOnline(module);
}

Task<void> ServerDataSender::PushCloudIfOnline(Profile::ProfileModule* module) {
    auto push = PushFrame(module, false);
    // No callback is needed: PushFrame has already set or cleared the economy's mark by the time
    // its result is dropped here.
    return RelayBool(push, nullptr);
}

Task<bool> ServerDataSender::PushCloudIfOnline(Profile::ProfileModule* module, bool allowDuringCoordinatorSync) {
    return PushFrame(module, allowDuringCoordinatorSync);
}

// Passing true has two effects in PushFrame: a running sync does not block the push, and a success
// leaves the needs-cloud-sync mark for the coordinator to clear.
Task<bool> ServerDataSender::PushCloudForCoordinatorAsync(Profile::ProfileModule* module) { return PushFrame(module, true); }

Task<bool> ServerDataSender::SyncLeaderboardAfterProfileUploadAsync() { return LeaderboardFrame(); }

void ServerDataSender::SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule* module, std::shared_ptr<PlayerProfileV3> local,
                                                           ProfileCallback callback) {
    ProfileModule = module;
    // The coroutine receives the module, profile and callback as its own parameters and no pointer
    // to this component, so destroying the component during the pull does not affect it.
    LoginPullFrame(module, std::move(local), std::move(callback));
}

void ServerDataSender::LoadProfile(Profile::ProfileModule* module, ProfileCallback callback) {
    ProfileModule = module;
    // The profile is picked now, before the connect. If there is none yet, the null makes
    // LoginPullFrame ask the module again once connected.
    LoginPullFrame(module, module ? module->GetLatestActiveProfile() : nullptr, std::move(callback));
}

void ServerDataSender::SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule& module, ProfilePtr local,
                                                           std::function<void(ProfilePtr)> done) {
    SyncProfileFromNakamaAfterLocalLoad(&module, std::move(local), std::move(done));
}

void ServerDataSender::StampBeforeSave(Profile::PlayerProfileV3& profile) {
    // An empty optional leaves the profile untouched. The member starts as a single space, so
    // until deferredDeeplink supplies a link "InstallSource" is written as " ". An existing value
    // is overwritten on each save.
    if (!_installRef) return;
    if (!profile.StringVariables) profile.StringVariables.emplace();
    (*profile.StringVariables)["InstallSource"] = *_installRef;
}

bool ServerDataSender::ShouldAttemptNakamaCloud() { return NakamaController::ShouldAttemptNakamaCloud(); }

void ServerDataSender::SyncWalletFromServerAsync(std::optional<std::uint32_t> coinBaseline, std::function<void(bool)> done) {
    // The first sync after the load: local gains merge into the server's balance.
    auto sync = EconomyService::SyncWalletFromServerAsync(coinBaseline, {}, false);
    // An exception during the wallet sync reaches `done` as false, the same as a sync that reports
    // failure.
    RelayBool(sync, std::move(done));
}

bool ServerDataSender::PendingLoginCloudPush() { return IsLoginCloudPushPending(); }

void ServerDataSender::PushCloudForCoordinatorAsync(Profile::ProfileModule& module, std::function<void(bool)> done) {
    auto push = PushCloudForCoordinatorAsync(&module);
    RelayBool(push, std::move(done));
}

void ServerDataSender::OnDeferredCloudPushDone(PlayerProfileV3& profile) {
    Economy::CloudWalletReconcile::AdvanceBaselinesToProfile(&profile);
    // A push made with `allowDuringCoordinatorSync` does not clear the mark itself, so for a
    // deferred push it is cleared here.
    EconomyService::ClearNeedsCloudSync();
}

void ServerDataSender::MarkNeedsCloudSync() { EconomyService::MarkNeedsCloudSync(); }

// An empty string means either no data sender or no id set; callers cannot tell the two apart.
std::string ServerStartupServices::AdvertisingId() const {
    auto* sender = ServerDataSender::Instance();
    return sender && sender->adid ? *sender->adid : std::string();
}

// Each call makes a new bridge, but they all reach the same sender and the same pending flag, so
// holding several does no harm.
std::shared_ptr<Profile::IProfileCloudBridge> ServerDataSender::SharedBridge() { return std::make_shared<ForwardingBridge>(); }

}  // namespace Quillmoor::Server
