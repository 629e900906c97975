-- Test-only server functions over the online board rules: build a board from rows of letters or
-- from a level and a seed, play swaps and taps, and answer operations, gains, snapshots and the
-- glass left, as JSON. Deployed beside server/ in tests only.

local nk = require("nakama")
local random = require("online_match3_random")
local rules = require("online_match3_rules")
local levels = require("online_match3_levels")

local function whole(v)
    return type(v) == "number" and v == v and v == math.floor(v) and v >= -2147483648 and v <= 2147483647
end

local function decode(payload)
    if type(payload) ~= "string" or payload == "" then return nil end
    local ok, value = pcall(nk.json_decode, payload)
    if ok and type(value) == "table" then return value end
    return nil
end

local function answer(t) return nk.json_encode(t) end

-- The board a request names: {"level", "seed"} or {"rows", "seed", "kinds", "glass"}.
-- Boards from rows stay small: a probe is no way to make the server work without end.
local MAX_SIDE = 16

local function glass_of(list, width, height)
    if list == nil then return {} end
    if type(list) ~= "table" then return nil end
    local out = {}
    for _, g in ipairs(list) do
        if type(g) ~= "table" then return nil end
        local x, y, health = g[1], g[2], g[3]
        if not (whole(x) and whole(y) and whole(health)) or x < 0 or y < 0 or x >= width or y >= height or
            health < 1 or health > 9 then
            return nil
        end
        out[#out + 1] = { x, y, health }
    end
    return out
end

local function board_of(req)
    local seed = whole(req.seed) and req.seed or 1
    local board
    if req.rows ~= nil then
        if type(req.rows) ~= "table" or #req.rows == 0 or #req.rows > MAX_SIDE then return nil, "bad_rows" end
        local width = nil
        for _, r in ipairs(req.rows) do
            if type(r) ~= "string" or string.len(r) == 0 or string.len(r) > MAX_SIDE then return nil, "bad_rows" end
            width = width or string.len(r)
            if string.len(r) ~= width then return nil, "bad_rows" end
        end
        local glass = glass_of(req.glass, width, #req.rows)
        if glass == nil then return nil, "bad_glass" end
        local kinds = whole(req.kinds) and req.kinds >= 1 and req.kinds <= 6 and req.kinds or 6
        board = rules.board_from_rows(req.rows, seed, kinds, glass)
    else
        local level = type(req.level) == "string" and levels[req.level] or nil
        if level == nil or type(level) ~= "table" or level.id == nil then return nil, "unknown_level" end
        board = rules.new_board(level, seed)
    end
    if whole(req.cascadeLimit) and req.cascadeLimit >= 1 and req.cascadeLimit <= rules.CASCADE_LIMIT then
        board.cascade_limit = req.cascadeLimit
    end
    return board
end

local function turn_answer(board, result)
    result.glass = rules.glass(board)
    return result
end

local function play(board, move)
    if type(move) ~= "table" then return { ok = false, reason = "not_playable" } end
    if move.tap ~= nil then return turn_answer(board, rules.try_tap(board, move.tap)) end
    return turn_answer(board, rules.try_swap(board, move.from, move.to))
end

nk.register_rpc(function(_, payload)
    local req = decode(payload) or {}
    local seed = whole(req.seed) and req.seed or 0
    local count = whole(req.count) and req.count > 0 and req.count <= 100000 and req.count or 1000
    local out = { next = {}, below6 = {}, double = {}, range = {}, wide = {} }
    local g = random.new(seed)
    for i = 1, count do out.next[i] = random.next(g) end
    g = random.new(seed)
    for i = 1, count do out.below6[i] = random.next_below(g, 6) end
    g = random.new(seed)
    for i = 1, count do out.double[i] = random.next_double(g) end
    g = random.new(seed)
    for i = 1, count do out.range[i] = random.next_range(g, -5, 100) end
    g = random.new(seed)
    for i = 1, count do out.wide[i] = random.next_range(g, -2147483648, 2147483647) end
    return answer(out)
end, "online_rules_probe_random")

nk.register_rpc(function(_, payload)
    local req = decode(payload)
    if req == nil then return answer({ ok = false, reason = "bad_request" }) end
    local board, why = board_of(req)
    if board == nil then return answer({ ok = false, reason = why }) end
    return answer({ ok = true, board = rules.snapshot(board), glass = rules.glass(board), hasMove = rules.has_move(board) })
end, "online_rules_probe_board")

-- {"level"/"rows", "seed", "moves": [{"from", "to"} | {"tap"}], "reshuffle": bool}
nk.register_rpc(function(_, payload)
    local req = decode(payload)
    if req == nil then return answer({ ok = false, reason = "bad_request" }) end
    local board, why = board_of(req)
    if board == nil then return answer({ ok = false, reason = why }) end
    local turns = {}
    if req.reshuffle == true then
        local r = rules.reshuffle(board)
        r.hasMove = rules.has_move(board)
        r.glass = rules.glass(board)
        turns[1] = r
    end
    local moves = type(req.moves) == "table" and req.moves or {}
    if #moves > 500 then return answer({ ok = false, reason = "too_many_moves" }) end
    for _, move in ipairs(moves) do
        local result = play(board, move)
        -- The turn's own snapshot (a reshuffle comes after it); "board" is the board after both.
        result.turnBoard = result.board
        result.board = rules.snapshot(board)
        turns[#turns + 1] = result
    end
    return answer({ ok = true, turns = turns, board = rules.snapshot(board), glass = rules.glass(board) })
end, "online_rules_probe_play")

nk.register_rpc(function(_, payload)
    local req = decode(payload)
    if req == nil then return answer({ ok = false, reason = "bad_request" }) end
    local board, why = board_of(req)
    if board == nil then return answer({ ok = false, reason = why }) end
    local best = rules.best_move(board)
    return answer({ ok = true, move = best or false })
end, "online_rules_probe_best_move")

nk.register_rpc(function(_, payload)
    local req = decode(payload) or {}
    local level = type(req.level) == "string" and levels[req.level] or nil
    if level == nil or type(level) ~= "table" or level.id == nil then return answer({ ok = false, reason = "unknown_level" }) end
    return answer({ ok = true, levelConfig = rules.level_config(level) })
end, "online_rules_probe_level_config")

-- {"operations": [...]} -> {"score": the client's estimate of those operations}
nk.register_rpc(function(_, payload)
    local req = decode(payload) or {}
    return answer({ ok = true, score = rules.score(type(req.operations) == "table" and req.operations or {}) })
end, "online_rules_probe_score")
