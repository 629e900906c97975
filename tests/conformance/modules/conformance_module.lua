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
