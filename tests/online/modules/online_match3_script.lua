-- Test-only authoritative match whose answers a test scripts through match_signal. Never deployed.
-- Params: levelId, arenaId, arenaDisplayNumber, arenaDisplayName (the label), tickRate (10),
-- refuseJoin (the reason the first join is refused with).
-- A join broadcasts op 2 {"type":"player_joined","userId","sessionId"}. Commands (op 1): "request_state" is
-- answered to its sender with the scripted "state_sync"; "swap" with the scripted "turn_resolved"
-- or "swap_rejected" (the command's "commandId" copied in, and who sent it on which op code as
-- "senderUserId", "senderSessionId", "opCode"); "forfeit" with "match_end" and the
-- match stops. Op 3 comes back to everyone as op 4.
-- A step (JSON, by signal): answers {request_state, swap}, push [{op, data | pad | nest, times}],
-- silence (true: commands get no answer), refuseNextJoin (a reason), end (true: stop after the
-- pushes, telling nobody).
local nk = require("nakama")

local M = {}

local function copy(t)
  local out = {}
  for k, v in pairs(t) do
    out[k] = v
  end
  return out
end

function M.match_init(context, params)
  params = params or {}
  local label = {
    levelId = params.levelId or "online_basic",
    arenaId = params.arenaId or "arena_1",
    arenaDisplayNumber = params.arenaDisplayNumber or 1,
    arenaDisplayName = params.arenaDisplayName or "Arena 1",
  }
  local state = {
    answers = {},
    pushes = {},
    silent = false,
    refuseJoin = params.refuseJoin,
    ending = false,
  }
  return state, params.tickRate or 10, nk.json_encode(label)
end

function M.match_join_attempt(context, dispatcher, tick, state, presence, metadata)
  if state.refuseJoin then
    local reason = state.refuseJoin
    state.refuseJoin = nil
    return state, false, reason
  end
  return state, true
end

function M.match_join(context, dispatcher, tick, state, presences)
  for _, p in ipairs(presences) do
    dispatcher.broadcast_message(2, nk.json_encode({ type = "player_joined", userId = p.user_id, sessionId = p.session_id }), nil, nil, true)
  end
  return state
end

function M.match_leave(context, dispatcher, tick, state, presences)
  return state
end

local function answer(dispatcher, state, m)
  local ok, command = pcall(nk.json_decode, m.data)
  if not ok or type(command) ~= "table" then
    return
  end
  if command.type == "request_state" then
    local sync = state.answers.request_state or { type = "state_sync", stateVersion = 1 }
    dispatcher.broadcast_message(2, nk.json_encode(sync), { m.sender }, nil, true)
  elseif command.type == "swap" then
    local event = copy(state.answers.swap or { type = "turn_resolved", stateVersion = 2 })
    event.commandId = command.commandId
    event.senderUserId = m.sender.user_id
    event.senderSessionId = m.sender.session_id
    event.opCode = m.op_code
    dispatcher.broadcast_message(2, nk.json_encode(event), nil, nil, true)
  elseif command.type == "forfeit" then
    dispatcher.broadcast_message(2, nk.json_encode({ type = "match_end", reason = "forfeit" }), nil, nil, true)
    state.ending = true
  end
end

local function body(p)
  if p.pad then
    return '{"type":"pad","pad":"' .. string.rep("x", p.pad) .. '"}'
  end
  if p.nest then
    return '{"type":"nest","deep":' .. string.rep("[", p.nest) .. string.rep("]", p.nest) .. "}"
  end
  if type(p.data) == "table" then
    return nk.json_encode(p.data)
  end
  return p.data
end

function M.match_loop(context, dispatcher, tick, state, messages)
  for _, m in ipairs(messages) do
    if not state.silent then
      if m.op_code == 1 then
        answer(dispatcher, state, m)
      elseif m.op_code == 3 then
        dispatcher.broadcast_message(4, m.data, nil, m.sender, true)
      end
    end
  end
  for _, p in ipairs(state.pushes) do
    local text = body(p)
    for _ = 1, p.times or 1 do
      dispatcher.broadcast_message(p.op or 2, text, nil, nil, true)
    end
  end
  state.pushes = {}
  if state.ending then
    return nil
  end
  return state
end

function M.match_terminate(context, dispatcher, tick, state, grace_seconds)
  return state
end

function M.match_signal(context, dispatcher, tick, state, data)
  local step = nk.json_decode(data)
  if type(step.answers) == "table" then
    for k, v in pairs(step.answers) do
      state.answers[k] = v
    end
  end
  if type(step.push) == "table" then
    for _, p in ipairs(step.push) do
      table.insert(state.pushes, p)
    end
  end
  if step.silence ~= nil then
    state.silent = step.silence
  end
  if step.refuseNextJoin then
    state.refuseJoin = step.refuseNextJoin
  end
  if step["end"] then
    state.ending = true
  end
  return state, "ok"
end

return M
