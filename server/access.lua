-- "game_access_check": may the caller play? The operators' restriction of a player lives in the
-- player's own "player_access"/"restriction" object (read 0, write 0: only the server sees and
-- writes it), {"blocked":true,"blockedUntil":"2025-03-20T20:30:00Z","reason":"..."}.
-- No record, or a record of the wrong shape (logged), answers allowed.
local nk = require("nakama")

local COLLECTION = "player_access"
local KEY = "restriction"

local function allowed()
  return nk.json_encode({ success = true, allowed = true, blocked = false })
end

local function restriction_of(user_id)
  local ok, objects = pcall(nk.storage_read, { { collection = COLLECTION, key = KEY, user_id = user_id } })
  if not ok then
    nk.logger_error("game_access_check: storage read failed: " .. tostring(objects))
    return nil
  end
  local record = type(objects) == "table" and objects[1] or nil
  if record == nil then
    return nil
  end
  local value = record.value
  if type(value) ~= "table" then
    nk.logger_warn("game_access_check: restriction of " .. user_id .. " is not an object; ignored")
    return nil
  end
  if type(value.blocked) ~= "boolean"
    or (value.blockedUntil ~= nil and type(value.blockedUntil) ~= "string")
    or (value.reason ~= nil and type(value.reason) ~= "string") then
    nk.logger_warn("game_access_check: restriction of " .. user_id .. " has members of the wrong type; ignored")
    return nil
  end
  return value
end

local function game_access_check(context, _)
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return nk.json_encode({ success = false, error = "game_access_check needs a user session." })
  end
  local r = restriction_of(context.user_id)
  if r == nil or not r.blocked then
    return allowed()
  end
  return nk.json_encode({
    success = true,
    allowed = false,
    blocked = true,
    blockedUntil = r.blockedUntil or "",
    reason = r.reason or "",
  })
end

nk.register_rpc(game_access_check, "game_access_check")
