-- The economy: the server owns the coin balance. The account wallet holds the balance ("coins")
-- and its sequence ("coin_seq"); both change in one nk.wallet_update, which also writes the
-- ledger, and every change raises the sequence by 1. A new account has 0 and 0.
-- Server functions: "economy_get_wallet", "economy_publish_wallet", "economy_get_config",
-- "profile_apply_edit"; "chat_send_message" (server/chat_messages.lua) and "chat_create_group"
-- (server/chat_groups.lua) use idempotent, charge and credit from here.
-- Every reply carries "success", "coinBalance" and "coinSeq". A "requestId" makes a changing call
-- idempotent: a repeated id of the same user gets the first successful answer again and changes
-- nothing (refusals are not kept, so a refused request may be tried again).
-- The publish takes the device's total as sent: the device earns coins offline, and the server
-- cannot recompute those gains.
-- Other modules call charge(user_id, amount, reason) and credit(user_id, amount, reason).
local nk = require("nakama")
local checks = require("checks")
local is_object, is_whole = checks.is_object, checks.is_whole

local M = {}

local MAX_COINS = 4294967295
local REQUESTS = "economy_requests"
local CONFIG_COLLECTION = "economy"
local CONFIG_KEY = "config"
local SYSTEM_USER = "00000000-0000-0000-0000-000000000000"

-- The built-in price list; the system user's "economy"/"config" object may replace members.
local DEFAULT_CONFIG = {
  schemaVersion = 1,
  configVersion = 1,
  privateMessageCost = 5,
  groupCreationCost = 500,
  groupJoinCost = 0,
  groupMessageCost = 2,
  avatarChangePrices = { ["1"] = 0, ["2"] = 300, ["3"] = 600, ["4"] = 1200, ["5"] = 2000 },
}

local function copy(t)
  local out = {}
  for k, v in pairs(t) do
    out[k] = type(v) == "table" and copy(v) or v
  end
  return out
end

-- A member of the stored price list: the avatar prices an object (each price is checked where
-- it is used), every other member a whole amount of coins.
local function config_value_ok(key, value)
  if key == "avatarChangePrices" then
    return is_object(value)
  end
  return is_whole(value, 0, MAX_COINS)
end

function M.config()
  local config = copy(DEFAULT_CONFIG)
  local ok, objects = pcall(nk.storage_read, { { collection = CONFIG_COLLECTION, key = CONFIG_KEY, user_id = SYSTEM_USER } })
  if ok and objects and objects[1] and is_object(objects[1].value) then
    for key, value in pairs(objects[1].value) do
      if DEFAULT_CONFIG[key] ~= nil and config_value_ok(key, value) then
        config[key] = value
      end
    end
  end
  return config
end

-- ---- the wallet ----

function M.balance(user_id)
  local account = nk.account_get_id(user_id)
  local wallet = account and account.wallet or {}
  local coins = tonumber(wallet.coins) or 0
  local seq = tonumber(wallet.coin_seq) or 0
  if coins < 0 then
    coins = 0
  end
  return coins, seq
end

-- Adds delta (may be negative) to the coins and 1 to the sequence; nil, reason when the balance
-- would go below 0.
local function change(user_id, delta, reason)
  local ok, updated = pcall(nk.wallet_update, user_id, { coins = delta, coin_seq = 1 }, { reason = reason }, true)
  if not ok then
    return nil, tostring(updated)
  end
  return tonumber(updated.coins) or 0, tonumber(updated.coin_seq) or 0
end

function M.charge(user_id, amount, reason)
  if amount <= 0 then
    local coins, seq = M.balance(user_id)
    return true, coins, seq
  end
  local coins, seq = M.balance(user_id)
  if coins < amount then
    return false, coins, seq
  end
  local new_coins, new_seq = change(user_id, -amount, reason)
  if not new_coins then
    local c, s = M.balance(user_id)
    return false, c, s
  end
  return true, new_coins, new_seq
end

function M.credit(user_id, amount, reason)
  if amount <= 0 then
    local coins, seq = M.balance(user_id)
    return true, coins, seq
  end
  local coins = M.balance(user_id)
  if coins + amount > MAX_COINS then
    amount = MAX_COINS - coins
  end
  local new_coins, seq = change(user_id, amount, reason)
  if not new_coins then
    local c, s = M.balance(user_id)
    return false, c, s
  end
  return true, new_coins, seq
end

-- ---- replies ----

local function answer(fields, coins, seq)
  fields.coinBalance = coins
  fields.coinSeq = seq
  return nk.json_encode(fields)
end

local function failure(user_id, code, message)
  local coins, seq = 0, 0
  if type(user_id) == "string" and user_id ~= "" then
    local ok, c, s = pcall(M.balance, user_id)
    if ok then
      coins, seq = c, s
    end
  end
  return answer({ success = false, error_code = code, error = message }, coins, seq)
end

local function bad_input(user_id, message)
  return failure(user_id, "TRANSACTION_FAILED", message)
end

-- The decoded payload and the caller, or nil and the refusal to send.
local function decode(context, payload)
  local user_id = context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return nil, nil, nk.json_encode({ success = false, error_code = "INVALID_ACTION", error = "A user session is required.", coinBalance = 0, coinSeq = 0 })
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or not is_object(input) then
    return nil, user_id, bad_input(user_id, "The payload is not a JSON object.")
  end
  return input, user_id, nil
end

local function valid_request_id(id)
  return type(id) == "string" and #id >= 1 and #id <= 100 and string.match(id, "^[%w%-_]+$") ~= nil
end

-- A kept reply as this module writes it: a JSON object with "success" and a balance in range.
local function reply_ok(reply)
  if type(reply) ~= "string" then
    return false
  end
  local ok, value = pcall(nk.json_decode, reply)
  return ok and is_object(value) and type(value.success) == "boolean" and is_whole(value.coinBalance, 0, MAX_COINS)
    and is_whole(value.coinSeq, 0, 9007199254740991)
end

local function remembered(user_id, request_id)
  local objects = nk.storage_read({ { collection = REQUESTS, key = request_id, user_id = user_id } })
  local record = objects and objects[1]
  if not record then
    return nil
  end
  local reply = type(record.value) == "table" and record.value.reply or nil
  if not reply_ok(reply) then
    nk.logger_warn("economy: the kept reply of request " .. request_id .. " of " .. user_id .. " is malformed; ignored")
    return nil
  end
  return reply
end

local function remember(user_id, request_id, reply)
  nk.storage_write({
    { collection = REQUESTS, key = request_id, user_id = user_id, value = { reply = reply }, permission_read = 0, permission_write = 0 },
  })
  return reply
end

-- Runs body(input, user_id) for a changing call under its request id.
local function idempotent(context, payload, body)
  local input, user_id, refusal = decode(context, payload)
  if refusal then
    return refusal
  end
  if not valid_request_id(input.requestId) then
    return bad_input(user_id, "\"requestId\" is missing or malformed.")
  end
  local earlier = remembered(user_id, input.requestId)
  if earlier then
    return earlier
  end
  local reply, keep = body(input, user_id)
  if keep then
    remember(user_id, input.requestId, reply)
  end
  return reply
end

-- ---- server functions ----

local function get_wallet(context, payload)
  local user_id = context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return failure(nil, "INVALID_ACTION", "A user session is required.")
  end
  local coins, seq = M.balance(user_id)
  return answer({ success = true }, coins, seq)
end

local function publish_wallet(context, payload)
  return idempotent(context, payload, function(input, user_id)
    local client = input.clientCoinBalance
    if not is_whole(client, 0, MAX_COINS)
      or not is_whole(input.lastKnownCoinBalance, 0, MAX_COINS)
      or not is_whole(input.lastKnownCoinSeq, 0, 9007199254740991) then
      return bad_input(user_id, "The wallet amounts are missing or out of range."), false
    end
    local coins, seq = M.balance(user_id)
    local stale = input.lastKnownCoinSeq ~= seq
    local delta = client - coins
    if delta ~= 0 then
      local new_coins, new_seq = change(user_id, delta, "publish")
      if not new_coins then
        return bad_input(user_id, "The wallet could not be updated."), false
      end
      coins, seq = new_coins, new_seq
    end
    return answer({ success = true, applied = delta, stale = stale }, coins, seq), true
  end)
end

local function get_config(context, payload)
  local coins, seq = 0, 0
  if type(context.user_id) == "string" and context.user_id ~= "" then
    coins, seq = M.balance(context.user_id)
  end
  return answer({ success = true, config = M.config() }, coins, seq)
end

-- For the chat's paid send (server/chat_messages.lua): the request-id wrapper and the replies.
M.idempotent = function(context, payload, body)
  return idempotent(context, payload, body)
end
M.answer = function(fields, coins, seq)
  return answer(fields, coins, seq)
end

local function insufficient(user_id, coins, seq)
  return answer({ success = false, error_code = "INSUFFICIENT_COINS", error = "Not enough coins." }, coins, seq)
end

M.insufficient = function(user_id, coins, seq)
  return insufficient(user_id, coins, seq)
end

-- ---- the profile edit, checked as the game checks it ----

local function trim(s)
  return (string.gsub(string.gsub(s, "^%s+", ""), "%s+$", ""))
end

-- The first n characters (code points) of a UTF-8 text.
local function cut(s, n)
  local count, i = 0, 1
  while i <= #s do
    if count == n then
      return string.sub(s, 1, i - 1)
    end
    local b = string.byte(s, i)
    local len = b >= 0xF0 and 4 or b >= 0xE0 and 3 or b >= 0xC0 and 2 or 1
    i = i + len
    count = count + 1
  end
  return s
end

local AVATAR_IDS = 7

-- Characters a name may hold without showing anything: white space, controls and direction marks.
local function invisible(cp)
  return cp <= 0x20 or (cp >= 0x7F and cp <= 0xA0) or cp == 0x61C or cp == 0x1680 or (cp >= 0x2000 and cp <= 0x200A)
    or cp == 0x200E or cp == 0x200F or cp == 0x2028 or cp == 0x2029 or (cp >= 0x202A and cp <= 0x202F)
    or cp == 0x205F or (cp >= 0x2066 and cp <= 0x2069) or cp == 0x3000
end

-- Blank as the game sees a name: nothing visible once the invisible characters are gone; a NUL
-- anywhere makes the whole name unusable.
local function blank_name(name)
  local blank, i, n = true, 1, #name
  while i <= n do
    local b = string.byte(name, i)
    local len = b >= 0xF0 and 4 or b >= 0xE0 and 3 or b >= 0xC0 and 2 or 1
    local cp = len == 1 and b or len == 2 and b % 0x20 or len == 3 and b % 0x10 or b % 0x08
    for k = 1, len - 1 do
      cp = cp * 64 + (string.byte(name, i + k) or 0) % 0x40
    end
    if cp == 0 then
      return true
    end
    if not invisible(cp) then
      blank = false
    end
    i = i + len
  end
  return blank
end

local function validate_edit(input)
  local name = input.displayName
  if type(name) ~= "string" or blank_name(name) then
    return nil, "Display name cannot be empty."
  end
  local instagram = input.instagram
  if instagram ~= nil and type(instagram) ~= "string" then
    return nil, "The Instagram user name is malformed."
  end
  instagram = instagram and trim(instagram) or ""
  if instagram ~= "" then
    instagram = cut(trim((string.gsub(instagram, "^@", ""))), 30)
  end
  local age = input.age
  if age ~= nil and not is_whole(age, -2147483648, 2147483647) then
    return nil, "Age must be a number."
  end
  age = age or 0
  if age < 0 then
    age = 0
  end
  if age ~= 0 and (age < 1 or age > 120) then
    return nil, "Age must be between 1 and 120."
  end
  local avatar = input.avatarId
  if not is_whole(avatar, 1, AVATAR_IDS) then
    avatar = 1
  end
  return { display_name = cut(trim(name), 80), instagram = instagram, age = age, avatar_id = avatar }, nil
end

local function apply_edit(context, payload)
  return idempotent(context, payload, function(input, user_id)
    local edit, problem = validate_edit(input)
    if not edit then
      return failure(user_id, "PROFILE_CHANGE_FAILED", problem), false
    end
    local account = nk.account_get_id(user_id)
    local metadata = is_object(account.user.metadata) and account.user.metadata or {}
    local changes = tonumber(metadata.avatar_change_count) or 0
    local price = 0
    local avatar_changed = (tonumber(metadata.avatar_id) or 1) ~= edit.avatar_id
    if avatar_changed then
      -- The n-th change costs tier n; changes past the last tier cost the last tier.
      local prices = M.config().avatarChangePrices
      local tier, highest = changes + 1, 0
      for key, _ in pairs(prices) do
        local n = tonumber(key)
        if n and n > highest then
          highest = n
        end
      end
      if tier > highest then
        tier = highest
      end
      price = prices[tostring(tier)]
      if not is_whole(price, 0, MAX_COINS) then
        return failure(user_id, "INVALID_AVATAR_CHANGE_TIER", "No price for this avatar change."), false
      end
    end
    local ok, coins, seq = M.charge(user_id, price, "profile_apply_edit")
    if not ok then
      return insufficient(user_id, coins, seq), false
    end
    if avatar_changed then
      changes = changes + 1
    end
    metadata.instagram = edit.instagram
    metadata.age = edit.age
    metadata.avatar_id = edit.avatar_id
    metadata.display_name = edit.display_name
    metadata.avatar_change_count = changes
    local written = pcall(nk.account_update_id, user_id, metadata, nil, edit.display_name)
    if not written then
      if price > 0 then
        M.credit(user_id, price, "profile_apply_edit refund")
      end
      return failure(user_id, "PROFILE_CHANGE_FAILED", "The profile could not be written."), false
    end
    return answer({ success = true, avatarChangeCount = changes }, coins, seq), true
  end)
end

nk.register_rpc(get_wallet, "economy_get_wallet")
nk.register_rpc(publish_wallet, "economy_publish_wallet")
nk.register_rpc(get_config, "economy_get_config")
nk.register_rpc(apply_edit, "profile_apply_edit")

return M
