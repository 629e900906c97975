-- The online match: an authoritative match handler ("online_match3", tick rate 10). The server
-- owns the board, the turns and the scores; clients send commands (op 1) and get events (op 2).
-- The sender of a command is always the message's presence, never a payload member. Quick chat
-- (op 3 in, op 4 out, online_match3_chat) is answered only while the match is being played.
-- Params (from nk.match_create): "players" (user ids in seat order, "" for an open seat),
-- "playerCount" (2 or 4), "fillBots", "targetScore", "levelId", "arenaId" and, for tests, "rows"
-- (a board laid from letters, see online_match3_rules.board_from_rows) and "seed".
-- A real server tells the clients nothing when a handler stops, so the handler never stops
-- without its "match_end", and keeps answering "request_state" with the final state for a while.
local nk = require("nakama")
local rules = require("online_match3_rules")
local levels = require("online_match3_levels")
local boards = require("online_boards")
local board_rules = require("leaderboard_rules")
local chat = require("online_match3_chat")

local M = {}

M.MODULE = "online_match3"
M.COLLECTION = "online_match3"
M.SYSTEM_USER = "00000000-0000-0000-0000-000000000000"
M.BOT_PREFIX = "__bot_"

local OP_COMMAND, OP_EVENT = 1, 2
local MAX_COMMAND_BYTES = 4096

local DEFAULTS = {
  pregame_seconds = 4,
  turn_seconds = 15,
  ack_timeout_seconds = 8,
  reconnect_seconds = 30,
  join_timeout_seconds = 20,
  bot_think_seconds = 1.2,
  end_grace_seconds = 30,
  status_seconds = 5,
  commands_per_second = 10,
  chat_per_second = 1,
  turns_per_player = 0, -- 0: the level's
}

local function settings(context)
  local env = type(context) == "table" and type(context.env) == "table" and context.env or {}
  local out = {}
  for k, v in pairs(DEFAULTS) do
    local n = tonumber(env["online_match3_" .. k])
    if n ~= nil and n == n and n >= 0 then out[k] = n else out[k] = v end
  end
  return out
end

local function whole(v, lo, hi)
  if type(v) ~= "number" or v ~= v or v ~= math.floor(v) or v < lo or v > hi then return nil end
  return v
end

local function now_ms() return nk.time() end

local function is_bot(id) return string.sub(id, 1, string.len(M.BOT_PREFIX)) == M.BOT_PREFIX end

local function log(level, fmt, ...)
  local ok, text = pcall(string.format, fmt, ...)
  if not ok then text = fmt end
  if level == "warn" then nk.logger_warn(text) elseif level == "error" then nk.logger_error(text) else nk.logger_info(text) end
end

-- ---- the entry price ----

-- The rewards table's entry price; free when the object is missing or unreadable.
local function entry_price()
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = "rewards", user_id = M.SYSTEM_USER } })
  if not ok or type(objects) ~= "table" or objects[1] == nil or type(objects[1].value) ~= "table" then return 0, 0 end
  local v = objects[1].value
  local coins = tonumber(v.entryCoinCost) or 0
  local gems = tonumber(v.entryGemCost) or 0
  return math.max(coins, 0), math.max(gems, 0)
end

-- The economy module's marker of a paid entry: "settled:<match>:<user>:entry", owned by the user.
local function entry_paid(match_id, user_id)
  local key = "settled:" .. match_id .. ":" .. user_id .. ":entry"
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = key, user_id = user_id } })
  return ok and type(objects) == "table" and objects[1] ~= nil
end

-- ---- state ----

local function seat_of(state, user_id)
  for i, seat in ipairs(state.seats) do
    if seat.id == user_id then return seat, i end
  end
  return nil
end

local function order_of(state)
  local out = {}
  for _, seat in ipairs(state.seats) do out[#out + 1] = seat.id end
  return out
end

local function map_of(state, field)
  local out = {}
  for _, seat in ipairs(state.seats) do
    if seat.id ~= "" then out[seat.id] = seat[field] end
  end
  return out
end

local function connected(state, user_id)
  local sessions = state.presences[user_id]
  return sessions ~= nil and next(sessions) ~= nil
end

local function current_seat(state) return state.seats[state.current] end

-- Players still in the match (not removed by a drop), in seat order.
local function active_seats(state)
  local out = {}
  for _, seat in ipairs(state.seats) do
    if not seat.removed and seat.id ~= "" then out[#out + 1] = seat end
  end
  return out
end

local function disconnected_map(state)
  local out = {}
  for id, deadline in pairs(state.disconnected) do out[id] = deadline end
  return out
end

local function turn_seconds_remaining(state)
  if state.lifecycle ~= "turn_active" or state.deadline == nil then return 0 end
  return math.max(0, math.floor((state.deadline - now_ms()) / 1000 + 0.5))
end

local function level_config(state)
  local config = rules.level_config(state.level)
  config.turnsPerPlayer = state.turns_per_player
  config.targetScore = state.target_score
  return config
end

local function state_sync(state)
  local current = current_seat(state)
  return {
    type = "state_sync",
    stateVersion = state.version,
    turnNumber = state.turn,
    currentPlayerId = current and current.id or "",
    gamePhase = state.finished and "finished" or "playing",
    lifecycle = state.lifecycle ~= "waiting" and state.lifecycle ~= "finished" and state.lifecycle or "",
    playerOrder = order_of(state),
    scores = map_of(state, "score"),
    turnsRemaining = map_of(state, "turns"),
    playerLabels = map_of(state, "label"),
    targetPlayerCount = #state.seats,
    turnTimeoutSeconds = state.settings.turn_seconds,
    turnSecondsRemaining = turn_seconds_remaining(state),
    lastTurnReason = state.last_reason,
    winnerId = state.winner or nil,
    isDraw = state.is_draw,
    levelConfig = level_config(state),
    arenaId = state.label.arenaId,
    arenaDisplayNumber = state.label.arenaDisplayNumber,
    arenaDisplayName = state.label.arenaDisplayName,
    board = rules.snapshot(state.board),
    disconnectedPlayers = disconnected_map(state),
    serverTime = now_ms(),
  }
end

-- A broadcast reaches every player still in the match: one who left it while the others play on
-- has its own end already, and a later snapshot must not tell it the match is running.
local function send(state, dispatcher, event, presences)
  if presences == nil then
    local out, skipped = {}, false
    for user_id, sessions in pairs(state.presences) do
      local seat = seat_of(state, user_id)
      for _, p in pairs(sessions) do
        if seat and seat.ended_alone then skipped = true else out[#out + 1] = p end
      end
    end
    if skipped then
      if #out == 0 then return end
      presences = out
    end
  end
  dispatcher.broadcast_message(OP_EVENT, nk.json_encode(event), presences, nil, true)
end

local function bump(state)
  state.version = state.version + 1
  return state.version
end

-- ---- the lifecycle ----

local function reshuffled(state, dispatcher, event, player_id)
  event.stateVersion = bump(state)
  event.playerId = player_id
  event.scores = map_of(state, "score")
  send(state, dispatcher, event)
end

local function start_turn(state, dispatcher)
  local seat = current_seat(state)
  -- A board without a move (a laid board, a time-out on one) is reshuffled before the turn.
  if not rules.has_move(state.board) then reshuffled(state, dispatcher, rules.reshuffle(state.board), seat.id) end
  state.lifecycle = "turn_active"
  state.deadline = now_ms() + state.settings.turn_seconds * 1000
  state.acks = nil
  state.bot_move_at = seat and seat.bot and now_ms() + state.settings.bot_think_seconds * 1000 or nil
  bump(state)
  send(state, dispatcher, state_sync(state))
end

-- The next seat after the current one that is still in the match and has turns left.
local function advance(state)
  local n = #state.seats
  for step = 1, n do
    local i = (state.current - 1 + step) % n + 1
    local seat = state.seats[i]
    if not seat.removed and seat.turns > 0 then
      state.current = i
      return true
    end
  end
  return false
end

local function result_outcome(state, seat)
  if state.winner == seat.id then return "win" end
  -- A player who left the match (a drop, a forfeit) lost it, whatever the others made of it.
  if state.is_draw and not seat.removed then return "draw" end
  return "loss"
end

-- Each human winner's win count rises by one and goes to the multiplayer boards.
local function record_win(user_id)
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = "stats", user_id = user_id } })
  local stats = ok and type(objects) == "table" and objects[1] and type(objects[1].value) == "table" and objects[1].value or {}
  local wins = (whole(stats.wins, 0, 2147483646) or 0) + 1
  stats.wins = wins
  local wrote = pcall(nk.storage_write, { {
    collection = M.COLLECTION, key = "stats", user_id = user_id, value = stats, permission_read = 1, permission_write = 0,
  } })
  if not wrote then log("warn", "online_match3: stats of %s not written", user_id) end
  local metadata = {}
  local listed, _, owner_records = pcall(nk.leaderboard_records_list, board_rules.GLOBAL, { user_id }, 1, nil, 0)
  if listed and type(owner_records) == "table" and owner_records[1] and type(owner_records[1].metadata) == "table" then
    metadata = owner_records[1].metadata
  end
  local season = board_rules.current_season_id(board_rules.MULTIPLAYER, math.floor(now_ms() / 1000))
  for _, id in ipairs({ board_rules.MULTIPLAYER, season }) do
    pcall(nk.leaderboard_create, id, true, "desc", "set")
    local done, err = pcall(nk.leaderboard_record_write, id, user_id, nil, wins, 0, metadata, "set")
    if not done then log("warn", "online_match3: %s not written for %s: %s", id, user_id, tostring(err)) end
  end
end

local function finish(state, dispatcher, reason)
  if state.finished then return end
  state.finished = true
  state.lifecycle = "finished"
  state.deadline = nil
  state.bot_move_at = nil
  state.acks = nil
  -- Top score among the players still in; a forfeit or a drop decided the winner already.
  if state.winner == nil and not state.is_draw then
    local best, count, top = -1, 0, nil
    for _, seat in ipairs(active_seats(state)) do
      if seat.score > best then best, count, top = seat.score, 1, seat.id
      elseif seat.score == best then count = count + 1 end
    end
    if count == 1 then state.winner = top else state.is_draw = true end
  end
  local version = bump(state)
  local ended = now_ms()
  state.end_reason = reason
  state.stop_at = ended + state.settings.end_grace_seconds * 1000
  local scores = map_of(state, "score")
  local writes = {}
  for _, seat in ipairs(state.seats) do
    if not seat.bot and not seat.absent and not seat.ended_alone and seat.id ~= "" then
      writes[#writes + 1] = {
        collection = M.COLLECTION, key = "result:" .. state.match_id, user_id = seat.id, permission_read = 1, permission_write = 0,
        value = {
          matchId = state.match_id, outcome = result_outcome(state, seat), scores = scores,
          winnerId = state.winner, isDraw = state.is_draw, levelId = state.label.levelId,
          arenaId = state.label.arenaId, endedAt = ended, reason = reason,
        },
      }
    end
  end
  local final = state_sync(state)
  state.final_sync = final
  for _, seat in ipairs(state.seats) do
    if not seat.bot and not seat.absent and not seat.ended_alone and seat.id ~= "" then
      writes[#writes + 1] = {
        collection = M.COLLECTION, key = "active", user_id = seat.id, permission_read = 1, permission_write = 0,
        value = { matchId = state.match_id, finished = true, result = final },
      }
    end
  end
  local ok, err = pcall(nk.storage_write, writes)
  if not ok then log("error", "online_match3: results of %s not written: %s", state.match_id, tostring(err)) end
  if state.winner and not is_bot(state.winner) then
    local done, why = pcall(record_win, state.winner)
    if not done then log("warn", "online_match3: win of %s not counted: %s", state.winner, tostring(why)) end
  end
  send(state, dispatcher, {
    type = "match_end", stateVersion = version, reason = reason, scores = scores,
    winnerId = state.winner or nil, isDraw = state.is_draw,
  })
  log("info", "online_match3: %s ended (%s), winner %s", state.match_id, reason, tostring(state.winner))
end

-- The end of a turn: the target reached, or every player out of turns, ends the match.
local function end_reached(state)
  if #active_seats(state) < 2 then return true end
  for _, seat in ipairs(active_seats(state)) do
    if state.target_score > 0 and seat.score >= state.target_score then return true end
  end
  for _, seat in ipairs(active_seats(state)) do
    if seat.turns > 0 then return false end
  end
  return true
end

-- Humans still connected acknowledge the turn; the rest are not waited for.
local function begin_resolving(state)
  state.lifecycle = "resolving"
  state.bot_move_at = nil
  state.deadline = now_ms() + state.settings.ack_timeout_seconds * 1000
  state.acks = {}
  for _, seat in ipairs(active_seats(state)) do
    if not seat.bot and connected(state, seat.id) then state.acks[seat.id] = true end
  end
end

local function after_resolving(state, dispatcher)
  if end_reached(state) or not advance(state) then
    finish(state, dispatcher, "completed")
    return
  end
  start_turn(state, dispatcher)
end

-- One turn of the current player: a move's result or a time-out.
local function resolve_turn(state, dispatcher, reason, result)
  local seat = current_seat(state)
  local mover = seat.id
  seat.turns = math.max(0, seat.turns - 1)
  if result then seat.score = seat.score + (result.gain or 0) end
  state.turn = state.turn + 1
  state.last_reason = reason
  local finishing = end_reached(state)
  local next_id = mover
  if not finishing then
    local saved = state.current
    if advance(state) then next_id = current_seat(state).id end
    state.current = saved
  end
  local version = bump(state)
  begin_resolving(state)
  send(state, dispatcher, {
    type = "turn_resolved", stateVersion = version, turnNumber = state.turn, playerId = mover, nextPlayerId = next_id,
    gamePhase = "playing", lifecycle = "resolving", scores = map_of(state, "score"), turnsRemaining = map_of(state, "turns"),
    turnReason = reason, turnTimeoutSeconds = state.settings.turn_seconds, turnSecondsRemaining = 0,
    operations = result and result.operations or {}, board = rules.snapshot(state.board),
    winnerId = nil, isDraw = false,
  })
  state.ack_version = version
  if result and result.reshuffle then reshuffled(state, dispatcher, result.reshuffle, next_id) end
  if next(state.acks) == nil then after_resolving(state, dispatcher) end
end

local function begin_pregame(state, dispatcher)
  state.lifecycle = "pregame"
  state.deadline = now_ms() + state.settings.pregame_seconds * 1000
  bump(state)
  send(state, dispatcher, state_sync(state))
end

-- A player out of a match the others play on has lost it now: its result and resume record are
-- written at once, so its settlement and resume need not wait for the others, and its own
-- "match_end" names it the loser (there is no winner yet, and a null winner would read as a draw).
local function end_alone(state, dispatcher, seat, reason)
  seat.ended_alone = true
  if seat.bot or seat.absent or seat.id == "" then return end
  local final = state_sync(state)
  final.gamePhase = "finished"
  final.lifecycle = ""
  final.winnerId = nil
  final.isDraw = false
  final.loserId = seat.id
  seat.final_sync = final
  local ended = now_ms()
  local ok, err = pcall(nk.storage_write, {
    {
      collection = M.COLLECTION, key = "result:" .. state.match_id, user_id = seat.id, permission_read = 1, permission_write = 0,
      value = {
        matchId = state.match_id, outcome = "loss", scores = final.scores, isDraw = false, loserId = seat.id,
        levelId = state.label.levelId, arenaId = state.label.arenaId, endedAt = ended, reason = reason,
      },
    },
    {
      collection = M.COLLECTION, key = "active", user_id = seat.id, permission_read = 1, permission_write = 0,
      value = { matchId = state.match_id, finished = true, result = final },
    },
  })
  if not ok then log("error", "online_match3: result of %s in %s not written: %s", seat.id, state.match_id, tostring(err)) end
  local sessions = state.presences[seat.id]
  if sessions and next(sessions) ~= nil then
    local to = {}
    for _, p in pairs(sessions) do to[#to + 1] = p end
    dispatcher.broadcast_message(OP_EVENT, nk.json_encode({
      type = "match_end", stateVersion = state.version, reason = reason, scores = final.scores,
      isDraw = false, loserId = seat.id,
    }), to, nil, true)
  end
end

-- A player leaves the match for good (a drop past its window, a forfeit with more players).
local function remove_player(state, dispatcher, user_id, reason)
  local seat = seat_of(state, user_id)
  if seat == nil or seat.removed then return end
  state.disconnected[user_id] = nil
  local others = {}
  for _, s in ipairs(active_seats(state)) do
    if s.id ~= user_id then others[#others + 1] = s end
  end
  if #others == 1 then
    state.winner = others[1].id
    seat.removed = true
    finish(state, dispatcher, reason)
    return
  end
  seat.removed = true
  seat.turns = 0
  if #others == 0 then
    finish(state, dispatcher, reason)
    return
  end
  if state.acks then state.acks[user_id] = nil end
  bump(state)
  end_alone(state, dispatcher, seat, reason)
  if state.lifecycle == "turn_active" and current_seat(state) == seat then
    after_resolving(state, dispatcher)
  elseif state.lifecycle == "resolving" and next(state.acks) == nil then
    after_resolving(state, dispatcher)
  else
    send(state, dispatcher, state_sync(state))
  end
end

-- ---- commands ----

local function reject_swap(state, dispatcher, sender, command)
  send(state, dispatcher, {
    type = "swap_rejected", stateVersion = state.version, commandId = command.commandId,
    currentPlayerId = current_seat(state) and current_seat(state).id or "",
  }, { sender })
end

local function in_turn(state, sender, command)
  local seat = current_seat(state)
  return state.lifecycle == "turn_active" and not state.finished and seat ~= nil and seat.id == sender.user_id and
      command.expectedStateVersion == state.version and command.expectedTurnNumber == state.turn
end

local COORD = 64

local function handle_command(state, dispatcher, sender, command)
  local kind = command.type
  if kind == "request_state" then
    local asker = seat_of(state, sender.user_id)
    send(state, dispatcher, asker and asker.final_sync or state_sync(state), { sender })
    return
  end
  if state.finished then return end
  local seat = seat_of(state, sender.user_id)
  if seat == nil or seat.bot then return end
  if kind == "swap" then
    local fx, fy = whole(command.fromX, 0, COORD), whole(command.fromY, 0, COORD)
    local tx, ty = whole(command.toX, 0, COORD), whole(command.toY, 0, COORD)
    if not in_turn(state, sender, command) or fx == nil or fy == nil or tx == nil or ty == nil then
      reject_swap(state, dispatcher, sender, command)
      return
    end
    local result = rules.try_swap(state.board, { fx, fy }, { tx, ty })
    if not result.ok then
      reject_swap(state, dispatcher, sender, command)
      return
    end
    resolve_turn(state, dispatcher, "move", result)
  elseif kind == "tap" then
    local x, y = whole(command.fromX, 0, COORD), whole(command.fromY, 0, COORD)
    local result = nil
    if in_turn(state, sender, command) and x ~= nil and y ~= nil then result = rules.try_tap(state.board, { x, y }) end
    if result == nil or not result.ok then
      send(state, dispatcher, state_sync(state), { sender })
      return
    end
    resolve_turn(state, dispatcher, "move", result)
  elseif kind == "presentation_ack" then
    -- The pair the client saw: the turn's version, or a later one of its reshuffle.
    local v = command.expectedStateVersion
    if state.lifecycle == "resolving" and state.acks and type(v) == "number" and v >= state.ack_version and
        v <= state.version and command.expectedTurnNumber == state.turn then
      state.acks[sender.user_id] = nil
      if next(state.acks) == nil then after_resolving(state, dispatcher) end
    end
  elseif kind == "forfeit" then
    if seat.removed then return end
    if #active_seats(state) <= 2 then
      for _, s in ipairs(active_seats(state)) do
        if s.id ~= seat.id then state.winner = s.id end
      end
      seat.removed = true
      finish(state, dispatcher, "forfeit")
    else
      -- The forfeiting player gets its own end (remove_player); the others play on.
      remove_player(state, dispatcher, seat.id, "forfeit")
    end
  else
    log("warn", "online_match3: unknown command %s from %s", tostring(kind), sender.user_id)
  end
end

-- Commands beyond the rate of a session in one second are dropped.
local function within_rate(state, sender)
  local second = math.floor(now_ms() / 1000)
  local r = state.rates[sender.session_id]
  if r == nil or r.second ~= second then
    r = { second = second, count = 0 }
    state.rates[sender.session_id] = r
  end
  r.count = r.count + 1
  return r.count <= state.settings.commands_per_second
end

local function decode_command(data)
  if type(data) ~= "string" or string.len(data) == 0 or string.len(data) > MAX_COMMAND_BYTES then return nil end
  local ok, value = pcall(nk.json_decode, data)
  if not ok or type(value) ~= "table" or type(value.type) ~= "string" then return nil end
  if value[1] ~= nil then return nil end
  if value.commandId ~= nil and type(value.commandId) ~= "string" then return nil end
  for _, k in ipairs({ "expectedStateVersion", "expectedTurnNumber" }) do
    if value[k] ~= nil and type(value[k]) ~= "number" then return nil end
  end
  return value
end

-- ---- the handler ----

function M.match_init(context, params)
  params = type(params) == "table" and params or {}
  local cfg = settings(context)
  local count = params.playerCount == 4 and 4 or 2
  local seed = whole(params.seed, -2147483648, 2147483647)
  local uuid = nk.uuid_v4()
  if seed == nil then seed = tonumber(string.sub(string.gsub(uuid, "-", ""), 1, 7), 16) or 1 end
  local level_id = type(params.levelId) == "string" and levels[params.levelId] and params.levelId or nil
  if level_id == nil then
    local order = levels.order
    level_id = order[(seed % #order) + 1]
  end
  local level = levels[level_id]
  local board
  if type(params.rows) == "table" then
    board = rules.board_from_rows(params.rows, seed, params.kinds)
    level = board.level
  else
    board = rules.new_board(level, seed)
  end
  local arena = params.arenaId and boards.enabled_board(params.arenaId) or boards.pick_enabled_board(seed)
  if arena == nil then
    log("warn", "online_match3: no enabled arena")
    arena = { boardId = 0, displayNumber = 0, name = "" }
  end
  local turns = cfg.turns_per_player > 0 and math.floor(cfg.turns_per_player) or level.turnsPerPlayer
  local target = whole(params.targetScore, 1, 2147483647) or level.targetScore or 0
  local players = type(params.players) == "table" and params.players or {}
  local seats, bots = {}, 0
  for i = 1, count do
    local id = type(players[i]) == "string" and players[i] or ""
    local seat = { id = id, label = "", bot = false, score = 0, turns = turns, joined = false, removed = false }
    if id == "" and params.fillBots ~= false then
      bots = bots + 1
      seat.id = M.BOT_PREFIX .. bots
      seat.label = "Bot " .. bots
      seat.bot = true
      seat.joined = true
    end
    seats[i] = seat
  end
  local label = {
    levelId = level_id, arenaId = tostring(arena.boardId),
    arenaDisplayNumber = arena.displayNumber, arenaDisplayName = arena.name,
  }
  local state = {
    match_id = context.match_id or "", seed = seed, level = level, level_id = level_id, board = board,
    label = label, settings = cfg, seats = seats, current = 1, version = 0, turn = 0, lifecycle = "waiting",
    presences = {}, disconnected = {}, rates = {}, turns_per_player = turns, target_score = target,
    join_deadline = now_ms() + cfg.join_timeout_seconds * 1000, next_status = now_ms() + cfg.status_seconds * 1000,
    finished = false, is_draw = false, winner = nil, last_reason = "", ack_version = 0,
    chat = chat.new_state(),
  }
  state.entry_coins, state.entry_gems = entry_price()
  return state, 10, nk.json_encode(label)
end

function M.match_join_attempt(context, dispatcher, tick, state, presence, metadata)
  if state.finished then return state, false, "match_finished" end
  local seat = seat_of(state, presence.user_id)
  if seat == nil then
    -- An open seat of a match without bots goes to the first user who joins it by id.
    for _, s in ipairs(state.seats) do
      if s.id == "" then
        seat = s
        break
      end
    end
    if seat == nil then return state, false, "not_a_player" end
    if (state.entry_coins > 0 or state.entry_gems > 0) and not entry_paid(state.match_id, presence.user_id) then
      return state, false, "entry_not_paid"
    end
    seat.id = presence.user_id
    return state, true
  end
  if seat.bot or seat.removed then return state, false, "not_a_player" end
  if (state.entry_coins > 0 or state.entry_gems > 0) and not entry_paid(state.match_id, presence.user_id) then
    return state, false, "entry_not_paid"
  end
  return state, true
end

function M.match_join(context, dispatcher, tick, state, presences)
  for _, p in ipairs(presences) do
    local seat = seat_of(state, p.user_id)
    if seat ~= nil then
      if seat.label == "" then seat.label = p.username or "" end
      if not seat.joined then
        seat.joined = true
        -- The player's running match, for resume.
        local ok = pcall(nk.storage_write, { {
          collection = M.COLLECTION, key = "active", user_id = p.user_id, permission_read = 1, permission_write = 0,
          value = { matchId = state.match_id, finished = false },
        } })
        if not ok then log("warn", "online_match3: active match of %s not written", p.user_id) end
      end
      state.presences[p.user_id] = state.presences[p.user_id] or {}
      state.presences[p.user_id][p.session_id] = p
      send(state, dispatcher, state_sync(state), { p })
      if state.disconnected[p.user_id] then
        state.disconnected[p.user_id] = nil
        send(state, dispatcher, { type = "connection_status", disconnectedPlayers = disconnected_map(state), serverTime = now_ms() })
      end
    end
  end
  if state.lifecycle == "waiting" and not state.finished then
    local all = true
    for _, seat in ipairs(state.seats) do
      if not seat.joined then all = false end
    end
    if all then begin_pregame(state, dispatcher) end
  end
  return state
end

function M.match_leave(context, dispatcher, tick, state, presences)
  for _, p in ipairs(presences) do
    local sessions = state.presences[p.user_id]
    if sessions then
      sessions[p.session_id] = nil
      state.rates[p.session_id] = nil
      if next(sessions) == nil then
        state.presences[p.user_id] = nil
        local seat = seat_of(state, p.user_id)
        if seat and not seat.removed and not state.finished then
          state.disconnected[p.user_id] = now_ms() + state.settings.reconnect_seconds * 1000
          if state.acks and state.acks[p.user_id] then
            state.acks[p.user_id] = nil
            if next(state.acks) == nil then after_resolving(state, dispatcher) end
          end
          send(state, dispatcher, { type = "connection_status", disconnectedPlayers = disconnected_map(state), serverTime = now_ms() })
        end
      end
    end
  end
  return state
end

local function bot_move(state, dispatcher)
  state.bot_move_at = nil
  local move = rules.best_move(state.board)
  if move == nil then
    resolve_turn(state, dispatcher, "timeout", nil)
    return
  end
  local result = rules.try_swap(state.board, move.from, move.to)
  if not result.ok then
    resolve_turn(state, dispatcher, "timeout", nil)
    return
  end
  resolve_turn(state, dispatcher, "move", result)
end

local function timers(state, dispatcher)
  local now = now_ms()
  if state.finished then return end
  -- Seats never joined within the join window count as drops.
  if state.lifecycle == "waiting" and now >= state.join_deadline then
    for i, seat in ipairs(state.seats) do
      if not seat.joined and not state.finished then
        -- An open seat nobody took has no user to keep a result for.
        if seat.id == "" then
          seat.id = "__open_" .. tostring(i)
          seat.absent = true
        end
        remove_player(state, dispatcher, seat.id, "disconnect")
      end
    end
    if not state.finished then begin_pregame(state, dispatcher) end
    return
  end
  for id, deadline in pairs(state.disconnected) do
    if now >= deadline and not state.finished then remove_player(state, dispatcher, id, "disconnect") end
  end
  if state.finished then return end
  if state.lifecycle == "pregame" and now >= state.deadline then
    start_turn(state, dispatcher)
  elseif state.lifecycle == "turn_active" then
    if state.bot_move_at and now >= state.bot_move_at then
      bot_move(state, dispatcher)
    elseif now >= state.deadline then
      resolve_turn(state, dispatcher, "timeout", nil)
    end
  elseif state.lifecycle == "resolving" and now >= state.deadline then
    after_resolving(state, dispatcher)
  end
end

-- Quick chat of a seated player while the match is played; the relay reaches every player still
-- in the match, the sender included.
local function handle_chat(state, dispatcher, m)
  if state.finished or (state.lifecycle ~= "turn_active" and state.lifecycle ~= "resolving") then return end
  local seat = seat_of(state, m.sender.user_id)
  if seat == nil or seat.bot or seat.removed then return end
  local function reply(event)
    dispatcher.broadcast_message(chat.OP_REPLY, nk.json_encode(event), { m.sender }, nil, true)
  end
  local function relay(event)
    local to = {}
    for _, s in ipairs(active_seats(state)) do
      for _, p in pairs(state.presences[s.id] or {}) do to[#to + 1] = p end
    end
    if #to > 0 then dispatcher.broadcast_message(chat.OP_REPLY, nk.json_encode(event), to, nil, true) end
  end
  local ok, err = pcall(chat.handle, state.chat, state.match_id, m.sender, m.data, now_ms(), state.settings.chat_per_second,
    reply, relay)
  if not ok then log("warn", "online_match3: chat of %s not handled: %s", tostring(m.sender.user_id), tostring(err)) end
end

function M.match_loop(context, dispatcher, tick, state, messages)
  for _, m in ipairs(messages) do
    if m.op_code == chat.OP_REQUEST then
      handle_chat(state, dispatcher, m)
    elseif m.op_code == OP_COMMAND then
      if within_rate(state, m.sender) then
        local command = decode_command(m.data)
        if command == nil then
          log("warn", "online_match3: unreadable command from %s", tostring(m.sender.user_id))
        else
          handle_command(state, dispatcher, m.sender, command)
        end
      end
    end
  end
  timers(state, dispatcher)
  local now = now_ms()
  if state.finished then
    if now >= state.stop_at then
      log("info", "online_match3: %s stops after its grace", state.match_id)
      return nil
    end
    return state
  end
  if now >= state.next_status then
    state.next_status = now + state.settings.status_seconds * 1000
    send(state, dispatcher, { type = "connection_status", disconnectedPlayers = disconnected_map(state), serverTime = now })
  end
  return state
end

function M.match_terminate(context, dispatcher, tick, state, grace_seconds)
  -- A shutdown invents no result for an unfinished match.
  log("info", "online_match3: %s terminated by the server", tostring(state.match_id))
  return state
end

function M.match_signal(context, dispatcher, tick, state, data)
  return state, ""
end

return M
