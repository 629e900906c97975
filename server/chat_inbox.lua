-- The inbox of direct conversations: one entry per peer in "chat_inbox" (key: the peer's user
-- id, owner: the player, read 0 and write 0, so only this module reads and writes it). The
-- caller is always context.user_id, never a payload field. A refused call answers
-- {"success": false, "error": ...} and changes nothing.
local nk = require("nakama")
local checks = require("checks")

local M = {}

local COLLECTION = "chat_inbox"
local PREVIEW_UNITS = 120
local MAX_PAYLOAD = 8192
local LIST_PAGE = 100
local LIST_PAGES = 20
local READ_RECEIPT_CODE = 104
local UUID = "^%x%x%x%x%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%x%x%x%x%x%x%x%x$"

local function answer(body)
  return nk.json_encode(body)
end

local function refuse(message)
  return answer({ success = false, error = message })
end

local function text(value)
  if type(value) == "string" then
    return value
  end
  return ""
end

local function whole(value)
  if checks.is_whole(value, 0, 9007199254740991) then
    return value
  end
  return 0
end

-- At most PREVIEW_UNITS UTF-16 units; a character is never cut in two (four-byte ones take two).
local function cut_preview(value)
  local units, bytes, i, n = 0, 0, 1, string.len(value)
  while i <= n do
    local lead = string.byte(value, i)
    local size, weight = 1, 1
    if lead >= 240 then
      size, weight = 4, 2
    elseif lead >= 224 then
      size = 3
    elseif lead >= 192 then
      size = 2
    end
    if units + weight > PREVIEW_UNITS then
      break
    end
    units = units + weight
    i = i + size
    bytes = i - 1
  end
  if bytes >= n then
    return value
  end
  return string.sub(value, 1, bytes)
end

-- Every field of an entry, with its defaults.
local function normalized(entry, peer_id)
  return {
    channel_id = text(entry.channel_id),
    conversation_type = "dm",
    peer_id = peer_id,
    last_activity_unix = whole(entry.last_activity_unix),
    last_read_message_id = text(entry.last_read_message_id),
    last_read_create_time_unix = whole(entry.last_read_create_time_unix),
    last_message_id = text(entry.last_message_id),
    last_message_preview = text(entry.last_message_preview),
    muted = entry.muted == true,
    pinned = entry.pinned == true,
    archived = entry.archived == true,
  }
end

local function read_entry(owner_id, peer_id)
  local objects = nk.storage_read({ { collection = COLLECTION, key = peer_id, user_id = owner_id } })
  local found = objects and objects[1]
  if type(found) == "table" and checks.is_object(found.value) then
    return normalized(found.value, peer_id)
  end
  return normalized({}, peer_id)
end

local function write_entry(owner_id, entry)
  nk.storage_write({
    {
      collection = COLLECTION,
      key = entry.peer_id,
      user_id = owner_id,
      value = entry,
      permission_read = 0,
      permission_write = 0,
    },
  })
end

-- The payload as an object, or nil and why.
local function decode(payload)
  if type(payload) ~= "string" or payload == "" then
    return nil, "The payload must be a JSON object."
  end
  if string.len(payload) > MAX_PAYLOAD then
    return nil, "The payload is too large."
  end
  local ok, input = pcall(nk.json_decode, payload)
  if not ok or not checks.is_object(input) then
    return nil, "The payload must be a JSON object."
  end
  return input
end

-- A peer other than the caller that exists.
local function check_peer(context, peer_id)
  if type(peer_id) ~= "string" or not string.match(peer_id, UUID) then
    return "peer_id must be a user id."
  end
  if peer_id == context.user_id then
    return "peer_id must name another user."
  end
  local ok, users = pcall(nk.users_get_id, { peer_id })
  if not ok or type(users) ~= "table" or users[1] == nil then
    return "peer_id names no user."
  end
  return nil
end

local function optional_text(value)
  return value == nil or type(value) == "string"
end

local function optional_time(value)
  return value == nil or checks.is_whole(value, 0, 9007199254740991)
end

local function check_common(context, input)
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return "A user session is required."
  end
  local wrong = check_peer(context, input.peer_id)
  if wrong then
    return wrong
  end
  if input.conversation_type ~= nil and input.conversation_type ~= "dm" then
    return "conversation_type must be \"dm\"."
  end
  if not optional_text(input.channel_id) then
    return "channel_id must be text."
  end
  return nil
end

-- The payload as a table that passed the checks every call makes; nil and the refusal otherwise.
local function request(context, payload)
  local input, wrong = decode(payload)
  if input then
    wrong = check_common(context, input)
  end
  if wrong then
    return nil, refuse(wrong)
  end
  return input
end

-- Applies a conversation update to the owner's entry of the peer: the channel when given, and
-- the newer activity with its message. Shared with the direct-message module, which updates
-- both users' entries on a send. `update`: {channel_id, last_activity_unix, last_message_id,
-- last_message_preview}.
function M.upsert(owner_id, peer_id, update)
  local entry = read_entry(owner_id, peer_id)
  if type(update.channel_id) == "string" and update.channel_id ~= "" then
    entry.channel_id = update.channel_id
  end
  local activity = whole(update.last_activity_unix)
  if activity >= entry.last_activity_unix then
    entry.last_activity_unix = activity
    entry.last_message_id = text(update.last_message_id)
    entry.last_message_preview = cut_preview(text(update.last_message_preview))
  end
  write_entry(owner_id, entry)
  return entry
end

-- Moves the owner's read boundary forward only; a time below 1 sets the id alone. Answers the
-- entry and whether the boundary moved.
local function move_read(owner_id, peer_id, channel_id, message_id, time)
  local entry = read_entry(owner_id, peer_id)
  if type(channel_id) == "string" and channel_id ~= "" then
    entry.channel_id = channel_id
  end
  local moved = true
  if time ~= nil and time >= 1 then
    if time < entry.last_read_create_time_unix then
      moved = false
    else
      entry.last_read_create_time_unix = time
    end
  end
  if moved then
    entry.last_read_message_id = message_id
  end
  write_entry(owner_id, entry)
  return entry, moved
end

local function chat_list_conversations(context, payload)
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return refuse("A user session is required.")
  end
  if payload ~= nil and payload ~= "" then
    local _, wrong = decode(payload)
    if wrong then
      return refuse(wrong)
    end
  end
  local list = {}
  local cursor = nil
  for _ = 1, LIST_PAGES do
    local objects, next_cursor = nk.storage_list(context.user_id, COLLECTION, LIST_PAGE, cursor)
    for _, object in ipairs(objects or {}) do
      -- An entry damaged by hand is left out.
      if type(object) == "table" and checks.is_object(object.value) and string.match(text(object.key), UUID) then
        list[#list + 1] = normalized(object.value, object.key)
      end
    end
    if next_cursor == nil or next_cursor == "" then
      break
    end
    cursor = next_cursor
  end
  table.sort(list, function(a, b)
    if a.last_activity_unix ~= b.last_activity_unix then
      return a.last_activity_unix > b.last_activity_unix
    end
    return a.peer_id < b.peer_id
  end)
  if #list == 0 then
    -- A real server encodes an empty table as an object.
    return '{"success":true,"conversations":[]}'
  end
  return answer({ success = true, conversations = list })
end

local function chat_upsert_conversation(context, payload)
  local input, refusal = request(context, payload)
  if not input then
    return refusal
  end
  if input.last_read_message_id ~= nil then
    if type(input.last_read_message_id) ~= "string" or input.last_read_message_id == "" then
      return refuse("last_read_message_id must be text.")
    end
    if not optional_time(input.last_read_create_time_unix) then
      return refuse("last_read_create_time_unix must be a whole number.")
    end
    move_read(context.user_id, input.peer_id, input.channel_id, input.last_read_message_id,
      input.last_read_create_time_unix)
    return answer({ success = true })
  end
  if not optional_time(input.last_activity_unix) then
    return refuse("last_activity_unix must be a whole number.")
  end
  if not optional_text(input.last_message_id) or not optional_text(input.last_message_preview) then
    return refuse("last_message_id and last_message_preview must be text.")
  end
  M.upsert(context.user_id, input.peer_id, input)
  return answer({ success = true })
end

local function chat_mark_read(context, payload)
  local input, refusal = request(context, payload)
  if not input then
    return refusal
  end
  if type(input.message_id) ~= "string" or input.message_id == "" then
    return refuse("message_id must be text.")
  end
  if not optional_time(input.create_time_unix) then
    return refuse("create_time_unix must be a whole number.")
  end
  local entry, moved = move_read(context.user_id, input.peer_id, input.channel_id, input.message_id,
    input.create_time_unix)
  -- The read receipt: an older mark than the one already sent tells the peer nothing.
  if moved then
    nk.notification_send(input.peer_id, "chat_read", {
      message_id = entry.last_read_message_id,
      create_time_unix = entry.last_read_create_time_unix,
    }, READ_RECEIPT_CODE, context.user_id, false)
  end
  return answer({ success = true })
end

local function chat_get_peer_read_state(context, payload)
  local input, wrong = decode(payload)
  if not input then
    return refuse(wrong)
  end
  if type(context.user_id) ~= "string" or context.user_id == "" then
    return refuse("A user session is required.")
  end
  wrong = check_peer(context, input.peer_id)
  if wrong then
    return refuse(wrong)
  end
  local entry = read_entry(input.peer_id, context.user_id)
  return answer({
    success = true,
    last_read_message_id = entry.last_read_message_id,
    last_read_create_time_unix = entry.last_read_create_time_unix,
  })
end

nk.register_rpc(chat_list_conversations, "chat_list_conversations")
nk.register_rpc(chat_upsert_conversation, "chat_upsert_conversation")
nk.register_rpc(chat_mark_read, "chat_mark_read")
nk.register_rpc(chat_get_peer_read_state, "chat_get_peer_read_state")

return M
