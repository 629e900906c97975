#pragma once
// The one record every economy server call comes back as, and the economy's server names.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmoor::Economy {

struct EconomyRpcResult {
    bool Success = false;
    std::string ErrorCode;     // empty when none
    std::string ErrorMessage;  // the server's or the client's text
    std::uint32_t CoinBalance = 0;
    std::int64_t CoinSeq = 0;
    std::string MessageId;
    std::string GroupId;
    std::int32_t AvatarChangeCount = 0;
    std::int64_t Applied = 0;  // passed on; the client does not act on it
    bool Stale = false;        // passed on; the client does not act on it
    // The reply named both the balance and its sequence. A reply without them must never set the
    // coins: read as 0 it would wipe them.
    bool HasCoinBalance = false;
    bool HasCoinSeq = false;

    bool InsufficientCoins() const;
    bool CarriesBalance() const { return HasCoinBalance && HasCoinSeq; }
};

struct EconomyConstants {
    static constexpr std::string_view RpcGetWallet = "economy_get_wallet";
    static constexpr std::string_view RpcPublishWallet = "economy_publish_wallet";
    static constexpr std::string_view RpcGetConfig = "economy_get_config";
    static constexpr std::string_view RpcSendMessage = "chat_send_message";
    static constexpr std::string_view RpcCreateGroup = "chat_create_group";
    static constexpr std::string_view RpcProfileApplyEdit = "profile_apply_edit";
    static constexpr std::string_view RpcProfileCloudSave = "profile_cloud_save";
    static constexpr std::string_view ErrorInsufficientCoins = "INSUFFICIENT_COINS";
    static constexpr std::string_view ErrorInvalidAction = "INVALID_ACTION";
    static constexpr std::string_view ErrorTransactionFailed = "TRANSACTION_FAILED";
    static constexpr std::string_view ErrorMessageSendFailed = "MESSAGE_SEND_FAILED";
    static constexpr std::string_view ErrorInvalidAvatarChangeTier = "INVALID_AVATAR_CHANGE_TIER";
    static constexpr std::string_view ErrorEconomyConfigUnavailable = "ECONOMY_CONFIG_UNAVAILABLE";
    static constexpr std::string_view ErrorGroupCreateFailed = "GROUP_CREATE_FAILED";
    static constexpr std::string_view ErrorProfileChangeFailed = "PROFILE_CHANGE_FAILED";
};

}  // namespace Quillmoor::Economy
