// EconomyService: the three paid calls. The server charges in the same call that performs the
// action; the reply's balance goes into the wallet on top of the coins not yet published.
#include <nlohmann/json.hpp>

#include "economy/economy_service.h"

namespace Quillmoor::Economy {

namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes JSON null and its key stays, so a payload has the same keys whatever the
// caller left out. An empty string is a value here: it goes out as "" and not as null.
Json Text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// An indent of -1 puts the text on one line, and characters outside ASCII are written as UTF-8
// instead of escapes. With the replace handler a broken UTF-8 sequence becomes U+FFFD; the default
// handler would throw. Keys appear in the order they were assigned, because Json is the ordered
// variant.
std::string Compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Chat calls: a refusal for too few coins also corrects the wallet to the server's balance.
Platform::Task<EconomyRpcResult> ChatCallFrame(std::string rpcId, std::string payload, Platform::CancellationToken cancel) {
    // The id and payload are taken by value, so they live in the coroutine frame and don't depend
    // on the caller's strings while the call is pending.
    auto call = EconomyService::CallRpcAsync(std::move(rpcId), std::move(payload), cancel);
    EconomyRpcResult result = co_await call;
    // The reply must carry a balance in every case. Given that, a success or a refusal for too few
    // coins is enough, and another failure counts only with a CoinSeq above 0. So such a failure
    // with a balance of 40 and CoinSeq 7 is applied, while the same one with CoinSeq 0 leaves the
    // wallet alone.
    if ((result.Success || result.InsufficientCoins() || result.CoinSeq > 0) && result.CarriesBalance())
        EconomyService::ApplySocialRpcBalance(result.CoinBalance, result.CoinSeq, nullptr);
    co_return result;
}

// Stricter than ChatCallFrame: the balance is applied on success alone, so a refusal goes back to
// the caller with the wallet unchanged, even one for too few coins.
Platform::Task<EconomyRpcResult> ProfileEditFrame(std::string payload, Platform::CancellationToken cancel) {
    auto call = EconomyService::CallRpcAsync(std::string(EconomyConstants::RpcProfileApplyEdit), std::move(payload), cancel);
    EconomyRpcResult result = co_await call;
    if (result.Success && result.CarriesBalance())
        EconomyService::ApplySocialRpcBalance(result.CoinBalance, result.CoinSeq, nullptr);
    co_return result;
}

}  // namespace

std::string EconomyService::SendMessagePayload(const std::optional<std::string>& requestId,
                                               const std::optional<std::string>& channelId,
                                               const std::optional<std::string>& channelKind,
                                               const std::optional<std::string>& targetUserId,
                                               const std::optional<std::string>& groupId,
                                               const std::optional<std::string>& text) {
    Json j;
    j["requestId"] = Text(requestId);
    j["channelId"] = Text(channelId);
    j["channelKind"] = Text(channelKind);
    j["targetUserId"] = Text(targetUserId);
    j["groupId"] = Text(groupId);
    // The message text sits one level down, beside a number v: the text "hi" gives
    // "content":{"v":1,"text":"hi"}.
    Json content;
    content["v"] = 1;
    content["text"] = Text(text);
    j["content"] = content;
    return Compact(j);
}

std::string EconomyService::CreateGroupPayload(const std::optional<std::string>& requestId, const std::optional<std::string>& name,
                                               const std::optional<std::string>& description) {
    Json j;
    j["requestId"] = Text(requestId);
    j["name"] = Text(name);
    j["description"] = Text(description);
    return Compact(j);
}

std::string EconomyService::ProfileEditPayload(const std::optional<std::string>& requestId, const PlayerProfileEditData& edit) {
    Json j;
    j["requestId"] = Text(requestId);
    j["displayName"] = Text(edit.DisplayName);
    j["instagram"] = Text(edit.InstagramUsername);
    j["age"] = edit.Age;
    j["avatarId"] = edit.AvatarId;
    return Compact(j);
}

Platform::Task<EconomyRpcResult> EconomyService::SendChatMessageAsync(std::optional<std::string> requestId,
                                                                      std::optional<std::string> channelId,
                                                                      std::optional<std::string> channelKind,
                                                                      std::optional<std::string> targetUserId,
                                                                      std::optional<std::string> groupId,
                                                                      std::optional<std::string> text,
                                                                      Platform::CancellationToken cancel) {
    // The payload is finished before the frame starts, so the arguments passed by reference to
    // SendMessagePayload need not outlive this method.
    return ChatCallFrame(std::string(EconomyConstants::RpcSendMessage),
                         SendMessagePayload(requestId, channelId, channelKind, targetUserId, groupId, text), std::move(cancel));
}

Platform::Task<EconomyRpcResult> EconomyService::CreateGroupAsync(std::optional<std::string> requestId,
                                                                  std::optional<std::string> name,
                                                                  std::optional<std::string> description,
                                                                  Platform::CancellationToken cancel) {
    return ChatCallFrame(std::string(EconomyConstants::RpcCreateGroup), CreateGroupPayload(requestId, name, description),
                         std::move(cancel));
}

Platform::Task<EconomyRpcResult> EconomyService::ApplyProfileEditAsync(std::optional<std::string> requestId,
                                                                       std::optional<PlayerProfileEditData> editData,
                                                                       Platform::CancellationToken cancel) {
    // Without edit data no server call is made and the wallet isn't touched: the caller gets a
    // task that has already ended, with the error filled in. The check also guards the dereference
    // of editData below.
    if (!editData) {
        EconomyRpcResult missing;
        missing.ErrorCode = std::string(EconomyConstants::ErrorInvalidAction);
        missing.ErrorMessage = "Profile data is missing.";
        return Platform::Task<EconomyRpcResult>::FromResult(std::move(missing));
    }
    return ProfileEditFrame(ProfileEditPayload(requestId, *editData), std::move(cancel));
}

}  // namespace Quillmoor::Economy
