#pragma once
// EconomyService: the economy's one path to the game server and the server-owned coin balance.
//   calls      - CallRpcAsync turns every outcome (reply, refusal, no connection) into an
//                EconomyRpcResult; ParseResponse reads a reply by its tolerant key table
//   scope      - the stored coin state belongs to one server user ("economy.*" preferences)
//   sync       - reads the server balance and merges local gains into it
//   publish    - sends the local balance until server and device agree (at most 32 calls)
//   apply      - balances carried by other replies (server's unchanged, or after a paid call)
//   paid calls - chat message, chat group and profile edit, charged on the server
// Process-wide state; main thread only. Sync and publish run one at a time (WalletPublishGate).
// The hub is reached through Networking::EconomyHubAccess; the profile's wallet through the
// source the boot installs (SetProfileWalletSource).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "economy/economy_rpc_result.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Networking {
class IEconomyHub;
}

namespace Quillmoor::Economy {

class Wallet;

// What the own-profile window collects; a missing text is sent as null.
struct PlayerProfileEditData {
    std::optional<std::string> DisplayName;
    std::optional<std::string> InstagramUsername;
    std::int32_t Age = 0;  // 0 or less: none
    std::int32_t AvatarId = 0;
};

class EconomyService {
public:
    static constexpr int MaxPublishChunks = 32;

    // ---- calls ----
    static Platform::Task<EconomyRpcResult> CallRpcAsync(std::string rpcId, std::string payload,
                                                         Platform::CancellationToken cancel = {});
    static bool HasUsableSession(const Networking::IEconomyHub* hub);
    static EconomyRpcResult ParseResponse(std::string_view payload);
    static bool TryParseResponse(std::string_view payload, EconomyRpcResult& result);
    static bool TryParseInsufficient(const std::exception& error, EconomyRpcResult& result);
    static bool IsInsufficientErrorCode(std::string_view code);

    // ---- scope ----
    static void EnsureUserScope(const std::string& userId);
    static void ResetScopeForNewUser(const std::string& userId);
    static const std::string& CurrentScopeUserId();
    // Raised after EnsureUserScope bound a user (its id).
    static Platform::Event<const std::string&>& UserScopeEnsured();

    // ---- needs-cloud-sync flag ----
    static void MarkNeedsCloudSync();
    static void ClearNeedsCloudSync();
    static bool GetNeedsCloudSync();

    // ---- sync and publish ----
    static Platform::Task<bool> SyncWalletFromServerAsync(std::optional<std::uint32_t> localCoinBaseline = std::nullopt,
                                                          Platform::CancellationToken cancel = {},
                                                          bool authorityWinsBaseline = false);
    // A sync with the defaults, joined by every call while it runs (one request in flight); a
    // failure is logged, and the task still reports it.
    static Platform::Task<bool> JoinWalletSyncAsync();
    static Platform::Task<bool> PublishChunksAsync(std::shared_ptr<Wallet> wallet, Platform::CancellationToken cancel = {});
    // The cloud save's publish step; true when the save may go on.
    static Platform::Task<bool> PublishWalletBeforeCloudSaveAsync(std::shared_ptr<Wallet> wallet,
                                                                  Platform::CancellationToken cancel = {});

    // ---- balances from other replies (a null wallet: the profile's) ----
    static void ApplyServerBalance(std::uint32_t coinBalance, std::int64_t coinSeq, std::shared_ptr<Wallet> wallet);
    static void ApplySocialRpcBalance(std::uint32_t authorityBalance, std::int64_t coinSeq, std::shared_ptr<Wallet> wallet);
    static std::uint32_t MergeGameplayWithAuthority(std::uint32_t localCoins, std::uint32_t authorityBalance);

    static std::int64_t LastKnownCoinSeq();
    static std::uint32_t LastKnownCoinBalance();
    static const std::string& PublishRequestId();

    // ---- paid calls ----
    static Platform::Task<EconomyRpcResult> SendChatMessageAsync(std::optional<std::string> requestId,
                                                                 std::optional<std::string> channelId,
                                                                 std::optional<std::string> channelKind,
                                                                 std::optional<std::string> targetUserId,
                                                                 std::optional<std::string> groupId,
                                                                 std::optional<std::string> text,
                                                                 Platform::CancellationToken cancel = {});
    static Platform::Task<EconomyRpcResult> CreateGroupAsync(std::optional<std::string> requestId,
                                                             std::optional<std::string> name,
                                                             std::optional<std::string> description,
                                                             Platform::CancellationToken cancel = {});
    static Platform::Task<EconomyRpcResult> ApplyProfileEditAsync(std::optional<std::string> requestId,
                                                                  std::optional<PlayerProfileEditData> editData,
                                                                  Platform::CancellationToken cancel = {});
    // The payloads, compact JSON in their key order.
    static std::string PublishPayload(const std::string& requestId, std::int64_t lastKnownSeq,
                                      std::uint32_t lastKnownBalance, std::uint32_t clientBalance);
    static std::string SendMessagePayload(const std::optional<std::string>& requestId, const std::optional<std::string>& channelId,
                                          const std::optional<std::string>& channelKind,
                                          const std::optional<std::string>& targetUserId,
                                          const std::optional<std::string>& groupId, const std::optional<std::string>& text);
    static std::string CreateGroupPayload(const std::optional<std::string>& requestId, const std::optional<std::string>& name,
                                          const std::optional<std::string>& description);
    static std::string ProfileEditPayload(const std::optional<std::string>& requestId, const PlayerProfileEditData& edit);

    // ---- wiring ----
    // The wallet of the profile the game holds (null when none); installed at boot.
    using WalletSource = std::function<std::shared_ptr<Wallet>()>;
    static void SetProfileWalletSource(WalletSource source);
    static std::shared_ptr<Wallet> ResolveWallet(std::shared_ptr<Wallet> wallet);
    // A new request id: a random GUID, 8-4-4-4-12 lower-case hexadecimal.
    static std::string NewRequestId();

    static void ResetForTests();
};

}  // namespace Quillmoor::Economy
