// EconomyService: the server-owned coin balance. The device keeps, per server user, the last
// balance and sequence it saw from the server (the last-known pair) in the preferences; local
// gains win only while the server has not moved since then.
#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "core/networking/economy_hub.h"
#include "core/util/text.h"
#include "economy/coins/wallet_publish_gate.h"
#include "economy/currency_name.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "platform/device/device.h"
#include "platform/prefs/player_prefs.h"

namespace Quillmoor::Economy {

namespace {

using Core::Util::IsBlank;
using Platform::PlayerPrefs;

// cloud_wallet_reconcile.cpp reads this same key by its literal text, so the two must stay equal.
constexpr std::string_view kBoundUserKey = "economy.prefsBoundUserId";
constexpr std::string_view kSeqPrefix = "economy.lastKnownCoinSeq.";
constexpr std::string_view kBalancePrefix = "economy.lastKnownCoinBalance.";
constexpr std::string_view kRequestIdPrefix = "economy.publishRequestId.";
constexpr std::string_view kFlagPrefix = "economy.needsCloudSync.";
constexpr std::string_view kUnscopedFlagKey = "economy.needsCloudSync";
constexpr std::string_view kLegacySeqKey = "economy.lastKnownCoinSeq";
constexpr std::string_view kLegacyBalanceKey = "economy.lastKnownCoinBalance";

// The one in-memory state behind the EconomyService coin methods. An empty scope means no user is
// bound; the pair then lives in memory only. seq and balance are replaced together, since the
// merge and the publish rely on them as a pair.
struct CoinState {
    std::string scope;
    bool loaded = false;
    std::int64_t seq = 0;
    std::uint32_t balance = 0;
    // Names one publish attempt; it is kept until the server settles it, so a retry repeats it.
    // Empty when no publish is pending.
    std::string requestId;
    std::unique_ptr<WalletPublishGate> gate = std::make_unique<WalletPublishGate>();
    EconomyService::WalletSource walletSource;
};

CoinState& S() {
    static CoinState state;
    return state;
}

std::string Key(std::string_view prefix, const std::string& user) { return std::string(prefix) + user; }

void Flush() {
    if (!PlayerPrefs::Save()) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::SaveSystem, "EconomyService",
                                         "economy preferences not written; kept in memory");
    }
}

// The whole trimmed text must be a number: " 42 " gives 42, while "42x", an empty text or a value
// too large for 64 bits gives 0.
std::int64_t ParseSeq(const std::string& text) {
    std::int64_t v = 0;
    const auto t = Core::Util::Trim(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

std::uint32_t ReadBalance(const std::string& key) {
    const std::int32_t v = PlayerPrefs::GetInt(key, 0);
    return v < 0 ? 0u : static_cast<std::uint32_t>(v);
}

std::int32_t StoredBalance(std::uint32_t balance) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(balance, std::numeric_limits<std::int32_t>::max()));
}

void MigrateLegacyPrefsIfNeeded(const std::string& user) {
    // Either per-user key is enough to show that this user has data of their own, which the old
    // values must not overwrite.
    if (PlayerPrefs::HasKey(Key(kSeqPrefix, user)) || PlayerPrefs::HasKey(Key(kBalancePrefix, user))) return;
    if (!PlayerPrefs::HasKey(kLegacySeqKey) && !PlayerPrefs::HasKey(kLegacyBalanceKey)) return;
    PlayerPrefs::SetString(Key(kSeqPrefix, user), PlayerPrefs::GetString(kLegacySeqKey, "0"));
    PlayerPrefs::SetInt(Key(kBalancePrefix, user), PlayerPrefs::GetInt(kLegacyBalanceKey, 0));
    // Deleted once copied, so a second user on the device does not inherit the first one's
    // balance.
    PlayerPrefs::DeleteKey(kLegacySeqKey);
    PlayerPrefs::DeleteKey(kLegacyBalanceKey);
    PlayerPrefs::SetString(kBoundUserKey, user);
    Flush();
}

std::string SessionUser() {
    auto* hub = Networking::EconomyHubAccess::Find();
    return hub ? hub->SessionUserId() : std::string();
}

void EnsureLastKnownLoaded() {
    auto& s = S();
    // While no user is bound this runs again on every call, so a session that appears later is
    // still picked up.
    if (s.loaded && !s.scope.empty()) return;
    if (s.scope.empty()) {
        // The stored user comes before the session's, so the pair is available before sign-in;
        // BindScopeFromSessionIfPossible corrects the scope once a session user is known.
        const std::string bound = PlayerPrefs::GetString(kBoundUserKey);
        if (!IsBlank(bound)) {
            s.scope = bound;
        } else if (const std::string session = SessionUser(); !IsBlank(session)) {
            s.scope = session;
        }
    }
    if (!s.scope.empty()) {
        MigrateLegacyPrefsIfNeeded(s.scope);
        s.seq = ParseSeq(PlayerPrefs::GetString(Key(kSeqPrefix, s.scope), "0"));
        s.balance = ReadBalance(Key(kBalancePrefix, s.scope));
        s.requestId = PlayerPrefs::GetString(Key(kRequestIdPrefix, s.scope));
        PlayerPrefs::SetString(kBoundUserKey, s.scope);
        Flush();
    }
    s.loaded = true;
}

void PersistLastKnown() {
    auto& s = S();
    if (s.scope.empty()) return;
    PlayerPrefs::SetString(kBoundUserKey, s.scope);
    PlayerPrefs::SetString(Key(kSeqPrefix, s.scope), std::to_string(s.seq));
    PlayerPrefs::SetInt(Key(kBalancePrefix, s.scope), StoredBalance(s.balance));
    if (s.requestId.empty())
        PlayerPrefs::DeleteKey(Key(kRequestIdPrefix, s.scope));
    else
        PlayerPrefs::SetString(Key(kRequestIdPrefix, s.scope), s.requestId);
    Flush();
}

void BindScopeFromSessionIfPossible() {
    // A session user other than the bound one makes EnsureUserScope start a fresh scope, so this
    // must run before the pair is sent or compared.
    const std::string user = SessionUser();
    if (!IsBlank(user)) EconomyService::EnsureUserScope(user);
}

void EnsurePublishRequestId() {
    auto& s = S();
    if (!s.requestId.empty()) return;
    s.requestId = EconomyService::NewRequestId();
    // Stored before the request goes out, so that after a restart the unanswered publish is
    // repeated under the same id.
    PersistLastKnown();
}

// Writes a server balance into the wallet as one commit its owner stores by its own rule.
void WriteAuthoritative(Wallet& wallet, std::int64_t seq, std::uint32_t amount) {
    wallet.ApplyAuthoritativeCoinBalance(amount, seq);
}

// Sends the wallet's coins until the server's balance matches. The caller must hold the gate:
// SyncFrame calls this with the gate already taken, so waiting for it here would mean waiting for
// itself. Taking the wallet by value keeps it alive across the awaits.
Platform::Task<bool> PublishLoop(std::shared_ptr<Wallet> wallet, Platform::CancellationToken cancel) {
    if (!wallet) co_return true;
    EnsureLastKnownLoaded();
    BindScopeFromSessionIfPossible();
    if (!EconomyService::HasUsableSession(Networking::EconomyHubAccess::Find())) {
        EconomyService::MarkNeedsCloudSync();
        co_return false;
    }
    auto& s = S();
    for (int pass = 0;; ++pass) {
        cancel.ThrowIfCancellationRequested();
        // Read again in each pass, so coins gained while the last reply was awaited are included.
        const std::uint32_t client = wallet->GetAmount(CurrencyName::Coin);
        // seq 0 means no server balance is known, so a new device's 0 coins against a remembered 0
        // is still sent.
        if (client == s.balance && s.seq >= 1) {
            s.requestId.clear();
            PersistLastKnown();
            co_return true;
        }
        EnsurePublishRequestId();
        auto call = EconomyService::CallRpcAsync(std::string(EconomyConstants::RpcPublishWallet),
                                                 EconomyService::PublishPayload(s.requestId, s.seq, s.balance, client), cancel);
        const EconomyRpcResult reply = co_await call;
        if (!reply.Success || !reply.CarriesBalance()) {
            // The request id stays stored, so the next publish repeats it.
            EconomyService::MarkNeedsCloudSync();
            co_return false;
        }
        s.seq = reply.CoinSeq;
        s.balance = reply.CoinBalance;
        if (reply.CoinBalance == client) {
            s.requestId.clear();
            PersistLastKnown();
            EconomyService::ApplyServerBalance(reply.CoinBalance, reply.CoinSeq, wallet);
            co_return true;
        }
        // The server took part of the difference: the rest goes as a new request.
        s.requestId = EconomyService::NewRequestId();
        // Example: last known 400, wallet 1000, reply 700. The pair becomes 700, the wallet keeps
        // 1000, and the next pass sends 700 and 1000 under the new id.
        PersistLastKnown();
        // Limits one call to MaxPublishChunks requests. The rest stays in the wallet, and the
        // stored id and flag let a later publish go on from here.
        if (pass + 1 >= EconomyService::MaxPublishChunks) {
            EconomyService::MarkNeedsCloudSync();
            co_return false;
        }
    }
}

// Fetches the server's balance, merges it with the local coins and publishes what the server
// lacks, all inside one turn of the gate, so no other sync or publish comes in between. A given
// localCoinBaseline replaces the wallet's coins in the merge.
Platform::Task<bool> SyncFrame(std::optional<std::uint32_t> localCoinBaseline, Platform::CancellationToken cancel,
                               bool authorityWinsBaseline) {
    auto wait = S().gate->WaitAsync(cancel);
    co_await wait;
    WalletPublishGate::Holder holder(*S().gate);
    EnsureLastKnownLoaded();
    BindScopeFromSessionIfPossible();
    auto call = EconomyService::CallRpcAsync(std::string(EconomyConstants::RpcGetWallet), "{}", cancel);
    const EconomyRpcResult reply = co_await call;
    if (!reply.Success || !reply.CarriesBalance()) co_return false;
    auto wallet = EconomyService::ResolveWallet(nullptr);
    const std::uint32_t local = localCoinBaseline ? *localCoinBaseline : wallet ? wallet->GetAmount(CurrencyName::Coin) : 0u;
    // The merge compares with the last-known pair from before this reply.
    const std::uint32_t target =
        authorityWinsBaseline ? reply.CoinBalance : EconomyService::MergeGameplayWithAuthority(local, reply.CoinBalance);
    auto& s = S();
    s.seq = reply.CoinSeq;
    s.balance = reply.CoinBalance;
    PersistLastKnown();
    if (wallet) WriteAuthoritative(*wallet, reply.CoinSeq, target);
    // Differs only when local coins won. With last known 100 and local 130, a reply of 100 gives
    // target 130 and a publish; a reply of 90 gives 90 and nothing to send.
    if (!authorityWinsBaseline && wallet && target != reply.CoinBalance) {
        EconomyService::MarkNeedsCloudSync();
        auto publish = PublishLoop(wallet, cancel);  // still holding the gate
        co_return co_await publish;
    }
    co_return true;
}

Platform::Task<bool> PublishFrame(std::shared_ptr<Wallet> wallet, Platform::CancellationToken cancel) {
    auto wait = S().gate->WaitAsync(cancel);
    co_await wait;
    WalletPublishGate::Holder holder(*S().gate);
    auto loop = PublishLoop(std::move(wallet), cancel);
    co_return co_await loop;
}

}  // namespace

// ---- scope ----

void EconomyService::EnsureUserScope(const std::string& userId) {
    if (IsBlank(userId)) return;
    auto& s = S();
    if (s.scope == userId && s.loaded) return;
    if (!s.scope.empty() && s.scope != userId) {
        ResetScopeForNewUser(userId);
    } else {
        s.scope = userId;
        // Forces EnsureLastKnownLoaded to read this user's stored pair, even if an earlier call
        // had marked an empty scope as loaded.
        s.loaded = false;
        EnsureLastKnownLoaded();
        // A flag set while no user was bound belongs to the first user bound.
        if (PlayerPrefs::GetInt(kUnscopedFlagKey, 0) != 0) {
            PlayerPrefs::SetInt(Key(kFlagPrefix, userId), 1);
            PlayerPrefs::DeleteKey(kUnscopedFlagKey);
            Flush();
        }
    }
    // Raised last, so handlers already see the new scope and its balance.
    UserScopeEnsured().Raise(userId);
}

void EconomyService::ResetScopeForNewUser(const std::string& userId) {
    auto& s = S();
    s.scope = userId;
    s.seq = 0;
    s.balance = 0;
    s.requestId.clear();
    s.loaded = true;
    if (IsBlank(userId)) {
        s.scope.clear();
        // Without this the next load would bind the old user again from the preferences.
        PlayerPrefs::DeleteKey(kBoundUserKey);
    } else {
        PlayerPrefs::SetString(kBoundUserKey, userId);
        PlayerPrefs::SetString(Key(kSeqPrefix, userId), "0");
        PlayerPrefs::SetInt(Key(kBalancePrefix, userId), 0);
        PlayerPrefs::DeleteKey(Key(kRequestIdPrefix, userId));
        PlayerPrefs::SetInt(Key(kFlagPrefix, userId), 0);
    }
    Flush();
}

// Does not load, so it can be empty while the preferences hold a user. The reference follows later
// scope changes; copy it to keep the value.
const std::string& EconomyService::CurrentScopeUserId() { return S().scope; }

Platform::Event<const std::string&>& EconomyService::UserScopeEnsured() {
    static Platform::Event<const std::string&> ev;
    return ev;
}

// ---- flag ----

void EconomyService::MarkNeedsCloudSync() {
    // Loads first so the flag goes to a user whenever one can be found; with none it goes under
    // the unscoped key until EnsureUserScope hands it over.
    EnsureLastKnownLoaded();
    const auto& s = S();
    PlayerPrefs::SetInt(s.scope.empty() ? std::string(kUnscopedFlagKey) : Key(kFlagPrefix, s.scope), 1);
    Flush();
}

void EconomyService::ClearNeedsCloudSync() {
    EnsureLastKnownLoaded();
    const auto& s = S();
    PlayerPrefs::DeleteKey(kUnscopedFlagKey);
    if (!s.scope.empty()) PlayerPrefs::SetInt(Key(kFlagPrefix, s.scope), 0);
    Flush();
}

bool EconomyService::GetNeedsCloudSync() {
    EnsureLastKnownLoaded();
    const auto& s = S();
    if (PlayerPrefs::GetInt(kUnscopedFlagKey, 0) != 0) return true;
    return !s.scope.empty() && PlayerPrefs::GetInt(Key(kFlagPrefix, s.scope), 0) != 0;
}

// ---- sync and publish ----

Platform::Task<bool> EconomyService::SyncWalletFromServerAsync(std::optional<std::uint32_t> localCoinBaseline,
                                                               Platform::CancellationToken cancel, bool authorityWinsBaseline) {
    return SyncFrame(localCoinBaseline, std::move(cancel), authorityWinsBaseline);
}

namespace {
std::optional<Platform::Task<bool>>& JoinedSync() {
    static std::optional<Platform::Task<bool>> sync;
    return sync;
}
}  // namespace

Platform::Task<bool> EconomyService::JoinWalletSyncAsync() {
    auto& sync = JoinedSync();
    // Callers that arrive while a sync runs share its task and its result, so one request serves
    // them. A finished one is replaced by a new sync.
    if (sync && !sync->IsCompleted()) return *sync;
    sync = SyncWalletFromServerAsync();
    // Logs a failure even when no caller awaits the task. It looks the task up again in
    // JoinedSync, which ResetForTests may have emptied, hence the null check.
    sync->OnCompleted([] {
        const auto& task = JoinedSync();
        if (!task || !task->IsFaulted()) return;
        try {
            std::rethrow_exception(task->Exception());
        } catch (const std::exception& e) {
            Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::Nakama, "EconomyService",
                                           std::string("coin sync failed: ") + e.what());
        } catch (...) {
        }
    });
    return *sync;
}

Platform::Task<bool> EconomyService::PublishChunksAsync(std::shared_ptr<Wallet> wallet, Platform::CancellationToken cancel) {
    if (!wallet) return Platform::Task<bool>::FromResult(true);
    return PublishFrame(std::move(wallet), std::move(cancel));
}

Platform::Task<bool> EconomyService::PublishWalletBeforeCloudSaveAsync(std::shared_ptr<Wallet> wallet,
                                                                       Platform::CancellationToken cancel) {
    auto* hub = Networking::EconomyHubAccess::Find();
    // Without a wallet or a usable cloud connection there is nothing to publish, which counts as
    // success and leaves the flag alone.
    if (!wallet || !hub || !hub->ShouldAttemptNakamaCloud() || !hub->HasClientAndSession())
        return Platform::Task<bool>::FromResult(true);
    return PublishChunksAsync(std::move(wallet), std::move(cancel));
}

// ---- balances from other replies ----

void EconomyService::ApplyServerBalance(std::uint32_t coinBalance, std::int64_t coinSeq, std::shared_ptr<Wallet> wallet) {
    EnsureLastKnownLoaded();
    auto& s = S();
    s.seq = coinSeq;
    s.balance = coinBalance;
    PersistLastKnown();
    if (auto w = ResolveWallet(std::move(wallet))) WriteAuthoritative(*w, coinSeq, coinBalance);
}

void EconomyService::ApplySocialRpcBalance(std::uint32_t authorityBalance, std::int64_t coinSeq, std::shared_ptr<Wallet> wallet) {
    EnsureLastKnownLoaded();
    auto& s = S();
    auto w = ResolveWallet(std::move(wallet));
    // Local coins not yet published ride on top of the server's balance.
    const std::int64_t delta = w ? static_cast<std::int64_t>(w->GetAmount(CurrencyName::Coin)) - s.balance : 0;
    // The delta above needs the old balance, so the pair may only change from here on. Example:
    // wallet 130, last known 100, new authority 80: delta 30, wallet 110.
    s.seq = coinSeq;
    s.balance = authorityBalance;
    PersistLastKnown();
    if (!w) return;
    w->AuthoritativeCoinSeq = coinSeq;
    // Worked out in 64 bits because the delta can be negative: authority 20 with delta -50 gives 0
    // and not a wrapped huge number.
    const std::int64_t next = std::clamp<std::int64_t>(static_cast<std::int64_t>(authorityBalance) + delta, 0,
                                                       std::numeric_limits<std::uint32_t>::max());
    w->SetValue(CurrencyName::Coin, static_cast<std::uint32_t>(next));
}

std::uint32_t EconomyService::MergeGameplayWithAuthority(std::uint32_t localCoins, std::uint32_t authorityBalance) {
    EnsureLastKnownLoaded();
    const auto& s = S();
    if (s.seq == 0 && s.balance == 0) return localCoins;  // nothing learnt from the server yet
    // A server balance equal to the remembered one has not moved, so local coins stand; otherwise
    // they are dropped. Must run before the pair takes the new reply.
    return authorityBalance == s.balance ? localCoins : authorityBalance;
}

std::int64_t EconomyService::LastKnownCoinSeq() {
    EnsureLastKnownLoaded();
    return S().seq;
}

std::uint32_t EconomyService::LastKnownCoinBalance() {
    EnsureLastKnownLoaded();
    return S().balance;
}

const std::string& EconomyService::PublishRequestId() {
    EnsureLastKnownLoaded();
    return S().requestId;
}

std::string EconomyService::PublishPayload(const std::string& requestId, std::int64_t lastKnownSeq,
                                           std::uint32_t lastKnownBalance, std::uint32_t clientBalance) {
    nlohmann::ordered_json j;
    j["requestId"] = requestId;
    j["lastKnownCoinSeq"] = lastKnownSeq;
    j["lastKnownCoinBalance"] = lastKnownBalance;
    j["clientCoinBalance"] = clientBalance;
    // Compact output in the order of insertion. Invalid UTF-8 is replaced instead of making dump
    // throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ---- wiring ----

void EconomyService::SetProfileWalletSource(WalletSource source) { S().walletSource = std::move(source); }

std::shared_ptr<Wallet> EconomyService::ResolveWallet(std::shared_ptr<Wallet> wallet) {
    if (wallet) return wallet;
    auto& source = S().walletSource;
    return source ? source() : nullptr;
}

std::string EconomyService::NewRequestId() { return Core::Util::ToLowerAscii(Platform::NewRandomUuid()); }

void EconomyService::ResetForTests() {
    auto& s = S();
    // Stored preferences stay, so the next read loads the bound user from them again.
    s.scope.clear();
    s.loaded = false;
    s.seq = 0;
    s.balance = 0;
    s.requestId.clear();
    // No sync or publish may be running: their Holder was made from the gate replaced here.
    s.gate = std::make_unique<WalletPublishGate>();
    s.walletSource = nullptr;
    JoinedSync().reset();
}

}  // namespace Quillmoor::Economy
