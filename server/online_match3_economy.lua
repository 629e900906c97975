-- The online match economy as functions (this module registers nothing, so the match module can
-- require it): the rewards table, the entry window, the gem balance kept in the player's cloud
-- profile, and the once-only settlement markers. Coins move only through economy.lua.
local nk = require("nakama")
local checks = require("checks")
local economy = require("economy")
local is_object, is_whole = checks.is_object, checks.is_whole

local M = {}

M.COLLECTION = "online_match3"
M.REWARDS_KEY = "rewards"
M.SYSTEM_USER = "00000000-0000-0000-0000-000000000000"

local PROFILE_COLLECTION = "PlayerData"
local PROFILE_KEY = "json_profile_v3"
local WINDOW_KEY = "entry_window"
local MAX_INT32 = 2147483647
local MAX_REVISION = 9007199254740991
local WRITE_ATTEMPTS = 5

-- Our own results; the free entry lets a new player with no coins play.
M.DEFAULT_REWARDS = {
  schemaVersion = 1,
  configVersion = 2,
  entryCoinCost = 0,
  entryGemCost = 0,
  winCoinReward = 50,
  winGemReward = 1,
  lossCoinPenalty = 0,
  lossGemPenalty = 0,
}

local function copy(t)
  local out = {}
  for k, v in pairs(t) do
    out[k] = v
  end
  return out
end

-- Writes the built-in table when the system user has none (create-only, so a seeded or edited
-- table is never replaced).
function M.ensure_rewards()
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = M.REWARDS_KEY, user_id = M.SYSTEM_USER } })
  if ok and objects and objects[1] then
    return
  end
  pcall(nk.storage_write, {
    {
      collection = M.COLLECTION,
      key = M.REWARDS_KEY,
      user_id = M.SYSTEM_USER,
      value = copy(M.DEFAULT_REWARDS),
      version = "*",
      permission_read = 2,
      permission_write = 0,
    },
  })
end

-- The stored table over the defaults; a member of the wrong type or below 0 keeps its default.
function M.rewards()
  local rewards = copy(M.DEFAULT_REWARDS)
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = M.REWARDS_KEY, user_id = M.SYSTEM_USER } })
  if ok and objects and objects[1] and is_object(objects[1].value) then
    for key, value in pairs(objects[1].value) do
      if M.DEFAULT_REWARDS[key] ~= nil and is_whole(value, 0, MAX_INT32) then
        rewards[key] = value
      end
    end
  end
  return rewards
end

local function env_number(context, name, default)
  local env = context and context.env
  local value = env and tonumber(env[name])
  if value and value >= 1 and value == math.floor(value) then
    return value
  end
  return default
end

function M.settings(context)
  return {
    entries_per_window = env_number(context, "online_match3_entries_per_window", 20),
    window_seconds = env_number(context, "online_match3_window_seconds", 3600),
  }
end

function M.now_seconds()
  return math.floor(nk.time() / 1000)
end

-- ---- ids ----

-- Match ids are the server's ("<uuid>.<node>"); anything longer or odder is refused before it
-- becomes part of a storage key.
function M.valid_match_id(id)
  return type(id) == "string" and #id >= 1 and #id <= 80 and string.match(id, "^[%w%.%-_]+$") ~= nil
end

function M.entry_settlement_id(match_id, user_id)
  return match_id .. ":" .. user_id .. ":entry"
end

function M.result_settlement_id(match_id, user_id, outcome)
  return match_id .. ":" .. user_id .. ":" .. outcome
end

-- ---- the entry window ----

local function read_one(collection, key, user_id)
  local objects = nk.storage_read({ { collection = collection, key = key, user_id = user_id } })
  if objects and objects[1] then
    return objects[1]
  end
  return nil
end

-- The caller's entries in the current window: count, window end (seconds), stored version.
function M.window(context, user_id)
  local settings = M.settings(context)
  local now = M.now_seconds()
  local start = now - (now % settings.window_seconds)
  local count, version = 0, nil
  local object = read_one(M.COLLECTION, WINDOW_KEY, user_id)
  if object then
    version = object.version
    local value = object.value
    if is_object(value) and value.start == start and is_whole(value.count, 0, MAX_INT32) then
      count = value.count
    end
  end
  return {
    count = count,
    start = start,
    ends_at = start + settings.window_seconds,
    limit = settings.entries_per_window,
    version = version,
    now = now,
  }
end

-- Counts one entry; retried when another call changed the window object meanwhile.
function M.count_entry(context, user_id)
  for _ = 1, WRITE_ATTEMPTS do
    local w = M.window(context, user_id)
    local ok = pcall(nk.storage_write, {
      {
        collection = M.COLLECTION,
        key = WINDOW_KEY,
        user_id = user_id,
        value = { start = w.start, count = w.count + 1 },
        version = w.version or "*",
        permission_read = 1,
        permission_write = 0,
      },
    })
    if ok then
      return true
    end
  end
  return false
end

-- ---- gems in the cloud profile ----

local function gem_record(doc)
  local wallet = is_object(doc) and doc.Wallet
  local table_ = is_object(wallet) and wallet._currencies
  local gem = is_object(table_) and table_.Gem
  if is_object(gem) then
    return gem
  end
  return nil
end

-- The profile document, its version, the gem amount and the revision; nil and a reason when the
-- stored document is damaged. A player without the document has 0 gems.
function M.read_gems(user_id)
  local ok, object = pcall(read_one, PROFILE_COLLECTION, PROFILE_KEY, user_id)
  if not ok then
    return nil, "the profile could not be read"
  end
  if not object then
    return { doc = nil, version = nil, gems = 0, revision = 0 }
  end
  local doc = object.value
  if not is_object(doc) then
    return nil, "the profile is damaged"
  end
  local gems = 0
  local gem = gem_record(doc)
  if gem then
    if not is_whole(gem.Amount, 0, MAX_INT32) then
      return nil, "the profile's gem amount is damaged"
    end
    gems = gem.Amount
  end
  local revision = doc.onlineEntryRevision
  if not is_whole(revision, 0, MAX_REVISION) then
    revision = 0
  end
  return { doc = doc, version = object.version, gems = gems, revision = revision }
end

local function set_gems(doc, amount)
  local gem = gem_record(doc)
  if not gem then
    doc.Wallet = is_object(doc.Wallet) and doc.Wallet or {}
    doc.Wallet._currencies = is_object(doc.Wallet._currencies) and doc.Wallet._currencies or {}
    gem = {}
    doc.Wallet._currencies.Gem = gem
  end
  gem.Amount = amount
  local list = doc.Wallet._currencyObjects
  if type(list) == "table" then
    for _, item in ipairs(list) do
      if type(item) == "table" and (item._currencyName == "Gem" or item._currencyName == 1) then
        item._amount = amount
      end
    end
  end
end

-- Adds delta gems (negative: a charge, never below 0 when clamp is set). Answers ok, the change
-- made, the new amount, the revision; ok false with "INSUFFICIENT_GEMS" or a reason.
function M.change_gems(user_id, delta, clamp)
  for _ = 1, WRITE_ATTEMPTS do
    local state, reason = M.read_gems(user_id)
    if not state then
      return false, reason
    end
    local change = delta
    if state.gems + change < 0 then
      if not clamp then
        return false, "INSUFFICIENT_GEMS", state
      end
      change = -state.gems
    end
    if state.gems + change > MAX_INT32 then
      change = MAX_INT32 - state.gems
    end
    -- No document: there is no cloud wallet to hold gems.
    if change == 0 or not state.doc then
      return true, 0, state.gems, state.revision
    end
    local doc = state.doc
    set_gems(doc, state.gems + change)
    doc.onlineEntryRevision = state.revision + 1
    local ok = pcall(nk.storage_write, {
      {
        collection = PROFILE_COLLECTION,
        key = PROFILE_KEY,
        user_id = user_id,
        value = doc,
        version = state.version,
        permission_read = 1,
        permission_write = 0,
      },
    })
    if ok then
      return true, change, state.gems + change, state.revision + 1
    end
  end
  return false, "the profile changed too often"
end

-- ---- settlement markers ----

local function marker_key(settlement_id)
  return "settled:" .. settlement_id
end

function M.read_marker(user_id, settlement_id)
  local object = read_one(M.COLLECTION, marker_key(settlement_id), user_id)
  return object and object.value, object and object.version
end

-- Claims the settlement id before anything moves: false when it is already claimed.
function M.claim(user_id, settlement_id)
  local ok = pcall(nk.storage_write, {
    {
      collection = M.COLLECTION,
      key = marker_key(settlement_id),
      user_id = user_id,
      value = { state = "pending" },
      version = "*",
      permission_read = 0,
      permission_write = 0,
    },
  })
  return ok
end

function M.finish(user_id, settlement_id, coin_delta, gem_delta)
  pcall(nk.storage_write, {
    {
      collection = M.COLLECTION,
      key = marker_key(settlement_id),
      user_id = user_id,
      value = { state = "done", coinDelta = coin_delta, gemDelta = gem_delta },
      permission_read = 0,
      permission_write = 0,
    },
  })
end

function M.release(user_id, settlement_id)
  pcall(nk.storage_delete, { { collection = M.COLLECTION, key = marker_key(settlement_id), user_id = user_id } })
end

-- The caller paid the entry of this match (the match module checks it at join).
function M.record_entry(user_id, match_id, settlement_id)
  pcall(nk.storage_write, {
    {
      collection = M.COLLECTION,
      key = "entry:" .. match_id,
      user_id = user_id,
      value = { matchId = match_id, settlementId = settlement_id, paidAt = M.now_seconds() },
      permission_read = 1,
      permission_write = 0,
    },
  })
end

function M.has_paid_entry(user_id, match_id)
  local ok, object = pcall(read_one, M.COLLECTION, "entry:" .. match_id, user_id)
  return ok and object ~= nil
end

function M.read_result(user_id, match_id)
  local ok, object = pcall(read_one, M.COLLECTION, "result:" .. match_id, user_id)
  if ok and object and is_object(object.value) then
    return object.value
  end
  return nil
end

-- The balance members of every reply.
function M.balances(user_id, fields)
  local coins, seq = economy.balance(user_id)
  local state = M.read_gems(user_id)
  fields.coinBalance = coins
  fields.coinSeq = seq
  fields.gemBalance = state and state.gems or 0
  fields.onlineEntryRevision = state and state.revision or 0
  fields.coinDelta = fields.coinDelta or 0
  fields.gemDelta = fields.gemDelta or 0
  return fields
end

return M
