-- Another player's public profile: names from the account, score, rank and the profile fields
-- from the player's "global_leaderboard" record and its metadata, last seen from the account's
-- update time, and the names of the chat groups the player belongs to (superadmin, admin or member).
local nk = require("nakama")
local rules = require("leaderboard_rules")

local function failure(message)
  return nk.json_encode({ success = false, error = message })
end

local function text(value)
  if type(value) == "string" then
    return value
  end
  return ""
end

local function whole(value)
  if type(value) == "number" and value == math.floor(value) then
    return value
  end
  return 0
end

-- Names of the player's groups in the server's order; none when they cannot be read.
local function group_names(user_id)
  local names = {}
  local ok, entries = pcall(nk.user_groups_list, user_id, 100, nil, nil)
  if not ok or type(entries) ~= "table" then
    return names
  end
  for _, entry in ipairs(entries) do
    local state = type(entry) == "table" and entry.state or nil
    local group = type(entry) == "table" and entry.group or nil
    if type(state) == "number" and state >= 0 and state <= 2 and type(group) == "table" and type(group.name) == "string" then
      names[#names + 1] = group.name
    end
  end
  return names
end

local function player_public_profile_get(context, payload)
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return failure("player_public_profile_get needs a user session.")
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or type(input) ~= "table" or type(input.user_id) ~= "string" or input.user_id == "" then
    return failure("Invalid player id.")
  end
  local found, account = pcall(nk.account_get_id, input.user_id)
  if not found or type(account) ~= "table" then
    return failure("Player not found.")
  end
  local user_id = text(account.user_id)

  local record = nil
  local listed, _, owner_records = pcall(nk.leaderboard_records_list, rules.GLOBAL, { user_id }, 1)
  if listed and type(owner_records) == "table" and type(owner_records[1]) == "table" then
    record = owner_records[1]
  end
  local metadata = record and type(record.metadata) == "table" and record.metadata or {}

  local display_name = text(account.display_name)
  if display_name == "" then
    display_name = text(metadata.display_name)
  end
  local body = nk.json_encode({
    success = true,
    user_id = user_id,
    username = text(account.username),
    display_name = display_name,
    instagram = text(metadata.instagram),
    age = whole(metadata.age),
    match3_level = whole(metadata.match3_level),
    score = record and whole(record.score) or 0,
    rank = record and whole(record.rank) or 0,
    last_seen_unix = whole(account.update_time),
    avatar_id = whole(metadata.avatar_id),
  })
  -- An empty Lua table encodes as an object; the groups are a list.
  local names = group_names(user_id)
  local groups = "[]"
  if #names > 0 then
    groups = nk.json_encode(names)
  end
  return '{"groups":' .. groups .. "," .. string.sub(body, 2)
end

nk.register_rpc(player_public_profile_get, "player_public_profile_get")
