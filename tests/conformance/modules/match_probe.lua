-- Test-only authoritative match handler and the functions that drive it. Never deployed.
-- Tick rate 2, label "probe-label". A join broadcasts op 100 {"joined","tick"}; every message is
-- echoed to everyone with its sender; metadata reject = "yes" is refused; the match ends after
-- the ticks its params give (1,200 by default).
local nk = require("nakama")

local M = {}

function M.match_init(context, params)
  local state = { count = 0, ticks = 1200, env = context.env or {} }
  if params and type(params.ticks) == "number" then
    state.ticks = params.ticks
  end
  return state, 2, "probe-label"
end

function M.match_join_attempt(context, dispatcher, tick, state, presence, metadata)
  if metadata and metadata.reject == "yes" then
    return state, false, "rejected by probe"
  end
  return state, true
end

function M.match_join(context, dispatcher, tick, state, presences)
  state.count = state.count + #presences
  dispatcher.broadcast_message(100, nk.json_encode({ joined = state.count, tick = tick }), nil, nil, true)
  return state
end

function M.match_leave(context, dispatcher, tick, state, presences)
  state.count = state.count - #presences
  return state
end

function M.match_loop(context, dispatcher, tick, state, messages)
  for _, m in ipairs(messages) do
    dispatcher.broadcast_message(m.op_code, m.data, nil, m.sender, true)
  end
  if tick >= state.ticks then
    return nil
  end
  return state
end

function M.match_terminate(context, dispatcher, tick, state, grace_seconds)
  dispatcher.broadcast_message(199, nil, nil, nil, true)
  return state
end

-- Answers its data; "env" answers the env match_init saw.
function M.match_signal(context, dispatcher, tick, state, data)
  if data == "env" then
    return state, nk.json_encode(state.env)
  end
  return state, data
end

local function decode(payload)
  if payload == nil or payload == "" then
    return {}
  end
  return nk.json_decode(payload)
end

-- {"ticks"} -> {"match_id"}
nk.register_rpc(function(context, payload)
  local input = decode(payload)
  local id = nk.match_create("match_probe", { ticks = input.ticks })
  return nk.json_encode({ match_id = id })
end, "probe_create_match")

-- {"match_id"} -> the match, or null once it ended
nk.register_rpc(function(context, payload)
  return nk.json_encode(nk.match_get(decode(payload).match_id))
end, "probe_match_get")

-- {"match_id","data"} -> {"data"}
nk.register_rpc(function(context, payload)
  local input = decode(payload)
  return nk.json_encode({ data = nk.match_signal(input.match_id, input.data) })
end, "probe_signal")

nk.register_rpc(function(context, payload)
  return nk.json_encode(context.env or {})
end, "probe_env")

return M
