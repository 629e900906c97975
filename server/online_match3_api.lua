-- The online match's server functions and the matchmaker's matched hook (registration only; the
-- match itself is online_match3.lua).
-- "match3_create" {"playerCount","fillBots","targetScore"}: a match with the caller in the first
-- seat and bots, or open seats, in the others.
-- "match3_resume" "{}": the caller's running match, or the final state of the one that finished
-- since, or {}.
local nk = require("nakama")
local boards = require("online_boards")
local levels = require("online_match3_levels")

local COLLECTION = "online_match3"

local function decode(payload)
  if type(payload) ~= "string" or payload == "" then return {} end
  local ok, value = pcall(nk.json_decode, payload)
  if ok and type(value) == "table" then return value end
  return nil
end

local function write_active(user_id, match_id)
  pcall(nk.storage_write, { {
    collection = COLLECTION, key = "active", user_id = user_id, permission_read = 1, permission_write = 0,
    value = { matchId = match_id, finished = false },
  } })
end

local function no_boards()
  return nk.json_encode({ error = "NO_ENABLED_BOARDS", message = "no online arena is open" })
end

local function match3_create(context, payload)
  local request = decode(payload)
  if request == nil then return nk.json_encode({ error = "INVALID_REQUEST", message = "payload is not an object" }) end
  if context.user_id == nil or context.user_id == "" then
    return nk.json_encode({ error = "INVALID_REQUEST", message = "no caller" })
  end
  local count = request.playerCount == 4 and 4 or 2
  local target = request.targetScore
  if type(target) ~= "number" or target ~= math.floor(target) or target < 1 or target > 2147483647 then target = nil end
  -- The seed draws the level and the arena here, so the answer names what the match plays.
  local seed = tonumber(string.sub(string.gsub(nk.uuid_v4(), "-", ""), 1, 7), 16) or 1
  local arena = boards.pick_enabled_board(seed)
  if arena == nil then return no_boards() end
  local level_id = levels.order[(seed % #levels.order) + 1]
  local match_id = nk.match_create("online_match3", {
    players = { context.user_id }, playerCount = count, fillBots = request.fillBots == true, targetScore = target,
    seed = seed, levelId = level_id, arenaId = arena.boardId,
  })
  write_active(context.user_id, match_id)
  return nk.json_encode({
    matchId = match_id, levelId = level_id, arenaId = tostring(arena.boardId),
    arenaDisplayNumber = arena.displayNumber, arenaDisplayName = arena.name,
  })
end

local function match3_resume(context, payload)
  if context.user_id == nil or context.user_id == "" then return "{}" end
  local ok, objects = pcall(nk.storage_read, { { collection = COLLECTION, key = "active", user_id = context.user_id } })
  if not ok or type(objects) ~= "table" or objects[1] == nil or type(objects[1].value) ~= "table" then return "{}" end
  local active = objects[1].value
  if type(active.matchId) ~= "string" or active.matchId == "" then return "{}" end
  if active.finished and type(active.result) == "table" then
    return nk.json_encode({ matchId = active.matchId, result = active.result })
  end
  if nk.match_get(active.matchId) ~= nil then return nk.json_encode({ matchId = active.matchId }) end
  return "{}"
end

-- The matched users take the ticket's seats; a four-seat match formed with fewer humans gets bots.
local function matched(context, entries)
  local players, count = {}, 2
  for _, entry in ipairs(entries) do
    local props = type(entry.properties) == "table" and entry.properties or {}
    if tonumber(props.playerCount) == 4 then count = 4 end
    if entry.presence and entry.presence.user_id then players[#players + 1] = entry.presence.user_id end
  end
  if #players > count then count = 4 end
  local match_id = nk.match_create("online_match3", { players = players, playerCount = count, fillBots = true })
  for _, id in ipairs(players) do write_active(id, match_id) end
  return match_id
end

nk.register_rpc(match3_create, "match3_create")
nk.register_rpc(match3_resume, "match3_resume")
nk.register_matchmaker_matched(matched)
