/*
 * Reports a finished online match to the server and applies the reward it grants to the local
 * wallet. TrySettleAsync checks the match and the connection, works out the outcome and copies
 * what is needed from the state; SettleAsync then makes the call and handles the reply. An empty
 * result means no settlement was applied here, whatever the reason, and the reasons are at most
 * logged.
 */
#include "online/economy/online_match3_reward_settler.h"

#include <algorithm>

#include "home_ui/icons/online_wallet_feedback.h"
#include "online/economy/online_match3_economy_constants.h"
#include "online/economy/online_match3_wallet_mirror.h"
#include "online/online_log.h"
#include "online/online_match3_state.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Online {

// A recorded local loss outweighs the other fields, even a WinnerId naming the local player. After
// that, a missing winner counts as a draw, so this should be asked of finished matches;
// TrySettleAsync checks the phase first.
std::string OnlineMatch3RewardSettler::ResolveOutcome(const OnlineMatch3State& state) {
    if (state.LocalPlayerLost) return "loss";
    if (state.IsDraw || state.WinnerId.empty()) return "draw";
    return state.WinnerId == state.LocalPlayerId ? "win" : "loss";
}

std::string OnlineMatch3RewardSettler::RequestBody(const std::string& settlementId, const OnlineMatch3State& state,
                                                   const std::string& outcome) {
    Json body = Json::object();
    body["settlementId"] = settlementId;
    body["matchId"] = state.MatchId;
    body["outcome"] = outcome;
    // Arena and level are left out of the request when unknown, so the server sees no empty
    // strings for them.
    if (!state.ArenaId.empty()) body["arenaId"] = state.ArenaId;
    if (!state.LevelId.empty()) body["levelId"] = state.LevelId;
    return body.dump();
}

// Not a coroutine itself: the raw state pointer is read before this returns and is not kept.
// Refusals come back as tasks that are already complete.
Platform::Task<std::optional<OnlineMatch3RewardSettler::Settlement>> OnlineMatch3RewardSettler::TrySettleAsync(
    const OnlineMatch3State* state, OnlineMatch3Hub hub) {
    if (!state || state->MatchId.empty() || state->GamePhase != "finished")
        return Platform::Task<std::optional<Settlement>>::FromResult(std::nullopt);
    auto client = hub.client ? hub.client() : nullptr;
    auto session = hub.session ? hub.session() : std::nullopt;
    if (!hub.isConnected || !hub.isConnected() || !client || !session)
        return Platform::Task<std::optional<Settlement>>::FromResult(std::nullopt);
    const std::string outcome = ResolveOutcome(*state);
    const std::string userId = session->UserId();
    // The same match, user and outcome give the same id, such as "m1:u1:win", so a repeated
    // attempt names the same settlement.
    const std::string settlementId = state->MatchId + ":" + userId + ":" + outcome;
    // The state is read now: the mirror may change or go while the call runs.
    return SettleAsync(state->MatchId, RequestBody(settlementId, *state, outcome), userId, outcome, settlementId, std::move(hub));
}

// Expects the hub's client and session functions to be set and to give a value, which
// TrySettleAsync checks before calling. The strings are taken by value so that they live through
// the await.
Platform::Task<std::optional<OnlineMatch3RewardSettler::Settlement>> OnlineMatch3RewardSettler::SettleAsync(
    std::string matchId, std::string body, std::string userId, std::string outcome, std::string settlementId,
    OnlineMatch3Hub hub) {
    auto client = hub.client();
    auto session = hub.session();
    std::string payload;
    try {
        auto result = co_await client->RpcAsync(*session, OnlineMatch3EconomyConstants::RpcSettle, body);
        payload = std::move(result.payload);
    } catch (const std::exception& e) {
        OnlineLog::Warn(std::string("Reward settle RPC failed: ") + e.what());
        co_return std::nullopt;
    }
    if (payload.empty()) co_return std::nullopt;
    Json reply;
    if (!Platform::ParseJsonWithin(payload, 64, reply) || !reply.is_object()) {
        OnlineLog::Warn("Reward settle RPC failed: the reply is not a JSON object");
        co_return std::nullopt;
    }
    if (!OnlineMatch3WalletMirror::Succeeded(reply)) {
        OnlineLog::Warn("Reward settle failed: " + JsonRead::String(reply, "error").value_or(""));
        co_return std::nullopt;
    }
    const std::string now = hub.localUserId ? hub.localUserId() : std::string();
    // The reward belongs to the user who was signed in when the call began. After an account
    // switch nothing is applied or shown.
    if (now != userId) co_return std::nullopt;
    const OnlineMatch3Reply values = OnlineMatch3Reply::Read(reply);
    auto target = OnlineMatch3WalletMirror::Find();
    // Checked before the feedback is queued, so no reward is announced when there is no wallet to
    // receive it.
    if (!target) co_return std::nullopt;
    HomeDesign::Ui_Menus::OnlineWalletFeedback::Enqueue(settlementId, values.coinDelta, values.gemDelta);
    OnlineMatch3WalletMirror::Apply(values, *target, settlementId, GemKeyPrefix + userId, "OnlineMatch3");
    if (values.coinDelta != 0 || values.gemDelta != 0)
        OnlineLog::Info("Rewards applied outcome=" + outcome + " coins=" + std::to_string(values.coinDelta) +
                        " gems=" + std::to_string(values.gemDelta));
    // The wallet got the deltas as the server sent them, while the returned amounts are held at
    // zero or above: a coin delta of -5 is reported as 0, and one of 30 as 30.
    co_return Settlement{matchId, userId, outcome, std::max(0, values.coinDelta), std::max(0, values.gemDelta)};
}

}  // namespace Quillmoor::Online
