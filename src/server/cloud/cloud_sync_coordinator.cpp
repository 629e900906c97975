/*
 * Brings the local wallet and profile in line with the server, one run at a time. Connectivity
 * changes, app focus and direct calls all go through RequestSync, which starts RunFrame or, during
 * a run, notes that another is due. RunFrame wraps StepsFrame, turns its exceptions into
 * connectivity reports and starts the noted rerun. The "needs cloud sync" mark in EconomyService
 * links the runs: it is set when work is left over and cleared only after wallet and profile have
 * both gone through. Runs hold a shared Life record, not the object, so they can outlast the
 * coordinator.
 */
#include "server/cloud/cloud_sync_coordinator.h"

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "economy/cloud/cloud_wallet_reconcile.h"
#include "economy/currency_name.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/hub/nakama_controller.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::Nakama {

using AppLifeCycle::App;
using Economy::CloudWalletReconcile;
using Economy::CurrencyName;
using Economy::EconomyService;
using HomeDesign::Controllers::GameMode;
using Networking::ConnectivityService;
using Networking::ConnectivityState;
using Platform::CancellationToken;
using Platform::Task;
using Profile::PlayerProfileV3;

namespace {

// The current instance, whoever made it; Owned below holds just the one that EnsureExists created.
CloudSyncCoordinator*& InstanceSlot() {
    static CloudSyncCoordinator* s = nullptr;
    return s;
}
std::unique_ptr<CloudSyncCoordinator>& Owned() {
    static std::unique_ptr<CloudSyncCoordinator> s;
    return s;
}

void Trace(const std::string& line) { Tolme::Logging::GameLog::Debug(Tolme::Logging::LogCategory::Nakama, "CloudSyncCoordinator", line); }

ConnectivityService& Connectivity() { return ConnectivityService::EnsureExists(); }

// Empty when there is no wallet to read, which callers must keep apart from a balance of 0.
std::optional<std::uint32_t> ModuleCoins() {
    auto wallet = CloudSyncCoordinator::ResolveWallet();
    if (!wallet) return std::nullopt;
    return wallet->GetAmount(CurrencyName::Coin);
}

// The session is usable as it is: connected, with a client and a session not yet expired.
bool HasLiveSession(const NakamaController& hub) {
    return hub.IsConnected() && hub.Client() && hub.Session() && !hub.Session()->IsExpired(hub.NowUtc());
}

// The latest request of the hub got an HTTP answer: the server is up and refused what was asked.
bool ServerAnswered() {
    auto* hub = NakamaController::Instance();
    return hub && hub->IsConnected() && hub->Client() && hub->Client()->LastContact() == PN::ServerContact::Answered;
}

// A refusal by a server that answers leaves the connection as it is; only a server that cannot
// be reached (or no network) moves the state down.
void ReportSyncFailed(std::string_view step, bool reachable) {
    // Set for both outcomes below, so the unfinished work is taken up by a later sync.
    EconomyService::MarkNeedsCloudSync();
    if (reachable && ServerAnswered()) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Nakama, "CloudSyncCoordinator",
                                         "cloud sync: " + std::string(step) + " refused by the server; retried on the next sync.");
        Connectivity().NotifySyncRefused();
        return;
    }
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Nakama, "CloudSyncCoordinator",
                                     "cloud sync: " + std::string(step) + " failed: the server did not answer.");
    Connectivity().NotifySyncFailed(reachable);
}

}  // namespace

CloudSyncCoordinator::CloudSyncCoordinator() : life_(std::make_shared<Life>(Life{this})) {
    // A second instance turns itself off: it subscribes to nothing, RequestSync ignores it, and
    // its destructor leaves the first one's slot alone.
    if (InstanceSlot() && InstanceSlot() != this) {
        destroyed_ = true;
        life_->self = nullptr;
        return;
    }
    InstanceSlot() = this;
    auto& connectivity = Connectivity();
    // Read before subscribing, so the first change is compared with the real previous state.
    _lastConnectivity = connectivity.State();
    hooks_.Add(connectivity.StateChanged().Subscribe([this](ConnectivityState state) { OnConnectivityChanged(state); }));
    hooks_.Add(App::Focus().Subscribe([this] { OnFocusGained(); }));
}

CloudSyncCoordinator::~CloudSyncCoordinator() {
    hooks_.DisconnectAll();
    if (destroyed_) return;
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
    // Cleared before the cancel below, so a run that resumes because of it already finds the
    // coordinator gone.
    life_->self = nullptr;
    // A run under way ends through its failure path at its next step.
    if (_cts) _cts->Cancel();
    _cts.reset();
}

CloudSyncCoordinator* CloudSyncCoordinator::Instance() { return InstanceSlot(); }

CloudSyncCoordinator& CloudSyncCoordinator::EnsureExists() {
    if (auto* s = InstanceSlot()) return *s;
    Owned() = std::make_unique<CloudSyncCoordinator>();
    return *Owned();
}

// An owned instance clears the slot in its own destructor. One made elsewhere is only unregistered
// here and stays its owner's to delete.
void CloudSyncCoordinator::DestroyInstance() {
    if (Owned()) {
        Owned().reset();
    } else {
        InstanceSlot() = nullptr;
    }
}

// The hook, when set, replaces the platform's answer.
bool CloudSyncCoordinator::Reachable() const {
    return isNetworkReachable ? isNetworkReachable() : ConnectivityService::IsNetworkReachable();
}

// ---------------------------------------------------------------- triggers

void CloudSyncCoordinator::OnConnectivityChanged(ConnectivityState state) {
    const ConnectivityState last = _lastConnectivity;
    // Stored before the sync is requested, so a state change raised during that request is
    // compared with the right predecessor.
    _lastConnectivity = state;
    if (state == ConnectivityState::Reconnecting && last == ConnectivityState::Offline) RequestSync("Connectivity.OfflineToReconnecting");
}

void CloudSyncCoordinator::OnFocusGained() {
    // A run played offline does not sync on focus, even if the mark is set.
    if (App::CurrentLaunchMode() == GameMode::Offline) return;
    auto* connectivity = ConnectivityService::Instance();
    if (EconomyService::GetNeedsCloudSync() || (connectivity && connectivity->State() == ConnectivityState::Reconnecting))
        RequestSync("App.Focus");
}

void CloudSyncCoordinator::RequestSync(const std::string& reason) {
    if (destroyed_) return;
    if (_syncInFlight) {
        // A flag, not a count: five requests during one run lead to a single rerun.
        _pendingResidualSync = true;
        return;
    }
    Connectivity();
    if (App::CurrentLaunchMode() == GameMode::Offline || !NakamaController::ShouldAttemptNakamaCloud()) {
        Trace("sync request dropped (" + reason + "): offline launch mode or cloud gate closed.");
        return;
    }
    RunFrame(life_, reason);
}

// ---------------------------------------------------------------- one run

Task<void> CloudSyncCoordinator::RunFrame(std::shared_ptr<Life> life, std::string reason) {
    auto* self = life->self;
    if (!self || self->_syncInFlight) co_return;
    // Set before the first suspension, so a request that arrives while the run waits is noted
    // instead of starting a second run.
    self->_syncInFlight = true;
    if (self->_cts) self->_cts->Cancel();
    // Each run gets its own source, so cancelling an earlier one cannot touch this one's token.
    self->_cts = std::make_unique<Platform::CancellationTokenSource>();
    const CancellationToken token = self->_cts->Token();
    Trace("sync run started (" + reason + ").");
    self->runStarted_.Raise(reason);
    std::optional<std::string> failure;
    bool cancelled = false;
    try {
        auto steps = StepsFrame(life, token);
        co_await steps;
    } catch (const Platform::TaskCanceled&) {
        cancelled = true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    // Asks the coordinator while it exists, so its hook counts, and the platform once it is gone.
    auto reachable = [&life] { return life->self ? life->self->Reachable() : ConnectivityService::IsNetworkReachable(); };
    if (cancelled) {
        Trace("sync run cancelled.");
        // A cancelled run may have stopped halfway, so the mark makes a later run do the full
        // work.
        EconomyService::MarkNeedsCloudSync();
        Connectivity().NotifySyncFailed(reachable());
    } else if (failure) {
        ReportSyncFailed("the run (" + *failure + ")", reachable());
    }
    // Read again, because the coordinator may have been destroyed while the steps were waiting;
    // the earlier pointer must not be used here.
    self = life->self;
    if (!self) co_return;
    // Must come before the rerun, which would otherwise see a run in flight and merely set the
    // flag again. RequestSync repeats its checks, so the rerun is dropped if the launch mode or
    // cloud gate has closed meanwhile.
    self->_syncInFlight = false;
    if (self->_pendingResidualSync) {
        self->_pendingResidualSync = false;
        self->RequestSync(ResidualReason);
    }
}

// The body of one run. After nearly every wait it checks the token, so a cancelled run throws out
// to RunFrame before it acts on the result. Early exits report their own outcome first, so
// RunFrame adds a report only for exceptions.
Task<void> CloudSyncCoordinator::StepsFrame(std::shared_ptr<Life> life, CancellationToken token) {
    auto reachable = [&life] { return life->self ? life->self->Reachable() : ConnectivityService::IsNetworkReachable(); };
    auto failSync = [&reachable](std::string_view step) { ReportSyncFailed(step, reachable()); };
    auto lost = [] {
        EconomyService::MarkNeedsCloudSync();
        Connectivity().NotifyNetworkLost();
    };
    Connectivity().BeginReconnectingIfNeeded();

    auto* hub = NakamaController::Instance();
    if (!hub) {
        Connectivity().NotifySyncFailed(reachable());
        co_return;
    }
    if (!reachable()) {
        Connectivity().NotifyNetworkLost();
        co_return;
    }
    // A live session is reused; otherwise the run connects first and ends if that fails.
    if (!HasLiveSession(*hub)) {
        auto connect = hub->ConnectLocalAsync();
        const bool connected = co_await connect;
        token.ThrowIfCancellationRequested();
        // Fetched again after the wait, since the instance may have changed or gone in the
        // meantime.
        hub = NakamaController::Instance();
        if (!connected || !hub || !hub->Session()) {
            Connectivity().NotifyConnectFailed();
            co_return;
        }
    }
    const std::string userId = hub->Session()->UserId();

    // Another account on this device: the server's coins replace the local ones, and the rerun
    // does the rest under the new scope.
    const std::string scoped = EconomyService::CurrentScopeUserId();
    // With scope "A" and a session for "B", the scope moves to "B", B's coins are read without
    // offering any local amount, and the run ends with the mark and the rerun flag set. The mark
    // sends that rerun through the full path below. An empty scope is not a change and goes
    // straight on.
    if (!scoped.empty() && scoped != userId) {
        Trace("server user changed; coins follow the new account.");
        EconomyService::ResetScopeForNewUser(userId);
        Connectivity().NotifySyncStarted();
        auto sync = EconomyService::SyncWalletFromServerAsync(std::nullopt, token, true);
        const bool synced = co_await sync;
        token.ThrowIfCancellationRequested();
        EconomyService::MarkNeedsCloudSync();
        if (!synced) {
            failSync("the wallet read");
            co_return;
        }
        if (life->self) life->self->_pendingResidualSync = true;
        co_return;
    }

    EconomyService::EnsureUserScope(userId);
    Profile::ProfileModule* module0 = ResolveProfileModule();
    // Taken before the wallet sync, so the reconcile step can work from the profile as it stood
    // before this run changed any coins.
    std::shared_ptr<PlayerProfileV3> snapshot = module0 ? module0->GetLatestActiveProfile() : nullptr;

    // The full path, in this order: wallet sync, profile reconcile, wallet publish, profile push.
    // Any refused step except the reconcile leaves the mark set, and the next run starts again
    // from the first step.
    if (EconomyService::GetNeedsCloudSync()) {
        Connectivity().NotifySyncStarted();
        if (!reachable()) {
            // The mark is already set on this path, so reporting the lost network is enough.
            Connectivity().NotifyNetworkLost();
            co_return;
        }
        auto sync = EconomyService::SyncWalletFromServerAsync(ModuleCoins(), token, false);
        const bool synced = co_await sync;
        token.ThrowIfCancellationRequested();
        if (!synced) {
            failSync("the wallet sync");
            co_return;
        }
        auto reconcile = ReconcileProfileWalletFromNakamaAsync(NakamaController::Instance(), module0, snapshot, token);
        // The result is not needed here, because the profile is pushed below whether or not it
        // changed.
        co_await reconcile;
        token.ThrowIfCancellationRequested();
        // Looked up again after the waits; without a wallet the publish is skipped and the run
        // goes on.
        if (auto wallet = ResolveWallet()) {
            if (!reachable()) {
                lost();
                co_return;
            }
            auto publish = EconomyService::PublishChunksAsync(wallet, token);
            const bool published = co_await publish;
            token.ThrowIfCancellationRequested();
            if (!published) {
                failSync("the wallet publish");
                co_return;
            }
        }
        if (!reachable()) {
            lost();
            co_return;
        }
        if (auto* module = ResolveProfileModule()) {
            auto push = Server::ServerDataSender::PushCloudForCoordinatorAsync(module);
            const bool pushed = co_await push;
            token.ThrowIfCancellationRequested();
            if (!pushed) {
                failSync("the profile push");
                co_return;
            }
        }
        // Coins earned while the run went on are still unsent: keep the mark and go again.
        const std::uint32_t coins = ModuleCoins().value_or(EconomyService::LastKnownCoinBalance());
        // If the last known balance is 120 and the wallet now holds 130, the mark stays and a
        // rerun is queued; at 120 the mark is cleared. Without a wallet the last known balance
        // stands in for the current one, so the two match.
        if (coins == EconomyService::LastKnownCoinBalance()) {
            EconomyService::ClearNeedsCloudSync();
            Connectivity().NotifySyncSucceeded();
        } else {
            EconomyService::MarkNeedsCloudSync();
            Connectivity().NotifySyncSucceeded();
            if (life->self) life->self->_pendingResidualSync = true;
        }
        co_return;
    }

    // The light path, with no mark set: the connection is reported as good first, the wallet is
    // read, and the profile is pushed only if the reconcile changed it.
    Connectivity().NotifyConnectSucceeded();
    auto sync = EconomyService::SyncWalletFromServerAsync(ModuleCoins(), token, false);
    const bool synced = co_await sync;
    token.ThrowIfCancellationRequested();
    if (!synced) {
        failSync("the wallet sync");
        co_return;
    }
    auto reconcile = ReconcileProfileWalletFromNakamaAsync(NakamaController::Instance(), module0, snapshot, token);
    const bool changed = co_await reconcile;
    token.ThrowIfCancellationRequested();
    if (changed && module0 && reachable()) {
        auto push = Server::ServerDataSender::PushCloudForCoordinatorAsync(module0);
        const bool pushed = co_await push;
        token.ThrowIfCancellationRequested();
        // A refused push does not fail the run, but the mark sends the next one through the full
        // path, which pushes again.
        if (!pushed) EconomyService::MarkNeedsCloudSync();
    }
    Connectivity().NotifySyncSucceeded();
}

// ---------------------------------------------------------------- reconcile

Task<bool> CloudSyncCoordinator::ReconcileProfileWalletFromNakamaAsync(NakamaController* hub, Profile::ProfileModule* module,
                                                                       std::shared_ptr<PlayerProfileV3> snapshot,
                                                                       CancellationToken token) {
    // Returns true only when the merge changed the profile and the save went through. Missing
    // pieces, a failed load and a failed merge all give false, so this step does not stop the
    // caller's run.
    if (!hub || !module) co_return false;
    token.ThrowIfCancellationRequested();
    std::shared_ptr<PlayerProfileV3> local = snapshot ? snapshot : module->GetLatestActiveProfile();
    if (!local) co_return false;
    std::optional<Profile::NakamaPlayerDataBundle> bundle;
    bool loaded = true;
    try {
        auto load = hub->Cloud().LoadPlayerDataBundleAsync();
        bundle = co_await load;
    } catch (const std::exception& e) {
        Trace(std::string("cloud profile not read: ") + e.what());
        loaded = false;
    } catch (...) {
        // Also swallows a cancellation raised during the load; both callers check the token right
        // after this returns.
        loaded = false;
    }
    if (!loaded || !bundle || !bundle->PlayerProfileV3) co_return false;
    bool changed = false;
    try {
        // The active profile may have been replaced during the load. Changes go into the current
        // one, while the earlier snapshot still serves as the local side of the comparison.
        auto current = module->GetLatestActiveProfile();
        PlayerProfileV3* target = current ? current.get() : local.get();
        changed = CloudWalletReconcile::ReconcileFromCloud(local.get(), bundle->PlayerProfileV3.get(), target);
        if (changed) module->Save(Profile::SaveReason::CloudMerged);
    } catch (const std::exception& e) {
        Trace(std::string("cloud reconcile failed: ") + e.what());
        // Also reached when the save throws, so the light path then does not push.
        changed = false;
    }
    co_return changed;
}

// Null until a ServerDataSender exists, and looked up on each call, so callers see the module in
// use at that moment.
Profile::ProfileModule* CloudSyncCoordinator::ResolveProfileModule() {
    auto* sender = Server::ServerDataSender::Instance();
    return sender ? sender->ProfileModule : nullptr;
}

// Null if the module, the active profile or its wallet is missing. The shared pointer keeps the
// wallet alive across a wait even if the profile is replaced.
std::shared_ptr<Economy::Wallet> CloudSyncCoordinator::ResolveWallet() {
    auto* module = ResolveProfileModule();
    auto profile = module ? module->GetLatestActiveProfile() : nullptr;
    return profile ? profile->Wallet : nullptr;
}

}  // namespace Quillmoor::Nakama
