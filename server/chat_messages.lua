-- The paid direct and group message, "chat_send_message": the sender is the caller, never a payload field.
-- Every check is made before the charge, so a refusal is not kept under the request id and the
-- client's one resend with the same id (after joining) is served; a delivered request id is
-- charged and delivered once. The message goes out on the channel with persistence on, its id is
-- the reply's "messageId", and both users' inbox entries take it as their latest. A delivery that
-- fails after the charge gives the coins back.
-- No free path: a client's own socket send into a direct or group channel is refused while these
-- modules are loaded (edits and removals stay free over the socket).
local nk = require("nakama")
local economy = require("economy")
local inbox = require("chat_inbox")
local groups = require("chat_groups")

local MAX_UNITS = 500

local function refuse(message)
  return nk.json_encode({ success = false, error = message }), false
end

local function trim(s)
  local out = string.gsub(s, "^%s+", "")
  out = string.gsub(out, "%s+$", "")
  return out
end

-- UTF-16 units of a UTF-8 text: four-byte sequences take two.
local function utf16_units(s)
  local units = 0
  for i = 1, #s do
    local b = string.byte(s, i)
    if b < 0x80 or b >= 0xC0 then
      units = units + ((b >= 0xF0) and 2 or 1)
    end
  end
  return units
end

-- The trimmed text of a message's content, or nothing and the refusal's reason.
local function message_text(content)
  if type(content) ~= "table" or type(content.text) ~= "string" then
    return nil, "invalid payload"
  end
  local text = trim(content.text)
  if text == "" then
    return nil, "invalid payload"
  end
  if utf16_units(text) > MAX_UNITS then
    return nil, "message too long"
  end
  return text
end

-- Whether the user has a presence on the stream (a channel's).
local function is_on_stream(user_id, stream)
  local ok, presences = pcall(nk.stream_user_list, stream, true, true)
  if not ok or type(presences) ~= "table" then
    return false
  end
  for _, p in ipairs(presences) do
    if p.user_id == user_id then
      return true
    end
  end
  return false
end

local function is_present(user_id, one, two)
  return is_on_stream(user_id, { mode = 4, subject = one, subcontext = two })
end

local function is_present_in_group(user_id, group_id)
  return is_on_stream(user_id, { mode = 3, subject = group_id })
end

-- The group kind: a superadmin, admin or member present in the group's channel. A deleted
-- group has no members, so its channel's last visitors are refused too.
local function send_to_group(context, input, user_id)
  local group_id = input.groupId
  if type(group_id) ~= "string" or type(input.channelId) ~= "string" or input.channelId ~= "3." .. group_id .. ".." then
    return refuse("invalid payload")
  end
  if groups.member_state(group_id, user_id) == nil then
    return refuse("not a group member")
  end
  local text, why = message_text(input.content)
  if not text then
    return refuse(why)
  end
  if not is_present_in_group(user_id, group_id) then
    return nk.json_encode({ success = false, error_code = "CHANNEL_NOT_JOINED", error = "sender must join first" }), false
  end
  local price = economy.config().groupMessageCost
  local charged, coins, seq = economy.charge(user_id, price, "chat_send_message")
  if not charged then
    return economy.insufficient(user_id, coins, seq), false
  end
  local sent, ack = pcall(nk.channel_message_send, input.channelId, { v = 1, text = text }, user_id, context.username, true)
  if not sent or type(ack) ~= "table" or type(ack.messageId) ~= "string" then
    nk.logger_warn("chat_send_message: group delivery failed after the charge; refunded")
    local _, back_coins, back_seq = economy.credit(user_id, price, "chat_send_message_refund")
    return economy.answer({ success = false, error_code = "MESSAGE_SEND_FAILED", error = "The message could not be sent." },
      back_coins, back_seq), false
  end
  return economy.answer({ success = true, messageId = ack.messageId }, coins, seq), true
end

local function send(context, payload)
  return economy.idempotent(context, payload, function(input, user_id)
    if input.channelKind == "group" then
      return send_to_group(context, input, user_id)
    end
    if input.channelKind ~= "direct" then
      return refuse("invalid payload")
    end
    local target = input.targetUserId
    if type(target) ~= "string" or target == "" or target == user_id then
      return refuse("invalid payload")
    end
    local found_ok, users = pcall(nk.users_get_id, { target })
    if not found_ok or type(users) ~= "table" or #users == 0 then
      return refuse("invalid payload")
    end
    -- The user exists, so a direct channel that cannot be built means the target blocked the sender.
    local built_ok, channel_id = pcall(nk.channel_id_build, user_id, target, 2)
    if not built_ok then
      return refuse("blocked")
    end
    if type(input.channelId) ~= "string" or input.channelId ~= channel_id then
      return refuse("invalid payload")
    end
    local text, why = message_text(input.content)
    if not text then
      return refuse(why)
    end
    local one, two = user_id, target
    if two < one then
      one, two = two, one
    end
    if not is_present(user_id, one, two) then
      return nk.json_encode({ success = false, error_code = "CHANNEL_NOT_JOINED", error = "sender must join first" }), false
    end
    local price = economy.config().privateMessageCost
    local charged, coins, seq = economy.charge(user_id, price, "chat_send_message")
    if not charged then
      return economy.insufficient(user_id, coins, seq), false
    end
    local sent, ack = pcall(nk.channel_message_send, channel_id, { v = 1, text = text }, user_id, context.username, true)
    if not sent or type(ack) ~= "table" or type(ack.messageId) ~= "string" then
      nk.logger_warn("chat_send_message: delivery failed after the charge; refunded")
      local _, back_coins, back_seq = economy.credit(user_id, price, "chat_send_message_refund")
      return economy.answer({ success = false, error_code = "MESSAGE_SEND_FAILED", error = "The message could not be sent." },
        back_coins, back_seq), false
    end
    local update = {
      channel_id = channel_id,
      last_activity_unix = math.floor(nk.time() / 1000),
      last_message_id = ack.messageId,
      last_message_preview = text,
    }
    for _, pair in ipairs({ { user_id, target }, { target, user_id } }) do
      local ok, err = pcall(inbox.upsert, pair[1], pair[2], update)
      if not ok then
        nk.logger_warn("chat_send_message: inbox entry not updated: " .. tostring(err))
      end
    end
    return economy.answer({ success = true, messageId = ack.messageId }, coins, seq), true
  end)
end

-- A client's own send into a direct ("4.") or group ("3.") channel would skip the charge.
local function before_channel_send(context, envelope)
  local body = type(envelope) == "table" and envelope.channel_message_send or nil
  local id = type(body) == "table" and body.channel_id or nil
  if type(id) == "string" then
    local kind = string.sub(id, 1, 2)
    if kind == "4." or kind == "3." then
      error("messages are sent through chat_send_message")
    end
  end
  return envelope
end

nk.register_rpc(send, "chat_send_message")
nk.register_rt_before(before_channel_send, "ChannelMessageSend")
