/*
 * Asks the server for the entry status and pays the entry fee of a match, then brings the local
 * wallet in line with the reply. TryPayEntryAsync goes from the connection check through the
 * memory of paid settlements to the RPC, and after a successful reply it updates the wallet and
 * remembers the settlement. That memory and the approved gem price are static, so they are shared
 * by all callers until ResetStatics clears them. TryAffordLocally is a separate check against the
 * local wallet that sends nothing.
 */
#include "online/economy/online_match3_entry_fee.h"

#include <algorithm>
#include <stdexcept>

#include "economy/wallet.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "online/economy/online_match3_rewards_config.h"
#include "online/economy/online_match3_texts.h"
#include "online/economy/online_match3_wallet_mirror.h"
#include "online/online_log.h"
#include "platform/util/json_reader.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Online {

std::int32_t OnlineMatch3EntryFee::ApprovedGemCost = 0;
std::map<std::string, std::deque<std::string>> OnlineMatch3EntryFee::_paid;

namespace {
std::string Lower(std::string s) {
    // The character is taken as unsigned because std::tolower has undefined behaviour for negative
    // values, which bytes of non-ASCII text can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
// Just the text is lowered, so `part` must be given in lower case.
bool Contains(const std::string& text, const char* part) { return Lower(text).find(part) != std::string::npos; }

// Fills the first "{0}" alone; a text without it is returned as it is.
std::string Format(std::string text, std::int32_t value) {
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}
}  // namespace

void OnlineMatch3EntryFee::ResetStatics() {
    ApprovedGemCost = 0;
    _paid.clear();
}

std::string OnlineMatch3EntryFee::SettlementId(const std::string& matchId, const std::string& userId) {
    return matchId + ":" + userId + ":entry";
}

bool OnlineMatch3EntryFee::WasPaid(const std::string& userId, const std::string& settlementId) {
    auto it = _paid.find(userId);
    return it != _paid.end() && std::find(it->second.begin(), it->second.end(), settlementId) != it->second.end();
}

// Ids are kept per user in the order they were paid. A repeated id is not added again and keeps
// its old place.
void OnlineMatch3EntryFee::RememberPaid(const std::string& userId, const std::string& settlementId) {
    auto& ids = _paid[userId];
    if (std::find(ids.begin(), ids.end(), settlementId) != ids.end()) return;
    // With PaidMemory at 64, the 65th id of a user pushes out the first. A payment forgotten this
    // way goes to the server again.
    ids.push_back(settlementId);
    while (ids.size() > PaidMemory) ids.pop_front();
}

// Known refusals are tried first, by code or by wording, then an empty text gets the general
// failure message, and anything else reaches the player as the server wrote it. The code
// "INSUFFICIENT_COINS" gives NotEnoughCoins whatever the text says.
std::string OnlineMatch3EntryFee::MapPayEntryError(const std::string& code, const std::string& text) {
    if (Lower(code) == "insufficient_coins" || Contains(text, "not enough coins")) return OnlineEconomyTexts::NotEnoughCoins;
    if (Lower(code) == "insufficient_gems" || Contains(text, "not enough gems")) return OnlineEconomyTexts::NotEnoughGems;
    if (code == "ENTRY_PRICE_CHANGED") return OnlineEconomyTexts::EntryPriceChanged;
    if (text.empty()) return OnlineEconomyTexts::PayFailed;
    return text;
}

// Every failure, from a missing session to an unreadable reply, is thrown with the same player
// text, so callers must catch. TryPayEntryAsync returns its refusals instead.
Platform::Task<Json> OnlineMatch3EntryFee::GetEntryStatusAsync(OnlineMatch3Hub hub) {
    auto client = hub.client ? hub.client() : nullptr;
    auto session = hub.session ? hub.session() : std::nullopt;
    if (!hub.isConnected || !hub.isConnected() || !client || !session) throw std::runtime_error(OnlineEconomyTexts::StatusFailed);
    std::string payload;
    try {
        auto result = co_await client->RpcAsync(*session, RpcEntryStatus, "{}");
        payload = std::move(result.payload);
    } catch (const std::exception&) {
        throw std::runtime_error(OnlineEconomyTexts::StatusFailed);
    }
    Json reply;
    if (!Platform::ParseJsonWithin(payload, 64, reply) || !reply.is_object() || !OnlineMatch3WalletMirror::Succeeded(reply))
        throw std::runtime_error(OnlineEconomyTexts::StatusFailed);
    co_return reply;
}

// Both parameters are taken by value because the coroutine goes on using them after the await,
// when the caller's own objects may be gone.
Platform::Task<OnlineMatch3EntryFee::PayResult> OnlineMatch3EntryFee::TryPayEntryAsync(std::string matchId,
                                                                                       OnlineMatch3Hub hub) {
    if (matchId.empty()) co_return PayResult{false, "matchId missing"};
    auto client = hub.client ? hub.client() : nullptr;
    auto session = hub.session ? hub.session() : std::nullopt;
    if (!hub.isConnected || !hub.isConnected() || !client || !session) co_return PayResult{false, OnlineEconomyTexts::NoConnection};
    // The user is fixed before the call. The settlement id, the wallet update and the paid memory
    // all refer to this user, not to whoever is signed in when the reply arrives.
    const std::string userId = session->UserId();
    const std::string settlementId = SettlementId(matchId, userId);
    // Paid already in this process (matchmaking, then the join, then a resume): no second call.
    if (WasPaid(userId, settlementId)) co_return PayResult{true, {}};
    Json request;
    request["settlementId"] = settlementId;
    request["matchId"] = matchId;
    // Tells the server the highest price the player agreed to. It is 0 until a caller sets
    // ApprovedGemCost.
    request["maxGemCost"] = ApprovedGemCost;

    Json reply;
    std::string payload;
    try {
        auto result = co_await client->RpcAsync(*session, RpcPayEntry, request.dump());
        payload = std::move(result.payload);
    } catch (const std::exception& e) {
        OnlineLog::Warn(std::string("Entry fee RPC failed: ") + e.what());
        co_return PayResult{false, OnlineEconomyTexts::PayFailedRetry};
    }
    if (payload.empty()) co_return PayResult{false, OnlineEconomyTexts::PayFailed};
    if (!Platform::ParseJsonWithin(payload, 64, reply) || !reply.is_object()) {
        OnlineLog::Warn("Entry fee RPC failed: the reply is not a JSON object");
        co_return PayResult{false, OnlineEconomyTexts::PayFailedRetry};
    }
    if (!OnlineMatch3WalletMirror::Succeeded(reply))
        co_return PayResult{false, MapPayEntryError(OnlineMatch3WalletMirror::ErrorCode(reply), OnlineMatch3WalletMirror::ErrorText(reply))};

    const OnlineMatch3Reply values = OnlineMatch3Reply::Read(reply);
    const std::string now = hub.localUserId ? hub.localUserId() : std::string();
    // If the account changed during the call, the reply must not touch the wallet of the new user.
    // The payment is not remembered either, so a later attempt by the first user asks the server
    // again. A hub without localUserId yields an empty id, which also counts as a change for any
    // non-empty user.
    if (now != userId) co_return PayResult{false, OnlineEconomyTexts::AccountChanged};
    HomeDesign::Ui_Menus::OnlineWalletFeedback::Enqueue(settlementId, values.coinDelta, values.gemDelta);
    ApplyWalletFromRpc(reply, settlementId, userId);
    // Remembered after a successful reply alone, so a refused or failed payment can be tried
    // again.
    RememberPaid(userId, settlementId);
    if (values.coinDelta != 0 || values.gemDelta != 0)
        OnlineLog::Info("Entry fee paid coins=" + std::to_string(values.coinDelta) + " gems=" + std::to_string(values.gemDelta) +
                        " match=" + matchId);
    co_return PayResult{true, {}};
}

void OnlineMatch3EntryFee::ApplyWalletFromRpc(const Json& reply, const std::string& settlementId, const std::string& userId) {
    const OnlineMatch3Reply values = OnlineMatch3Reply::Read(reply);
    auto target = OnlineMatch3WalletMirror::Find();
    // Without a wallet to write to, the entry revision is not reported either.
    if (!target) return;
    // The key ends in the user id, so the record of applied entries is separate for each account.
    OnlineMatch3WalletMirror::Apply(values, *target, settlementId, AppliedKeyPrefix + userId, "OnlineMatch3Entry");
    if (auto* hub = Quillmoor::Nakama::NakamaController::Instance()) hub->Cloud().ObserveOnlineEntryRevision(userId, values.onlineEntryRevision);
}

bool OnlineMatch3EntryFee::TryAffordLocally(const OnlineMatch3RewardsConfig* config, const Economy::Wallet* wallet,
                                            std::string& message) {
    message.clear();
    // With no config or no wallet there is nothing to compare, so the player is let through and
    // the server decides. Costs below 1 count as free.
    if (!config || !wallet || (config->EntryCoinCost < 1 && config->EntryGemCost < 1)) return true;
    // Holding exactly the price is enough: a cost of 100 passes with 100 coins and fails with 99.
    // Coins are checked before gems, so a player short of both is told about the coins.
    if (config->EntryCoinCost > 0 &&
        static_cast<std::int64_t>(config->EntryCoinCost) > wallet->GetAmount(Economy::CurrencyName::Coin)) {
        message = Format(OnlineEconomyTexts::NeedCoins, config->EntryCoinCost);
        return false;
    }
    if (config->EntryGemCost > 0 &&
        static_cast<std::int64_t>(config->EntryGemCost) > wallet->GetAmount(Economy::CurrencyName::Gem)) {
        message = Format(OnlineEconomyTexts::NeedGems, config->EntryGemCost);
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Online
