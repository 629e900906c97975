/*
 * Keeps the game logged in to its Nakama server: checks whether the cloud may be used, logs the
 * device in, opens the realtime socket and tells the connectivity, access and message services how
 * it went. ConnectFrame shares one running attempt among callers, ExecuteConnectAttemptAsync
 * bounds it in time, and ConnectLocalAsyncCore restores or creates the session and commits it.
 * Coroutines hold a shared Life whose hub pointer the destructor clears, so they read it again
 * after waiting. connectEpoch_ moves on at each invalidation, which keeps an older attempt from
 * committing. Socket events wait in a queue until DrainMainThreadActions runs them.
 */
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_economy_hub.h"
#include "core/util/text.h"

#include <algorithm>
#include <cctype>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "economy/economy_service.h"
#include "platform/device/device.h"
#include "platform/nakama/errors.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/hub/game_log_nakama_logger.h"
#include "server/hub/game_server_config.h"
#include "server/hub/standin_hub_log.h"
#include "server/hub/nakama_controller_notify.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_server_time.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"

namespace Quillmoor::Nakama {

using namespace std::chrono_literals;
using AppLifeCycle::App;
using HomeDesign::Controllers::GameMode;
using Networking::ConnectivityService;
using Platform::CredentialStore;
using Platform::PlayerPrefs;
using Platform::Task;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

namespace {

// Returned by reference so that the constructor and destructor can write the slot. The pointer
// does not own the controller.
NakamaController*& InstanceSlot() {
    static NakamaController* s = nullptr;
    return s;
}

std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }

const char* Flag(bool b) { return b ? "True" : "False"; }

std::string_view ReachabilityName(Platform::NetworkReachability r) {
    switch (r) {
        case Platform::NetworkReachability::ViaCarrier: return "ReachableViaCarrierDataNetwork";
        case Platform::NetworkReachability::ViaLocalArea: return "ReachableViaLocalAreaNetwork";
        default: return "NotReachable";
    }
}

void Trace(const std::string& line) { GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", line); }
void Warn(const std::string& line) { GameLog::Warning(LogCategory::Nakama, "NakamaController", line); }

// The server no longer takes this session: a bad or outdated token, or its account is gone.
bool IsSessionRefusal(const PN::ApiError& e) {
    // gRPC code 5 is NOT_FOUND. A 404 without it may come from something other than a missing
    // account, so it does not count as a refusal and the stored token survives it.
    return e.Status() == 401 || (e.Status() == 404 && e.GrpcCode() == 5);
}

// Walks an error and the errors nested in it; true as soon as `test` holds for one.
template <typename F>
bool AnyInChain(std::exception_ptr e, F test) {
    // An exception_ptr can only be inspected by rethrowing it, so each level is thrown and caught
    // again. The walk ends with false at an error that nests nothing, or at one not derived from
    // std::exception, whose text and nesting cannot be read.
    while (e) {
        std::exception_ptr next;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            if (test(ex)) return true;
            if (auto* nested = dynamic_cast<const std::nested_exception*>(&ex)) next = nested->nested_ptr();
        } catch (...) {
            return false;
        }
        e = next;
    }
    return false;
}

// Gives the outermost message only. A null pointer or an error not derived from std::exception
// gives an empty string, so callers can append the result without checking.
std::string MessageOf(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- creation

NakamaController::NakamaController(NakamaControllerOptions options)
    : options_(std::move(options)), life_(std::make_shared<Life>(Life{this})) {
    serverKey = std::string(Config::GameServerConfig::DefaultServerKey());
    // A second controller built while one is registered stays inert: its Life has no hub, so the
    // connect, start and socket frames return at once, and destroyed_ makes its destructor leave
    // the first one's slot and health check alone.
    if (InstanceSlot() && InstanceSlot() != this) {
        destroyed_ = true;
        life_->hub = nullptr;
        return;
    }
    InstanceSlot() = this;
    clock_ = options_.clock ? options_.clock : PN::RealTimerClock::Shared();
    NakamaEconomyHub::Install();
    ConnectivityService::EnsureExists();
    CloudSyncCoordinator::EnsureExists();
    ApplyServerConfiguration();
    NakamaControllerSettings::ApplyTo(*this);
    InstallServerTimeHealthCheck();
    // The handler captures no controller and goes through Instance(), so a mode change with none
    // registered does nothing.
    launchModeHook_ = Server::NakamaLaunchMode::LaunchModeChanged().Subscribe(
        [](GameMode mode) { NotifyLaunchModeChanged(mode); });
}

// The handlers capture a raw this, so they are detached before the socket is closed; otherwise the
// close could call back into an object being destroyed. Clearing life_->hub is what tells
// suspended coroutines and queued actions that the controller is gone.
NakamaController::~NakamaController() {
    if (destroyed_) return;
    NakamaServerTime::SetHealthCheck(nullptr);
    DetachSocketHandlers();
    if (socket_) socket_->Close();
    life_->hub = nullptr;
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

NakamaController* NakamaController::Instance() { return InstanceSlot(); }

// The key is settled in rising priority: the deployment default set by the constructor, then a
// non-blank key from the record, then the environment variable if it is set and not empty.
void NakamaController::ApplyServerConfiguration() {
    NakamaEnvironment::ApplyTo(scheme, host, port);
    const auto& record = NakamaEnvironment::Record();
    if (record) {
        allowInsecureTransport = record->allowInsecureTransport;
        const std::string key = Config::TrimText(record->serverKey);
        if (!key.empty()) serverKey = key;
    }
    // One run may carry its own key (never logged).
    if (const char* env = std::getenv("GLIMMARK_SERVER_KEY"); env && *env) serverKey = Config::TrimText(env);
}

namespace {
// Parameters are taken by value because the coroutine frame must own them across the wait. The
// local client likewise lives in the frame until the reply has arrived.
Task<std::optional<std::string>> HubHealthCheck(PN::ClientOptions options, std::shared_ptr<PN::IHttpTransport> http,
                                                std::shared_ptr<PN::ITimerClock> clock, std::shared_ptr<PN::ILogger> logger) {
    auto client = std::make_shared<PN::Client>(options, std::move(http), std::move(clock), std::move(logger));
    auto check = client->HealthCheckAsync();
    auto reply = co_await check;
    co_return reply.date;
}
}  // namespace

// The server clock asks the health check through this hub's transports and rules.
void NakamaController::InstallServerTimeHealthCheck() {
    // Captures Life rather than this, so a check requested after the controller is destroyed
    // returns a finished task with no date. The options are read at call time and therefore follow
    // later changes to allowInsecureTransport.
    NakamaServerTime::SetHealthCheck([life = life_](std::string scheme, std::string host, int port) {
        auto* hub = life->hub;
        if (!hub) return Task<std::optional<std::string>>::FromResult(std::optional<std::string>{});
        PN::ClientOptions options;
        options.scheme = std::move(scheme);
        options.host = std::move(host);
        options.port = port;
        options.caFile = hub->options_.caFile;
        options.allowInsecure = hub->allowInsecureTransport;
        options.timeout = hub->options_.requestTimeout;
        return HubHealthCheck(options, hub->options_.http, hub->clock_, hub->MakeLogger());
    });
}

std::shared_ptr<PN::ILogger> NakamaController::MakeLogger() const { return std::make_shared<GameLogNakamaLogger>(); }

std::chrono::system_clock::time_point NakamaController::NowUtc() const {
    return options_.utcNow ? options_.utcNow() : std::chrono::system_clock::now();
}

// The five-minute margin keeps a call from starting with a session about to lapse: at 12:00 a
// session that ends at 12:04 is already unusable, and the next ConnectFrame starts a new attempt.
bool NakamaController::HasUsableSession() const {
    return isConnected_ && client_ && session_ && !session_->IsExpired(NowUtc() + 5min);
}

// ---------------------------------------------------------------- traces

std::string NakamaController::FormatConnectStage(std::string_view stage, std::string_view detail) const {
    std::string line = "[Nakama] stage=" + std::string(stage) + " launchMode=" + std::string(ToString(App::CurrentLaunchMode())) + " ";
    line += "reachabilityHint=" + std::string(ReachabilityName(NakamaCloudPolicy::ReachabilityHint())) + " ";
    line += "endpoint=" + NakamaCloudPolicy::SanitizedEndpoint(scheme, host, port) + " ";
    line += std::string("connected=") + Flag(isConnected_) + " socket=" + Flag(isSocketConnected_) + " detail=" + std::string(detail);
    return line;
}

void NakamaController::LogConnectStage(std::string_view stage, std::string_view detail) const {
    Trace(FormatConnectStage(stage, detail));
}

// ---------------------------------------------------------------- cloud gate

bool NakamaController::ShouldAttemptNakamaCloud() {
    // The host text itself is not needed here; only whether one is configured feeds the gate. The
    // decision also works with no controller registered, in which case a refusal is simply not
    // logged.
    std::string h;
    const bool configured = NakamaCloudPolicy::TryGetConfiguredHost(h);
    const auto reason = NakamaCloudPolicy::EvaluateCloudGate(configured);
    if (auto* hub = Instance(); hub && reason != NakamaCloudGateReason::Allowed) hub->LogCloudGateOnce(reason);
    return reason == NakamaCloudGateReason::Allowed;
}

// Same decision as ShouldAttemptNakamaCloud but without its log line, so the UI can ask as often
// as it likes.
NakamaCloudGateReason NakamaController::DescribeCurrentCloudGateReason() {
    std::string h;
    return NakamaCloudPolicy::EvaluateCloudGate(NakamaCloudPolicy::TryGetConfiguredHost(h));
}

// Returns Persian text for the player. A closed gate is reported ahead of the connection state, so
// choosing Offline shows the offline line even while an earlier session is still held.
std::string NakamaController::DescribeCloudGateForUi() {
    switch (DescribeCurrentCloudGateReason()) {
        case NakamaCloudGateReason::OfflineMode: return "حالت بازی Offline است.";
        case NakamaCloudGateReason::MissingEndpoint: return "تنظیمات سرور Nakama (host) خالی است.";
        default: break;
    }
    auto* hub = Instance();
    if (hub && hub->IsConnected() && hub->Session()) return "متصل به Nakama.";
    return "آمادهٔ تلاش برای اتصال به Nakama.";
}

void NakamaController::LogCloudGateOnce(NakamaCloudGateReason reason) {
    if (reason == NakamaCloudGateReason::Allowed) return;
    const double now = std::chrono::duration<double>(clock_->Now()).count();
    // The same reason is logged at most once in 8 seconds, counted from the last line written.
    // Logged at second 10, it is dropped at 15 and written again at 18; a different reason is
    // written at once. Dropped calls do not extend the wait.
    if (reason == lastGateLogReason_ && now - lastGateLogTime_ < 8.0) return;
    lastGateLogReason_ = reason;
    lastGateLogTime_ = now;
    LogConnectStage("CloudGate", NakamaCloudPolicy::DescribeGateReason(reason));
}

// Choosing Offline stops a running attempt from committing its session. A session already
// established is not closed here; the gate refuses new attempts from then on.
void NakamaController::NotifyLaunchModeChanged(GameMode mode) {
    if (mode == GameMode::Offline && Instance()) Instance()->InvalidateInFlightConnect("LaunchModeOffline");
}

bool NakamaController::IsLoopbackHost(std::string_view name) {
    const std::string h = Lower(Config::TrimText(name));
    return !h.empty() && (h == "127.0.0.1" || h == "localhost" || h == "::1");
}

bool NakamaController::IsLikelyReachable() {
    return NakamaCloudPolicy::ReachabilityHint() != Platform::NetworkReachability::NotReachable;
}

// ---------------------------------------------------------------- device login

std::string NakamaController::NewDeviceId() {
    std::string id = Platform::NewRandomUuid();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return Lower(id);
}

std::string NakamaController::SanitizeDeviceIdForNakama(std::string_view id) {
    std::string s = Config::TrimText(id);
    // The lambda takes unsigned char on purpose: where char is signed, the bytes of non-ASCII
    // characters would be negative, compare below 0x20 and be removed. This runs before the empty
    // test, so an id made only of control characters is replaced by a new one.
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }), s.end());
    if (s.empty()) return NewDeviceId();
    if (s.size() > 120) {
        // The limit is 120 bytes, not characters. If a two-byte character occupies bytes 119 and
        // 120, s[120] is a continuation byte, cut steps back to 119, finds the lead byte there and
        // stops, leaving 119 bytes.
        std::size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
        s.resize(cut);
    }
    return s;
}

// Prefers the stored id, then the platform's, then a random one. The cleaned result is written
// back and saved before any login uses it, because the server ties the account to this id: a
// different id on the next run would mean a different account.
std::string NakamaController::EnsureDeviceIdInPrefs() {
    std::string id = PlayerPrefs::GetString(DeviceIdPref);
    if (Config::TrimText(id).empty()) id = Platform::Device::Current().DeviceId();
    if (Config::TrimText(id).empty()) id = NewDeviceId();
    id = SanitizeDeviceIdForNakama(id);
    PlayerPrefs::SetString(DeviceIdPref, id);
    PlayerPrefs::Instance().Save();
    return id;
}

// Looks through the whole chain, so a timeout wrapped in another error still counts. Cancellation
// counts as transient too, and the text match catches network errors that arrive as other types.
bool NakamaController::IsTransientNetworkError(std::exception_ptr error) {
    return AnyInChain(error, [](const std::exception& e) {
        if (dynamic_cast<const PN::TimeoutError*>(&e) || dynamic_cast<const PN::CancelledError*>(&e) ||
            dynamic_cast<const Platform::TaskCanceled*>(&e))
            return true;
        return Core::Util::ContainsIgnoreCase(e.what(), "timed out") || Core::Util::ContainsIgnoreCase(e.what(), "network");
    });
}

// Recognises the server failing to find or create the account, which LoginFrame answers with one
// more try. Transient errors are ruled out first, so a lost network never leads to the stored
// token being dropped.
bool NakamaController::IsLikelyAccountBootstrapServerError(std::exception_ptr error) {
    if (!error || IsTransientNetworkError(error)) return false;
    std::string full, message, inner;
    try {
        std::rethrow_exception(error);
    } catch (const PN::ApiError& e) {
        full = e.what();
        message = e.Message();
        inner = MessageOf(e.nested_ptr());
    } catch (const std::exception& e) {
        full = message = e.what();
        if (auto* n = dynamic_cast<const std::nested_exception*>(&e)) inner = MessageOf(n->nested_ptr());
    } catch (...) {
        return false;
    }
    // The texts are joined and lowercased so that a phrase is found wherever the error carries it.
    // The words "user account" alone are too broad and count only together with code 13, gRPC's
    // INTERNAL.
    const std::string text = Lower(full + " " + message + " " + inner);
    return text.find("finding or creating user account") != std::string::npos ||
           text.find("error finding or creating") != std::string::npos ||
           (text.find("user account") != std::string::npos && text.find("\"code\":13") != std::string::npos);
}

Task<PN::Session> NakamaController::AuthenticateDeviceWithRecoveryAsync(std::shared_ptr<PN::Client> client) {
    return LoginFrame(life_, std::move(client));
}

// Logs in with the same device id on both tries. A timeout on the first is rethrown at once; an
// account bootstrap failure deletes the stored token and tries again, and whatever the second try
// throws goes to the caller. The hub must be alive when the frame begins; later steps use only the
// client and the id.
Task<PN::Session> NakamaController::LoginFrame(std::shared_ptr<Life> life, std::shared_ptr<PN::Client> client) {
    const std::string id = life->hub->EnsureDeviceIdInPrefs();
    for (int attempt = 1;; ++attempt) {
        Trace("[Nakama] Device login try " + std::to_string(attempt) + " (id length " + std::to_string(id.size()) + ").");
        std::exception_ptr error;
        try {
            co_return co_await client->AuthenticateDeviceAsync(id, std::nullopt, {}, true);
        } catch (...) {
            error = std::current_exception();
        }
        if (IsTransientNetworkError(error) || !IsLikelyAccountBootstrapServerError(error)) std::rethrow_exception(error);
        // A second bootstrap failure is the server's trouble, not the device id's: keep the id
        // (and with it the account) and let the next connect try again.
        if (attempt >= 2) std::rethrow_exception(error);
        GameLog::Warning(LogCategory::Nakama, "NakamaController",
                         "[Nakama] Device login recovery: stored session dropped after: " + MessageOf(error));
        CredentialStore::Instance().Delete(SessionTokenPref);
    }
}

// ---------------------------------------------------------------- connect path

Task<bool> NakamaController::ConnectLocalAsync() { return ConnectFrame(life_); }

// Callers that arrive while an attempt is running wait for that same attempt instead of starting
// another login. A finished attempt is not reused: the next caller without a usable session starts
// a new one.
Task<bool> NakamaController::ConnectFrame(std::shared_ptr<Life> life) {
    auto* hub = life->hub;
    if (!hub) co_return false;
    if (!ShouldAttemptNakamaCloud() || !ConnectivityService::IsNetworkReachable()) co_return false;
    if (hub->HasUsableSession()) co_return true;
    bool start;
    int epoch;
    {
        std::lock_guard lock(hub->connectTaskLock_);
        start = !hub->sharedConnectTask_ || hub->sharedConnectTask_->IsCompleted();
        // Read under the same lock that InvalidateInFlightConnect holds while raising it, so the
        // attempt carries the number that was current when it was decided on.
        epoch = hub->connectEpoch_;
    }
    if (start) {
        // Started outside the lock because an attempt can reach InvalidateInFlightConnect, which
        // takes the same lock.
        auto attempt = ExecuteConnectAttemptAsync(life, epoch);
        std::lock_guard lock(hub->connectTaskLock_);
        hub->sharedConnectTask_ = attempt;
    }
    Task<bool> shared;
    {
        std::lock_guard lock(hub->connectTaskLock_);
        if (!hub->sharedConnectTask_) co_return false;  // invalidated before it was shared
        // A copy is taken so that this caller keeps its task even if an invalidation empties the
        // slot during the wait.
        shared = *hub->sharedConnectTask_;
    }
    co_return co_await shared;
}

// Nothing is cancelled here. Emptying the slot lets the next caller start afresh, and raising the
// epoch, say from 3 to 4, makes the attempt that was started with 3 give up at its next
// comparison.
void NakamaController::InvalidateInFlightConnect(const std::string& reason) {
    {
        std::lock_guard lock(connectTaskLock_);
        sharedConnectTask_.reset();
        ++connectEpoch_;
    }
    Trace("[Nakama] In-flight connect invalidated (" + reason + ").");
}

Task<bool> NakamaController::ExecuteConnectAttemptAsync(std::shared_ptr<Life> life, int epoch) {
    // Attempts run one at a time; the permit is held until this frame ends. The wait can be long,
    // so epoch, gate, network and session are all checked again afterwards: if the attempt ahead
    // has connected meanwhile, this one returns true without a second login.
    auto permit = co_await life->hub->connectGate_.AcquireAsync();
    auto* hub = life->hub;
    if (!hub) co_return false;
    if (epoch != hub->connectEpoch_ || !ShouldAttemptNakamaCloud() || !ConnectivityService::IsNetworkReachable()) co_return false;
    if (hub->HasUsableSession()) co_return true;
    // A skipped attempt does not renew the failure time, so frequent callers cannot prolong the
    // cooldown. A successful connect clears it.
    if (!hub->isConnected_ && hub->lastConnectFailureUtc_ && hub->NowUtc() - *hub->lastConnectFailureUtc_ < ConnectFailureCooldown) {
        Trace("[Nakama] Connect skipped — cooldown after recent failure.");
        co_return false;
    }
    // The core and the timer both try to set this result, and the first one wins. The core is
    // watched through OnCompleted rather than awaited, so a core that hangs cannot hold this frame
    // beyond the timeout.
    Platform::TaskCompletionSource<bool> race;  // true: the core ended first
    auto core = ConnectLocalAsyncCore(life, epoch);
    const auto timer = hub->clock_->Schedule(std::chrono::seconds(NakamaCloudPolicy::ConnectAttemptTimeoutSeconds),
                                             [race]() mutable { race.TrySetResult(false); });
    core.OnCompleted([race]() mutable { race.TrySetResult(true); });
    const bool coreFirst = co_await race.GetTask();
    hub = life->hub;
    if (!hub) co_return false;
    hub->clock_->Cancel(timer);
    // The core is not stopped on timeout and may still finish its login. The raised epoch makes it
    // leave the hub alone when it reaches the commit check, and the failure time starts the
    // cooldown.
    if (!coreFirst) {
        hub->InvalidateInFlightConnect("ConnectTimeout");
        hub->lastConnectFailureUtc_ = hub->NowUtc();
        hub->isConnected_ = false;
        hub->LogConnectStage("Connect", "timeout after " + std::to_string(NakamaCloudPolicy::ConnectAttemptTimeoutSeconds) + "s");
        co_return false;
    }
    // A core that ended with an exception gives false here, so callers see a failed connect rather
    // than a throw.
    co_return core.IsCompletedSuccessfully() && core.Result();
}

Task<bool> NakamaController::ConnectLocalAsyncCore(std::shared_ptr<Life> life, int epoch) {
    auto* hub = life->hub;
    hub->LogConnectStage("Connect", "attempt started");
    if (!ShouldAttemptNakamaCloud()) {
        // A superseded attempt must not change the connected flag, which by now may belong to a
        // newer one.
        if (epoch == hub->connectEpoch_) hub->isConnected_ = false;
        Nakama::GameAccessService::MarkUnavailable("ConnectLocalAsync skipped Nakama cloud");
        Nakama::PlayerMessageService::MarkUnavailable("ConnectLocalAsync skipped Nakama cloud");
        co_return false;
    }
    if (epoch != hub->connectEpoch_) co_return false;
    std::exception_ptr error;
    try {
        // The endpoint is resolved again for each attempt, so a changed environment or server
        // override takes effect at the next connect.
        NakamaEnvironment::ApplyTo(hub->scheme, hub->host, hub->port);
        hub->LogConnectStage("Authenticate", "env=" + NakamaEnvironment::Active().DisplayName() + " target=" + hub->scheme +
                                                 "://" + hub->host + ":" + std::to_string(hub->port));
        PN::ClientOptions options;
        options.scheme = hub->scheme;
        options.host = hub->host;
        options.port = hub->port;
        options.serverKey = hub->serverKey;
        options.caFile = hub->options_.caFile;
        options.allowInsecure = hub->allowInsecureTransport;
        options.timeout = hub->options_.requestTimeout;
        auto client = std::make_shared<PN::Client>(options, hub->options_.http, hub->clock_, hub->MakeLogger());
        const std::string id = hub->EnsureDeviceIdInPrefs();
        Trace("[Nakama] Device id ready (length " + std::to_string(id.size()) + ").");
        std::optional<PN::Session> session;
        const std::string token = CredentialStore::Instance().Get(SessionTokenPref).value_or("");
        // A stored token is considered only if it will last another day. One with 30 hours left
        // goes on to the account check below; one with 20 hours left is passed over for a device
        // login, which gives a fresh session.
        if (!token.empty()) {
            auto restored = PN::Session::Restore(token, "");
            if (!restored)
                Warn("[Nakama] Stored session token is unreadable; logging in by device.");
            else if (restored->IsExpired(hub->NowUtc() + 24h))
                GameLog::Info(LogCategory::Nakama, "NakamaController", "[Nakama] Stored session has expired or expires within a day; logging in by device.");
            else
                session = std::move(restored);
        }
        // A stored token proves nothing until the server takes it: after a key change or with the
        // account gone it refuses every call, so it is replaced by one device login here.
        if (session) {
            auto check = client->GetAccountAsync(*session);
            std::string refusal;
            try {
                co_await check;
            } catch (const PN::ApiError& e) {
                // Only a refusal by the server costs the stored token. Other errors, such as a
                // timeout or a server fault, go to the outer handler and end the attempt with the
                // token kept for the next one.
                if (!IsSessionRefusal(e)) throw;
                refusal = "HTTP " + std::to_string(e.Status()) + " code " + std::to_string(e.GrpcCode()) + ": " + e.Message();
            }
            // The controller may have been destroyed during the wait, so the pointer is read again
            // and tested before each further use. Any co_await added here needs the same step
            // after it.
            hub = life->hub;
            if (!hub) co_return false;
            if (!refusal.empty()) {
                Warn("[Nakama] Stored session refused by the server (" + refusal + "); logging in by device once more.");
                CredentialStore::Instance().Delete(SessionTokenPref);
                session.reset();
            }
        }
        if (!session) {
            auto fresh = co_await hub->AuthenticateDeviceWithRecoveryAsync(client);
            hub = life->hub;
            if (!hub) co_return false;
            // Stored before the epoch check, so even a superseded attempt leaves a token that the
            // next connect can restore.
            CredentialStore::Instance().Set(SessionTokenPref, fresh.AuthToken());
            session = std::move(fresh);
        }
        // A superseded attempt (timed out, or Offline chosen meanwhile) leaves the hub as it is.
        if (epoch != hub->connectEpoch_) {
            hub->LogConnectStage("Connect", "superseded before commit");
            co_return false;
        }
        // HasUsableSession needs client, session and flag together, so isConnected_ is set last.
        hub->client_ = client;
        hub->session_ = session;
        hub->isConnected_ = true;
        hub->LogConnectStage("Connect", "success session established");
        ConnectivityService::EnsureExists().NotifyConnectSucceeded();
        const std::string userId = session->UserId();
        // The economy scope is requested before OnConnected is raised, so subscribers do not run
        // ahead of the switch to this user.
        if (!Config::TrimText(userId).empty()) Economy::EconomyService::EnsureUserScope(userId);
        NakamaServerTime::TrySyncFromHealthcheckAsync(hub->scheme, hub->host, hub->port);
        hub->OnConnected.Raise(*hub->session_);
        // The key includes the user id, so a name waiting for one account is not sent to another.
        const std::string pendingKey = std::string(NakamaControllerNames::PendingDisplayNamePrefPrefix) + userId;
        if (PlayerPrefs::HasKey(pendingKey)) hub->Names().TryUpdateDisplayNameOnServerAsync(PlayerPrefs::GetString(pendingKey));
        // The returned task is dropped: the login counts as connected whether or not the socket
        // opens. SocketFrame catches connect errors itself.
        hub->ConnectSocketAsync();
        if (hub->fetchAppUpdateAfterConnect && ShouldAttemptNakamaCloud()) hub->Storage().RefreshAppUpdateFromGlobalStorageAsync();
        // These two refreshes are awaited, so callers of the connect resume only after them, and
        // their time counts toward the attempt's timeout. An exception from either goes to the
        // handler below and fails the attempt.
        co_await Nakama::GameAccessService::RefreshAfterConnectAsync(*hub);
        hub = life->hub;
        if (!hub) co_return false;
        co_await Nakama::PlayerMessageService::RefreshAfterConnectAsync(*hub);
        hub = life->hub;
        if (!hub) co_return false;
        hub->lastConnectFailureUtc_.reset();
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    hub = life->hub;
    if (!hub) co_return false;
    hub->Fail(error, epoch);
    co_return false;
}

// Only the current attempt may clear the connected flag. The failure time and OnConnectFailed
// apply to a superseded attempt as well.
void NakamaController::Fail(std::exception_ptr error, int epoch) {
    if (epoch == connectEpoch_) isConnected_ = false;
    lastConnectFailureUtc_ = NowUtc();
    // A refusal (a rejected login among them) is worth a warning; a lost network is routine.
    if (IsTransientNetworkError(error))
        LogConnectStage("Connect", "failed transient: " + MessageOf(error));
    else
        Warn(FormatConnectStage("Connect", "failed: " + MessageOf(error)));
    OnConnectFailed.Raise(error);
}

Task<void> NakamaController::StartAsync() { return StartFrame(life_); }

// Runs the first connect and passes its outcome on. A closed gate or missing network is reported
// as a lost network without trying; a sync is requested only after a successful connect.
Task<void> NakamaController::StartFrame(std::shared_ptr<Life> life) {
    auto* hub = life->hub;
    if (!hub) co_return;
    auto& connectivity = ConnectivityService::EnsureExists();
    CloudSyncCoordinator::EnsureExists();
    auto unavailable = [](const std::string& reason) {
        Nakama::GameAccessService::MarkUnavailable(reason);
        Nakama::PlayerMessageService::MarkUnavailable(reason);
    };
    if (!ShouldAttemptNakamaCloud()) {
        connectivity.NotifyNetworkLost();
        unavailable("Start skipped Nakama cloud");
        co_return;
    }
    if (!ConnectivityService::IsNetworkReachable()) {
        connectivity.NotifyNetworkLost();
        unavailable("Start skipped — no network reachability");
        co_return;
    }
    connectivity.BeginReconnectingIfNeeded();
    hub->LogConnectStage("Start", "begin bounded connect attempt");
    const bool ok = co_await hub->ConnectLocalAsync();
    if (!life->hub) co_return;
    auto& service = ConnectivityService::EnsureExists();
    if (ok) {
        CloudSyncCoordinator::EnsureExists().RequestSync("NakamaController.Start");
        co_return;
    }
    // The network is looked at again because it may have gone during the attempt. Still reachable
    // means the server side failed; otherwise the failure is reported as a lost network.
    const bool reachable = ConnectivityService::IsNetworkReachable();
    if (reachable) {
        service.NotifyConnectFailed();
        unavailable("Start ConnectLocalAsync failed");
    } else {
        service.NotifyNetworkLost();
        unavailable("Start skipped — no network reachability");
    }
}

// ---------------------------------------------------------------- realtime socket

Task<bool> NakamaController::ConnectSocketAsync() { return SocketFrame(life_); }

// Needs an established login. Only one socket connect runs at a time: a second caller does not
// wait for it but gets the present state, which is false while the first is still connecting.
Task<bool> NakamaController::SocketFrame(std::shared_ptr<Life> life) {
    auto* hub = life->hub;
    if (!hub || !hub->isConnected_ || !hub->client_ || !hub->session_) co_return false;
    {
        std::lock_guard lock(hub->socketLock_);
        if (hub->socketConnectInFlight_) co_return hub->isSocketConnected_.load();
        hub->socketConnectInFlight_ = true;
    }
    bool result = false;
    if (hub->isSocketConnected_ && hub->socket_) {
        result = true;
    } else {
        std::exception_ptr error;
        // A restarted server forgets the sessions it issued and declines their upgrade with a 401:
        // one device login gives a session it takes, and the socket tries once more with it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Must come before socket_ is replaced. It keeps the old socket's close from being
            // taken for a drop of the new one, and AttachSocketHandlers does nothing while
            // handlers are still marked as attached.
            hub->DetachSocketHandlers();
            if (hub->socket_) hub->socket_->Close();
            auto socket = std::make_shared<PN::Socket>(hub->client_->Options(), hub->options_.ws, hub->clock_, hub->MakeLogger());
            hub->socket_ = socket;
            hub->AttachSocketHandlers(socket);
            // A copy, so the connect keeps its own session even if session_ is replaced during the
            // wait.
            const PN::Session session = *hub->session_;
            error = nullptr;
            try {
                co_await socket->ConnectAsync(session, true, SocketConnectTimeout, "en");
            } catch (...) {
                // Kept for use after the handler, because co_await is not allowed inside a catch
                // block and the new login below has to wait.
                error = std::current_exception();
            }
            hub = life->hub;
            if (!hub) co_return false;
            // The refusal is recognised by its message text, so this depends on the socket's
            // wording. A 401 on the first try leads to a login and a second try; success, another
            // error or the second try ends the loop.
            if (!error || attempt > 0 || MessageOf(error).find("(HTTP 401)") == std::string::npos) break;
            Warn("[Nakama] The server no longer takes the session (socket upgrade HTTP 401); logging in by device once more.");
            std::optional<PN::Session> fresh;
            try {
                fresh = co_await hub->AuthenticateDeviceWithRecoveryAsync(hub->client_);
            } catch (...) {
                Warn("[Nakama] The device login after the refused session failed: " + MessageOf(std::current_exception()));
            }
            hub = life->hub;
            if (!hub) co_return false;
            // The error of the refused upgrade is still set here, so leaving the loop takes the
            // failure branch below.
            if (!fresh) break;
            CredentialStore::Instance().Set(SessionTokenPref, fresh->AuthToken());
            hub->session_ = std::move(*fresh);
        }
        if (!error) {
            // Cleared before the socket counts as connected; a flag left over from an earlier drop
            // would otherwise swallow this socket's first close.
            hub->dropReported_ = false;
            hub->isSocketConnected_ = true;
            Trace("[Nakama] Socket connected.");
            hub->RunOnMainThread([life] {
                if (life->hub) life->hub->OnSocketConnected.Raise();
            });
            result = true;
        } else {
            hub->isSocketConnected_ = false;
            Trace("[Nakama] Socket connect failed: " + MessageOf(error));
        }
    }
    {
        // The returns that skip this step happen only when the controller is gone, so the flag
        // cannot stay set on a living one.
        std::lock_guard lock(hub->socketLock_);
        hub->socketConnectInFlight_ = false;
    }
    co_return result;
}

void NakamaController::AttachSocketHandlers(const std::shared_ptr<PN::Socket>& socket) {
    if (!socket || socketHandlersAttached_) return;
    socketHandlers_.Add(socket->Closed().Subscribe([this](std::string reason) { HandleSocketClosed(reason); }));
    socketHandlers_.Add(socket->Error().Subscribe([this](const PN::SocketError& e) { HandleSocketError(&e); }));
    socketHandlersAttached_ = true;
}

void NakamaController::DetachSocketHandlers() {
    if (!socket_ || !socketHandlersAttached_) return;
    socketHandlers_.DisconnectAll();
    socketHandlersAttached_ = false;
}

void NakamaController::HandleSocketClosed(const std::string& reason) {
    isSocketConnected_ = false;
    Trace("[Nakama] Socket closed: " + reason);
    // A drop raises its error, then its close: subscribers hear of one loss once.
    if (dropReported_.exchange(false)) return;
    RunOnMainThread([life = life_, reason] {
        if (life->hub) life->hub->OnSocketDisconnected.Raise(reason);
    });
}

// A drop on a live socket runs like this: the error clears isSocketConnected_, sets dropReported_
// and queues the event; the close that follows finds dropReported_ set, resets it and stays
// silent. A close with no error before it queues the event itself.
void NakamaController::HandleSocketError(const std::exception* error) {
    const std::string message = error ? error->what() : "";
    std::exception_ptr chain;
    if (error) {
        try {
            // Only the message text is wrapped for IsExpectedSocketDisconnect, which judges by
            // text alone; the original type and nested errors are not carried over.
            throw std::runtime_error(message);
        } catch (...) {
            chain = std::current_exception();
        }
    }
    if (IsExpectedSocketDisconnect(chain)) {
        Trace("[Nakama] Socket disconnect: " + message);
    } else {
        GameLog::Warning(LogCategory::Nakama, "NakamaController", "[Nakama] Socket error: " + message);
    }
    // An error before the socket was connected is only logged, since there is no connection to
    // report as lost; SocketFrame gives that result to its caller.
    if (!isSocketConnected_.exchange(false)) return;
    dropReported_ = true;
    RunOnMainThread([life = life_, reason = message.empty() ? std::string("socket error") : message] {
        if (life->hub) life->hub->OnSocketDisconnected.Raise(reason);
    });
}

bool NakamaController::IsExpectedSocketDisconnect(std::exception_ptr error) {
    return AnyInChain(error, [](const std::exception& e) {
        return Core::Util::ContainsIgnoreCase(e.what(), "close handshake") || Core::Util::ContainsIgnoreCase(e.what(), "forcibly closed") ||
               Core::Util::ContainsIgnoreCase(e.what(), "Unable to read data from the transport connection");
    });
}

// May be called from any thread. Actions that need the controller capture Life and test its hub,
// because they can run long after they were queued.
void NakamaController::RunOnMainThread(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mainThreadLock_);
    mainThreadActions_.push_back(std::move(action));
}

// The queue is swapped out so that actions run without the lock and may call RunOnMainThread
// themselves; what they add waits for the next call. Each action has its own try block, so one
// that throws does not stop the rest.
void NakamaController::DrainMainThreadActions() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mainThreadLock_);
        if (mainThreadActions_.empty()) return;
        run.swap(mainThreadActions_);
    }
    for (auto& action : run) {
        try {
            action();
        } catch (const std::exception& e) {
            Trace(std::string("[Nakama] Main-thread action failed: ") + e.what());
        } catch (...) {
            Trace("[Nakama] Main-thread action failed.");
        }
    }
}

void NakamaController::OnApplicationQuit() {
    if (socket_) socket_->Close();
}

}  // namespace Quillmoor::Nakama
