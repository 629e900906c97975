-- The online match economy's server functions: "online_match3_entry_status",
-- "online_match3_pay_entry" and "online_match3_settle". Every settlement id names its match and
-- the caller and is paid once: a create-only marker among the caller's own storage objects claims
-- it before anything moves, and a repeat answers the first payment's deltas with the current
-- balances. Results are paid from the match's own record, never from the client's word.
local nk = require("nakama")
local checks = require("checks")
local economy = require("economy")
local rules = require("online_match3_economy")
local is_object, is_whole = checks.is_object, checks.is_whole

local MAX_GEM_COST = 2147483647

local function refuse(code, message)
  return nk.json_encode({ success = false, error_code = code, error = message })
end

local function decode(context, payload)
  local user_id = context and context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return nil, refuse("INVALID_SESSION", "A user session is needed.")
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or not is_object(input) then
    return nil, refuse("INVALID_PAYLOAD", "The payload is not a JSON object.")
  end
  return input, nil
end

-- The answer to a settlement id already claimed: the first payment's deltas, current balances.
local function repeat_answer(user_id, marker)
  if marker.state ~= "done" then
    return refuse("SETTLEMENT_IN_PROGRESS", "This payment is still being made.")
  end
  local fields = { success = true }
  fields.coinDelta = is_whole(marker.coinDelta, -MAX_GEM_COST, MAX_GEM_COST) and marker.coinDelta or 0
  fields.gemDelta = is_whole(marker.gemDelta, -MAX_GEM_COST, MAX_GEM_COST) and marker.gemDelta or 0
  return nk.json_encode(rules.balances(user_id, fields))
end

-- Claims the settlement id for this call; nil when claimed, else the answer for a payment that
-- another call made (or is still making).
local function claim_or_answer(user_id, settlement_id, busy_text)
  if rules.claim(user_id, settlement_id) then
    return nil
  end
  local again = rules.read_marker(user_id, settlement_id)
  if again then
    return repeat_answer(user_id, again)
  end
  return refuse("SETTLEMENT_IN_PROGRESS", busy_text)
end

local function entry_status(context, payload)
  local user_id = context and context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return refuse("INVALID_SESSION", "A user session is needed.")
  end
  local rewards = rules.rewards()
  local w = rules.window(context, user_id)
  return nk.json_encode({
    success = true,
    canEnter = w.count < w.limit,
    gemCost = rewards.entryGemCost,
    coinCost = rewards.entryCoinCost,
    windowEndsAt = w.ends_at,
    serverTime = w.now,
  })
end

local function pay_entry(context, payload)
  local input, refusal = decode(context, payload)
  if not input then
    return refusal
  end
  local user_id = context.user_id
  local match_id, settlement_id = input.matchId, input.settlementId
  if not rules.valid_match_id(match_id) or type(settlement_id) ~= "string" then
    return refuse("INVALID_PAYLOAD", "matchId and settlementId are needed.")
  end
  if settlement_id ~= rules.entry_settlement_id(match_id, user_id) then
    return refuse("INVALID_SETTLEMENT", "The settlement id does not name this match and player.")
  end
  local max_gem_cost = input.maxGemCost
  if max_gem_cost == nil then
    max_gem_cost = 0
  end
  if not is_whole(max_gem_cost, 0, MAX_GEM_COST) then
    return refuse("INVALID_PAYLOAD", "maxGemCost is not a whole number of gems.")
  end

  local marker = rules.read_marker(user_id, settlement_id)
  if marker then
    return repeat_answer(user_id, marker)
  end

  local rewards = rules.rewards()
  local coin_cost, gem_cost = rewards.entryCoinCost, rewards.entryGemCost
  if max_gem_cost < gem_cost then
    return refuse("ENTRY_PRICE_CHANGED", "The entry price has changed.")
  end
  local w = rules.window(context, user_id)
  if w.count >= w.limit then
    return refuse("ENTRY_LIMIT_REACHED", "No more entries in this window.")
  end
  local coins = economy.balance(user_id)
  if coins < coin_cost then
    return refuse("INSUFFICIENT_COINS", "Not enough coins.")
  end
  local gems, reason = rules.read_gems(user_id)
  if not gems then
    return refuse("PROFILE_UNREADABLE", reason)
  end
  if gems.gems < gem_cost then
    return refuse("INSUFFICIENT_GEMS", "Not enough gems.")
  end

  local answer = claim_or_answer(user_id, settlement_id, "This payment is still being made.")
  if answer then
    return answer
  end

  local charged = economy.charge(user_id, coin_cost, "online_match3_entry")
  if not charged then
    rules.release(user_id, settlement_id)
    return refuse("INSUFFICIENT_COINS", "Not enough coins.")
  end
  local gem_delta = 0
  if gem_cost > 0 then
    local ok, change = rules.change_gems(user_id, -gem_cost, false)
    if not ok then
      economy.credit(user_id, coin_cost, "online_match3_entry_refund")
      rules.release(user_id, settlement_id)
      if change == "INSUFFICIENT_GEMS" then
        return refuse("INSUFFICIENT_GEMS", "Not enough gems.")
      end
      return refuse("PROFILE_UNREADABLE", tostring(change))
    end
    gem_delta = change
  end
  rules.count_entry(context, user_id)
  rules.record_entry(user_id, match_id, settlement_id)
  rules.finish(user_id, settlement_id, -coin_cost, gem_delta)
  return nk.json_encode(rules.balances(user_id, { success = true, coinDelta = -coin_cost, gemDelta = gem_delta }))
end

local OUTCOMES = { win = true, loss = true, draw = true }

local function settle(context, payload)
  local input, refusal = decode(context, payload)
  if not input then
    return refusal
  end
  local user_id = context.user_id
  local match_id, settlement_id, outcome = input.matchId, input.settlementId, input.outcome
  if not rules.valid_match_id(match_id) or type(settlement_id) ~= "string" or type(outcome) ~= "string" then
    return refuse("INVALID_PAYLOAD", "matchId, settlementId and outcome are needed.")
  end
  if not OUTCOMES[outcome] or settlement_id ~= rules.result_settlement_id(match_id, user_id, outcome) then
    return refuse("INVALID_SETTLEMENT", "The settlement id does not name this match, player and outcome.")
  end
  local result = rules.read_result(user_id, match_id)
  if not result then
    return refuse("MATCH_NOT_FINISHED", "The match has no result yet.")
  end
  if result.outcome ~= outcome then
    return refuse("OUTCOME_MISMATCH", "The match ended otherwise.")
  end

  local marker = rules.read_marker(user_id, settlement_id)
  if marker then
    return repeat_answer(user_id, marker)
  end
  local answer = claim_or_answer(user_id, settlement_id, "This settlement is still being made.")
  if answer then
    return answer
  end

  local rewards = rules.rewards()
  local coin_delta, gem_delta = 0, 0
  if outcome == "win" then
    local before = economy.balance(user_id)
    local ok, after = economy.credit(user_id, rewards.winCoinReward, "online_match3_win")
    if ok then
      coin_delta = after - before
    end
    local gems_ok, change = rules.change_gems(user_id, rewards.winGemReward, true)
    if gems_ok then
      gem_delta = change
    end
  elseif outcome == "loss" then
    local coins = economy.balance(user_id)
    local penalty = math.min(rewards.lossCoinPenalty, coins)
    local ok = economy.charge(user_id, penalty, "online_match3_loss")
    if ok then
      coin_delta = -penalty
    end
    local gems_ok, change = rules.change_gems(user_id, -rewards.lossGemPenalty, true)
    if gems_ok then
      gem_delta = change
    end
  end
  rules.finish(user_id, settlement_id, coin_delta, gem_delta)
  return nk.json_encode(rules.balances(user_id, { success = true, coinDelta = coin_delta, gemDelta = gem_delta }))
end

rules.ensure_rewards()
nk.register_rpc(entry_status, "online_match3_entry_status")
nk.register_rpc(pay_entry, "online_match3_pay_entry")
nk.register_rpc(settle, "online_match3_settle")
