-- "player_message_check": the operators' messages to the caller. The player's own
-- "player_messages"/"inbox" (read 0, write 0) and the system user's "player_messages"/"broadcast"
-- each hold {"messages":[{type,title,message,showOnce,createdAt,expireAt,action}, ...]}; the reply
-- lists the inbox first, then the broadcast. A record of the wrong shape (logged) counts as none,
-- and so does a message entry that is not an object.
local nk = require("nakama")

local COLLECTION = "player_messages"
local SYSTEM_USER = "00000000-0000-0000-0000-000000000000"
local TEXT_MEMBERS = { "type", "title", "message", "createdAt", "expireAt", "action" }

local function read_list(user_id, key)
  local ok, objects = pcall(nk.storage_read, { { collection = COLLECTION, key = key, user_id = user_id } })
  if not ok then
    nk.logger_error("player_message_check: storage read failed: " .. tostring(objects))
    return {}
  end
  local record = type(objects) == "table" and objects[1] or nil
  if record == nil then
    return {}
  end
  local value = record.value
  if type(value) ~= "table" or type(value.messages) ~= "table" then
    nk.logger_warn("player_message_check: " .. key .. " of " .. user_id .. " has no message list; ignored")
    return {}
  end
  local out = {}
  for index, entry in ipairs(value.messages) do
    local good = type(entry) == "table"
    if good then
      for _, name in ipairs(TEXT_MEMBERS) do
        if entry[name] ~= nil and type(entry[name]) ~= "string" then
          good = false
        end
      end
      if entry.showOnce ~= nil and type(entry.showOnce) ~= "boolean" then
        good = false
      end
    end
    if good then
      local m = {}
      for _, name in ipairs(TEXT_MEMBERS) do
        m[name] = entry[name] or ""
      end
      m.showOnce = entry.showOnce == true
      out[#out + 1] = m
    else
      nk.logger_warn("player_message_check: " .. key .. " entry " .. index .. " of " .. user_id .. " is malformed; skipped")
    end
  end
  return out
end

local function player_message_check(context, _)
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return nk.json_encode({ success = false, error = "player_message_check needs a user session." })
  end
  local messages = read_list(context.user_id, "inbox")
  for _, m in ipairs(read_list(SYSTEM_USER, "broadcast")) do
    messages[#messages + 1] = m
  end
  if #messages == 0 then
    -- An empty Lua table would encode as an object.
    return '{"success":true,"messages":[]}'
  end
  return nk.json_encode({ success = true, messages = messages })
end

nk.register_rpc(player_message_check, "player_message_check")
