-- Test-only server functions and boards for the conformance run. Never deployed.
local nk = require("nakama")

local function echo(context, payload)
  return payload
end
nk.register_rpc(echo, "conformance_echo")

-- Writes the payload's object for the caller through the runtime, so REST can read it back.
local function storage_write(context, payload)
  local input = nk.json_decode(payload)
  local acks = nk.storage_write({
    {
      collection = "conformance",
      key = input.key,
      user_id = context.user_id,
      value = input.value,
      permission_read = 1,
      permission_write = 0,
    },
  })
  return nk.json_encode(acks[1])
end
nk.register_rpc(storage_write, "conformance_storage_write")

nk.leaderboard_create("conformance_open", false, "desc", "best")
nk.leaderboard_create("conformance_authoritative", true, "desc", "best")

-- A board of the caller's choosing, so a run against a server that kept its database has boards
-- of its own: {"id", "authoritative"}.
local function board(context, payload)
  local input = nk.json_decode(payload)
  nk.leaderboard_create(input.id, input.authoritative == true, "desc", "best")
  return ""
end
nk.register_rpc(board, "conformance_board")

-- A method call on a string: a real server's functions run where strings have none.
local function string_method(context, payload)
  return ("abc"):upper()
end
nk.register_rpc(string_method, "conformance_string_method")

-- Sends the caller one notification through the runtime:
-- {"subject", "content" (an object), "code", "persistent"}; the caller is the sender.
local function notify(context, payload)
  local input = nk.json_decode(payload)
  nk.notification_send(context.user_id, input.subject, input.content, input.code, context.user_id,
    input.persistent == true)
  return ""
end
nk.register_rpc(notify, "conformance_notify")

-- A message posted by the runtime into a channel: {"channel_id", "text"}; the ack.
local function channel_send(context, payload)
  local input = nk.json_decode(payload)
  local ack = nk.channel_message_send(input.channel_id, { v = 1, text = input.text }, context.user_id, context.username, true)
  return nk.json_encode(ack)
end
nk.register_rpc(channel_send, "conformance_channel_send")

-- The presences of a direct channel's stream: {"one", "two"} (the smaller user id first).
local function direct_stream(context, payload)
  local input = nk.json_decode(payload)
  local id = nk.channel_id_build(context.user_id, input.peer, 2)
  local users = nk.stream_user_list({ mode = 4, subject = input.one, subcontext = input.two }, true, true)
  local ids = {}
  for _, p in ipairs(users) do
    table.insert(ids, p.user_id)
  end
  return nk.json_encode({ channel_id = id, users = ids })
end
nk.register_rpc(direct_stream, "conformance_direct_stream")
