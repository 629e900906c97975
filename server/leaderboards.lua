-- The leaderboards: "global_leaderboard" and "multiplayer_leaderboard", each with a board per
-- season ("…_s1404_spring"). All are authoritative: only the server writes scores. The score of
-- "leaderboard_sync" comes from the caller's stored cloud profile, never from the client.
local nk = require("nakama")
local rules = require("leaderboard_rules")

local PROFILE_COLLECTION = "PlayerData"
local PROFILE_KEY = "json_profile_v3"

local function now_seconds()
  return math.floor(nk.time() / 1000)
end

local function create_board(id)
  -- Creating a board that exists leaves it as it is.
  nk.leaderboard_create(id, true, "desc", "set")
end

-- The current season's boards; a new season's appear at the first call after it turns.
local function ensure_season_boards(now)
  local global_season = rules.current_season_id(rules.GLOBAL, now)
  create_board(global_season)
  create_board(rules.current_season_id(rules.MULTIPLAYER, now))
  return global_season
end

create_board(rules.GLOBAL)
create_board(rules.MULTIPLAYER)
ensure_season_boards(now_seconds())

local function reply(t)
  return nk.json_encode(t)
end

local function failure(message)
  return reply({ success = false, error = message })
end

local function text_or_empty(value)
  if type(value) == "string" then
    return value
  end
  return ""
end

local function int_or_zero(value)
  if type(value) == "number" and value == math.floor(value) then
    return value
  end
  return 0
end

local function record_metadata(profile)
  local strings = type(profile.StringVariables) == "table" and profile.StringVariables or {}
  local ints = type(profile.IntVariables) == "table" and profile.IntVariables or {}
  local state = type(profile.State) == "table" and profile.State or {}
  return {
    instagram = text_or_empty(strings.InstagramPageName),
    age = int_or_zero(ints.PlayerAge),
    match3_level = int_or_zero(state.LastMatch3LevelWon),
    display_name = text_or_empty(strings.PlayerDisplayName),
    avatar_id = int_or_zero(ints.PlayerAvatarId),
  }
end

local function leaderboard_sync(context, payload)
  local user_id = context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return failure("leaderboard_sync needs a user session.")
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or type(input) ~= "table" then
    return failure("The payload is not a JSON object.")
  end
  local now = now_seconds()
  local season_board = ensure_season_boards(now)
  local board = input.leaderboard_id
  if board == nil or board == "" then
    board = rules.GLOBAL
  end
  -- Only the progress board is scored from the profile; the match boards are the match's own.
  if board ~= rules.GLOBAL and board ~= season_board then
    return failure("Unknown leaderboard.")
  end

  local objects = nk.storage_read({ { collection = PROFILE_COLLECTION, key = PROFILE_KEY, user_id = user_id } })
  local stored = objects and objects[1] and objects[1].value
  if type(stored) ~= "table" then
    return failure("No stored profile.")
  end
  local score, why = rules.score(stored)
  if score == nil then
    return failure(why)
  end
  local metadata = record_metadata(stored)
  local username = text_or_empty(context.username)
  nk.leaderboard_record_write(rules.GLOBAL, user_id, username, score, 0, metadata)
  nk.leaderboard_record_write(season_board, user_id, username, score, 0, metadata)

  local rank = 0
  local _, owner_records = nk.leaderboard_records_list(rules.GLOBAL, { user_id }, 1)
  if owner_records and owner_records[1] and type(owner_records[1].rank) == "number" then
    rank = owner_records[1].rank
  end
  return reply({ success = true, score = score, rank = rank })
end

local function leaderboard_multiplayer_info(_, _)
  local now = now_seconds()
  ensure_season_boards(now)
  return reply({ seasonId = rules.current_season_id(rules.MULTIPLAYER, now), globalId = rules.MULTIPLAYER })
end

nk.register_rpc(leaderboard_sync, "leaderboard_sync")
nk.register_rpc(leaderboard_multiplayer_info, "leaderboard_multiplayer_info")
