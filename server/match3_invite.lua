-- Friend match challenges: "match3_invite" and the before hook that binds the private matchmaker
-- queue to them. A challenge is one system-owned object per pair of players (read 0, write 0), so
-- only this module sees or changes it; the key is the two user ids in order, joined by ":".
--   {"action","peerId","id","boardId"} -> {"id","status","recipient","boardId","boardError"}
--   "status" reads the pair's challenge, "create" replaces it with a new pending one, "cancel"
--   withdraws or declines it, "accept" (only its recipient) makes it "accepted".
-- A private ticket ("queue" "private") enters the matchmaker only when its "inviteId" names an
-- accepted, unexpired challenge of the caller for two players: a matchmaker matches anyone who
-- sends the same id, so without this a stranger who learned it could take the seat.
local nk = require("nakama")
local checks = require("checks")
local boards = require("online_boards")
local economy = require("economy")
local rules = require("online_match3_economy")
local is_object, is_whole = checks.is_object, checks.is_whole

local M = {}

M.COLLECTION = "online_match3_invites"
-- Challenge id -> the pair's key, so the matchmaker hook finds a ticket's challenge at once.
M.INDEX_COLLECTION = "online_match3_invite_ids"
M.SYSTEM_USER = "00000000-0000-0000-0000-000000000000"
M.DEFAULT_SECONDS = 300

local UUID = "^%x%x%x%x%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%x%x%x%x%x%x%x%x$"
local ACTIONS = { status = true, create = true, cancel = true, accept = true }
local BLOCKED_STATE = 3
local FRIEND_PAGES = 20

local function refuse(text)
  return nk.json_encode({ error = text })
end

local function lifetime(context)
  local env = type(context) == "table" and type(context.env) == "table" and context.env or {}
  local value = tonumber(env.online_match3_invite_seconds)
  if value and value >= 1 and value == math.floor(value) then
    return value
  end
  return M.DEFAULT_SECONDS
end

local function now_seconds()
  return math.floor(nk.time() / 1000)
end

function M.pair_key(a, b)
  if a < b then
    return a .. ":" .. b
  end
  return b .. ":" .. a
end

-- The pair's stored challenge and its version; nil when there is none or it is damaged.
local function read_invite(key)
  local objects = nk.storage_read({ { collection = M.COLLECTION, key = key, user_id = M.SYSTEM_USER } })
  local found = objects and objects[1]
  if not found then
    return nil, nil
  end
  local value = found.value
  if not is_object(value) or type(value.id) ~= "string" or type(value.status) ~= "string" then
    return nil, found.version
  end
  return value, found.version
end

-- Writes only over the version read ("*": only when absent), so two calls racing on one pair
-- cannot both win; false when another call changed it first.
local function write_invite(key, value, version)
  local ok = pcall(nk.storage_write, {
    {
      collection = M.COLLECTION,
      key = key,
      user_id = M.SYSTEM_USER,
      value = value,
      version = version or "*",
      permission_read = 0,
      permission_write = 0,
    },
  })
  return ok
end

local function expired(invite, now)
  return type(invite.expiresAt) ~= "number" or now >= invite.expiresAt
end

-- The record the client reads: a pending or accepted challenge past its time reads "expired", an
-- arena closed meanwhile carries "boardError".
local function answer(invite, now)
  if not invite then
    return nk.json_encode({ status = "none" })
  end
  local status = invite.status
  if (status == "pending" or status == "accepted") and expired(invite, now) then
    status = "expired"
  end
  local out = { id = invite.id, status = status, recipient = invite.recipient, boardId = invite.boardId }
  if (status == "pending" or status == "accepted") and not boards.enabled_board(invite.boardId) then
    out.boardError = "BOARD_UNAVAILABLE"
  end
  return nk.json_encode(out)
end

-- Whether `owner` holds `other` as blocked, as the friend graph keeps it.
local function blocks(owner, other)
  local cursor = nil
  for _ = 1, FRIEND_PAGES do
    local friends, next_cursor = nk.friends_list(owner, 100, BLOCKED_STATE, cursor)
    for _, entry in ipairs(friends or {}) do
      if type(entry) == "table" and type(entry.user) == "table" and entry.user.user_id == other
        and entry.state == BLOCKED_STATE then
        return true
      end
    end
    if type(next_cursor) ~= "string" or next_cursor == "" then
      return false
    end
    cursor = next_cursor
  end
  return false
end

-- The first shortfall of the entry price: the caller's own, then the peer's; nil when both can pay.
local function price_shortfall(user_id, peer_id)
  local price = rules.rewards()
  local function short(who)
    if price.entryCoinCost > 0 and economy.balance(who) < price.entryCoinCost then
      return "INSUFFICIENT_COINS"
    end
    if price.entryGemCost > 0 then
      local gems = rules.read_gems(who)
      if not gems or gems.gems < price.entryGemCost then
        return "INSUFFICIENT_GEMS"
      end
    end
    return nil
  end
  local own = short(user_id)
  if own then
    return own
  end
  local peer = short(peer_id)
  if peer then
    return "PEER_" .. peer
  end
  return nil
end

local function check_peer(user_id, peer_id)
  if type(peer_id) ~= "string" or string.len(peer_id) ~= 36 or not string.match(peer_id, UUID) then
    return "peerId must be a user id."
  end
  if peer_id == user_id then
    return "peerId must name another user."
  end
  local ok, users = pcall(nk.users_get_id, { peer_id })
  if not ok or type(users) ~= "table" or not users[1] then
    return "peerId names no user."
  end
  return nil
end

local function create(context, input, key, invite, version, now)
  local user_id, peer_id = context.user_id, input.peerId
  local board_id = input.boardId
  if not is_whole(board_id, 1, 2147483647) then
    return refuse("boardId must be an arena id.")
  end
  if input.id ~= nil and type(input.id) ~= "string" then
    return refuse("id must be a challenge id.")
  end
  if not boards.enabled_board(board_id) then
    return refuse("BOARD_UNAVAILABLE")
  end
  if blocks(user_id, peer_id) or blocks(peer_id, user_id) then
    return refuse("blocked")
  end
  local shortfall = price_shortfall(user_id, peer_id)
  if shortfall then
    return refuse(shortfall)
  end
  -- The new challenge replaces the pair's last one (the prior id the caller names, or an older
  -- one it never saw): one challenge per pair.
  local fresh = {
    id = nk.uuid_v4(),
    sender = user_id,
    recipient = peer_id,
    boardId = board_id,
    status = "pending",
    createdAt = now,
    expiresAt = now + lifetime(context),
    updatedAt = now,
  }
  if not write_invite(key, fresh, version) then
    return refuse("The challenge changed meanwhile; try again.")
  end
  pcall(nk.storage_write, {
    {
      collection = M.INDEX_COLLECTION,
      key = fresh.id,
      user_id = M.SYSTEM_USER,
      value = { pair = key },
      permission_read = 0,
      permission_write = 0,
    },
  })
  if invite then
    pcall(nk.storage_delete, { { collection = M.INDEX_COLLECTION, key = invite.id, user_id = M.SYSTEM_USER } })
  end
  return answer(fresh, now)
end

local function change(context, input, key, invite, version, now)
  if type(input.id) ~= "string" or input.id == "" then
    return refuse("id must be a challenge id.")
  end
  if not invite or invite.id ~= input.id then
    return refuse("invitation expired")
  end
  local status = invite.status
  if input.action == "cancel" then
    if status ~= "pending" and status ~= "accepted" then
      return answer(invite, now)
    end
    invite.status = invite.sender == context.user_id and "cancelled" or "declined"
  else
    if invite.recipient ~= context.user_id then
      return refuse("Only the challenged player may accept.")
    end
    if status ~= "pending" or expired(invite, now) then
      return refuse("invitation expired")
    end
    if not boards.enabled_board(invite.boardId) then
      return refuse("BOARD_UNAVAILABLE")
    end
    local shortfall = price_shortfall(context.user_id, invite.sender)
    if shortfall then
      return refuse(shortfall)
    end
    invite.status = "accepted"
    -- The two searches start now; their tickets must come within the challenge's time.
    invite.expiresAt = now + lifetime(context)
  end
  invite.updatedAt = now
  if not write_invite(key, invite, version) then
    return refuse("The challenge changed meanwhile; try again.")
  end
  return answer(invite, now)
end

local function match3_invite(context, payload)
  local user_id = context and context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return refuse("A user session is needed.")
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or not is_object(input) then
    return refuse("The payload is not a JSON object.")
  end
  if type(input.action) ~= "string" or not ACTIONS[input.action] then
    return refuse("action must be status, create, cancel or accept.")
  end
  local wrong = check_peer(user_id, input.peerId)
  if wrong then
    return refuse(wrong)
  end
  local key = M.pair_key(user_id, input.peerId)
  local invite, version = read_invite(key)
  local now = now_seconds()
  if input.action == "status" then
    return answer(invite, now)
  end
  if input.action == "create" then
    return create(context, input, key, invite, version, now)
  end
  return change(context, input, key, invite, version, now)
end

-- ---- the private queue ----

local function ticket_refusal(context, add)
  local props = type(add.string_properties) == "table" and add.string_properties or {}
  local query = type(add.query) == "string" and add.query or ""
  local private = props.queue == "private"
  -- A public ticket may not reach into a private queue through its query or properties either.
  if not private then
    if props.inviteId ~= nil or string.find(query, "inviteId", 1, true) or string.find(query, "private", 1, true) then
      return "A private ticket needs an accepted challenge."
    end
    return nil
  end
  local invite_id = props.inviteId
  if type(invite_id) ~= "string" or string.len(invite_id) ~= 36 or not string.match(invite_id, UUID) then
    return "A private ticket needs an accepted challenge."
  end
  if props.playerCount ~= "2" or add.min_count ~= 2 or add.max_count ~= 2 then
    return "A private ticket is for two players."
  end
  if string.find(query, "+properties.inviteId:" .. invite_id, 1, true) == nil then
    return "A private ticket must ask for its own challenge."
  end
  local user_id = context and context.user_id
  if type(user_id) ~= "string" then
    return "A user session is needed."
  end
  local index = nk.storage_read({ { collection = M.INDEX_COLLECTION, key = invite_id, user_id = M.SYSTEM_USER } })
  local pair = index and index[1] and is_object(index[1].value) and index[1].value.pair
  if type(pair) ~= "string" then
    return "A private ticket needs an accepted challenge."
  end
  local invite = read_invite(pair)
  if not invite or invite.id ~= invite_id or (invite.sender ~= user_id and invite.recipient ~= user_id) then
    return "A private ticket needs an accepted challenge."
  end
  if invite.status ~= "accepted" or expired(invite, now_seconds()) then
    return "invitation expired"
  end
  return nil
end

-- Refused tickets never reach the pool: the hook's error is the client's answer.
local function before_matchmaker_add(context, envelope)
  local add = type(envelope) == "table" and envelope.matchmaker_add
  if type(add) ~= "table" then
    return envelope
  end
  local refusal = ticket_refusal(context, add)
  if refusal then
    error(refusal)
  end
  return envelope
end

M.ticket_refusal = ticket_refusal

nk.register_rpc(match3_invite, "match3_invite")
nk.register_rt_before(before_matchmaker_add, "MatchmakerAdd")

return M
