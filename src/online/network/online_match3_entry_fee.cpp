/*
 * Asks the server to charge one match's entry and turns the reply into a paid flag or a text for
 * the player. It checks the connection, sends the settlement id and the confirmed price limit,
 * then reads the JSON answer; a payment counts only if the same account is still active
 * afterwards.
 */
#include "online/network/online_match3_entry_fee.h"

#include "online/online_log.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Online {

std::int32_t OnlineMatch3EntryFee::ApprovedGemCost = 0;

namespace {
const char* const kNoConnection = "اتصال به سرور برقرار نیست.";
const char* const kPayFailed = "پرداخت ورودی ناموفق بود.";
const char* const kPayFailedRetry = "پرداخت ورودی ناموفق بود.\nلطفاً دوباره تلاش کنید.";
const char* const kAccountChanged = "حساب کاربری تغییر کرده است.";
}  // namespace

// Match "m1" and user "u7" give "m1:u7:entry".
std::string OnlineMatch3EntryFee::SettlementId(const std::string& matchId, const std::string& userId) {
    return matchId + ":" + userId + ":entry";
}

// `matchId` and `hub` are taken by value because the coroutine can outlive the caller's own
// copies.
Platform::Task<OnlineMatch3EntryFee::PayResult> OnlineMatch3EntryFee::TryPayEntryAsync(std::string matchId,
                                                                                       OnlineMatch3Hub hub) {
    if (matchId.empty()) co_return PayResult{false, "matchId missing"};
    auto client = hub.client ? hub.client() : nullptr;
    auto session = hub.session ? hub.session() : std::nullopt;
    if (!hub.isConnected || !hub.isConnected() || !client || !session) co_return PayResult{false, kNoConnection};
    const std::string userId = session->UserId();
    const std::string settlementId = SettlementId(matchId, userId);
    Json request;
    request["settlementId"] = settlementId;
    request["matchId"] = matchId;
    request["maxGemCost"] = ApprovedGemCost;

    Json reply;
    std::string payload;
    try {
        auto call = client->RpcAsync(*session, RpcPayEntry, request.dump());
        auto result = co_await call;
        payload = std::move(result.payload);
        if (payload.empty()) co_return PayResult{false, kPayFailed};
    } catch (const std::exception& e) {
        OnlineLog::Warn(std::string("Entry fee RPC failed: ") + e.what());
        co_return PayResult{false, kPayFailedRetry};
    }
    if (!Platform::ParseJsonWithin(payload, 64, reply) || !reply.is_object()) {
        OnlineLog::Warn("Entry fee RPC failed: the reply is not a JSON object");
        co_return PayResult{false, kPayFailedRetry};
    }
    // A missing "success" counts as a refusal.
    if (JsonRead::Bool(reply, "success").value_or(false)) {
        // The account may have changed during the wait; a fee paid by the former user must not
        // admit the new one.
        const std::string now = hub.localUserId ? hub.localUserId() : std::string();
        if (now != userId) co_return PayResult{false, kAccountChanged};
        co_return PayResult{true, {}};
    }
    // The server's "error" text comes first, then "message", then the general one, so a refusal
    // has a text to show.
    std::string text = JsonRead::String(reply, "error").value_or("");
    if (text.empty()) text = JsonRead::String(reply, "message").value_or("");
    co_return PayResult{false, text.empty() ? std::string(kPayFailed) : text};
}

}  // namespace Quillmoor::Online
