-- The online match's board rules: the match-3 engine's rules for what the online levels hold
-- (plain blocks, holes, glass under blocks, spawners over each column), with the engine's order
-- of random draws, so a level and a seed give the engine's board. Registers nothing: the match
-- module requires it and keeps one board per match. Every function takes the board; nothing
-- lives in the module's state, because a server reuses its Lua states across matches.

local random = require("online_match3_random")
-- Only for the warning of a turn cut short; the rules run without a server too.
local has_nk, nk = pcall(require, "nakama")
if not has_nk then nk = nil end

local M = {}

local floor = math.floor

-- Engine's booster kinds by their server names; "jumbo" blocks are never made here.
M.BOOSTERS = { "horizontal", "vertical", "square", "cross", "rainbow", "bomb" }

-- A turn ends after this many cascades even if the board still moves (logged); the engine's
-- machine has no limit of its own. A board may carry a lower `cascade_limit`.
M.CASCADE_LIMIT = 100

local DIRECTIONS = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }
local NEIGHBOURS = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } }

-- ---- the grid ----

local function idx(board, x, y)
    return x * board.h + y + 1
end

local function cell_at(board, x, y)
    if x < 0 or y < 0 or x >= board.w or y >= board.h then return nil end
    return board.cells[x * board.h + y + 1]
end

local function occupied(c)
    return c.kind ~= nil or c.booster ~= nil
end

-- A whole number in [lo, hi], or nil.
local function whole(v, lo, hi)
    if type(v) ~= "number" or v ~= v or v ~= floor(v) or v < lo or v > hi then return nil end
    return v
end

local function point_of(board, p)
    if type(p) ~= "table" then return nil end
    local x, y = p.x, p.y
    if x == nil and y == nil then x, y = p[1], p[2] end
    x, y = whole(x, -1e9, 1e9), whole(y, -1e9, 1e9)
    if x == nil or y == nil then return nil end
    return x, y
end

-- ---- building a board ----

-- Columns of cells a block falls along: from under each spawner down to the first hole.
local function build_flows(board)
    local flows = {}
    for _, sp in ipairs(board.spawners) do
        local flow = { x = sp.x, spawner_y = sp.y, ys = {} }
        local y = sp.y - 1
        while y >= 0 do
            local c = cell_at(board, sp.x, y)
            if not c or not c.playable then break end
            flow.ys[#flow.ys + 1] = y  -- top cell first
            flow.ids = flow.ids or {}
            flow.ids[#flow.ys] = idx(board, sp.x, y)
            y = y - 1
        end
        if #flow.ys > 0 then
            flows[#flows + 1] = flow
            cell_at(board, sp.x, flow.ys[1]).fed = true
        end
        for i = 2, #flow.ys do cell_at(board, sp.x, flow.ys[i]).fed = true end
    end
    board.flows = flows
end

local function blank_board(level)
    local board = {
        level = level,
        w = level.width,
        h = level.gridHeight or level.height,
        kinds = level.kinds,
        cells = {},
        spawners = level.spawners or {},
    }
    local rows = level.rows
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local row = rows and rows[board.h - y]
            local playable = row == nil or string.sub(row, x + 1, x + 1) == "."
            board.cells[idx(board, x, y)] = { x = x, y = y, playable = playable, glass = 0 }
        end
    end
    for _, g in ipairs(level.glass or {}) do
        local c = cell_at(board, g.x, g.y)
        if c then
            c.glass = g.health
            c.glass_id = g.id
        end
    end
    build_flows(board)
    return board
end

local function same_at(board, x, y, kind)
    local c = cell_at(board, x, y)
    return c ~= nil and c.kind == kind
end

-- As the engine's fill asks it: a line or a square the kind would complete with the cells
-- already filled (its early answers at the bottom row and the left column kept).
local function has_similar(board, x, y, kind)
    local w, h = board.w, board.h
    local function pair(ax, ay, bx, by) return same_at(board, ax, ay, kind) and same_at(board, bx, by, kind) end
    if x >= 2 and pair(x - 2, y, x - 1, y) then return true end
    if x <= w - 3 and pair(x + 1, y, x + 2, y) then return true end
    if x >= 1 and x <= w - 2 and pair(x - 1, y, x + 1, y) then return true end
    if y >= 2 and pair(x, y - 2, x, y - 1) then return true end
    if y <= h - 3 and pair(x, y + 1, x, y + 2) then return true end
    if y == 0 then return false end
    if y <= h - 2 and pair(x, y - 1, x, y + 1) then return true end
    if x == 0 then return false end
    local function s(dx, dy) return same_at(board, x + dx, y + dy, kind) end
    return (s(-1, 0) and s(0, -1) and s(-1, -1)) or (s(1, 0) and s(0, -1) and s(1, -1)) or
        (s(-1, 0) and s(-1, 1) and s(0, 1)) or (s(1, 0) and s(1, 1) and s(0, 1))
end

local function fill(board)
    local rng, kinds = board.rng, board.kinds
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local c = cell_at(board, x, y)
            if c.playable and c.fed and not occupied(c) then
                -- The kinds in a random order: one draw each, sorted stably by draw.
                local keyed = {}
                for i = 1, #kinds do
                    local entry = { key = random.next(rng), kind = kinds[i] }
                    local at = #keyed + 1
                    while at > 1 and entry.key < keyed[at - 1].key do
                        keyed[at] = keyed[at - 1]
                        at = at - 1
                    end
                    keyed[at] = entry
                end
                local chosen = keyed[1].kind
                for i = 1, #keyed do
                    if not has_similar(board, x, y, keyed[i].kind) then
                        chosen = keyed[i].kind
                        break
                    end
                end
                c.kind = chosen
            end
        end
    end
end

-- ---- the move predictor ----

-- The kind at (x, y) with the two cells of a tried swap holding each other's kind.
local function kind_at(cells, w, h, x, y, ai, ak, bi, bk)
    if x < 0 or y < 0 or x >= w or y >= h then return nil end
    local i = x * h + y + 1
    if i == ai then return ak end
    if i == bi then return bk end
    return cells[i].kind
end

-- Whether `kind` at (ox, oy) stands in a line of three or a square, with one swap pretended:
-- any three in a row or column through the cell, or a whole square at one of its corners.
local function completes(board, ox, oy, kind, moved)
    if kind == nil then return false end
    local cells, w, h = board.cells, board.w, board.h
    local ai, ak, bi, bk
    if moved then
        ai, ak = moved.ax * h + moved.ay + 1, moved.a
        bi, bk = moved.bx * h + moved.by + 1, moved.b
    end
    local l1 = kind_at(cells, w, h, ox - 1, oy, ai, ak, bi, bk) == kind
    local r1 = kind_at(cells, w, h, ox + 1, oy, ai, ak, bi, bk) == kind
    local d1 = kind_at(cells, w, h, ox, oy - 1, ai, ak, bi, bk) == kind
    local u1 = kind_at(cells, w, h, ox, oy + 1, ai, ak, bi, bk) == kind
    if not (l1 or r1 or d1 or u1) then return false end
    if l1 and r1 then return true end
    if l1 and kind_at(cells, w, h, ox - 2, oy, ai, ak, bi, bk) == kind then return true end
    if r1 and kind_at(cells, w, h, ox + 2, oy, ai, ak, bi, bk) == kind then return true end
    if d1 and u1 then return true end
    if d1 and kind_at(cells, w, h, ox, oy - 2, ai, ak, bi, bk) == kind then return true end
    if u1 and kind_at(cells, w, h, ox, oy + 2, ai, ak, bi, bk) == kind then return true end
    if d1 and l1 and kind_at(cells, w, h, ox - 1, oy - 1, ai, ak, bi, bk) == kind then return true end
    if d1 and r1 and kind_at(cells, w, h, ox + 1, oy - 1, ai, ak, bi, bk) == kind then return true end
    if u1 and l1 and kind_at(cells, w, h, ox - 1, oy + 1, ai, ak, bi, bk) == kind then return true end
    if u1 and r1 and kind_at(cells, w, h, ox + 1, oy + 1, ai, ak, bi, bk) == kind then return true end
    return false
end

-- The engine's question for one swap: does the block moved from a to b make a match there?
-- Two boosters always combine; a booster and a block do when the block's move matches.
local function will_match_by_swap(board, a, b)
    if not a.playable or not b.playable then return false end
    if a.booster and b.booster then return true end
    if a.booster or b.booster then
        local moved = { ax = a.x, ay = a.y, a = b.kind, bx = b.x, by = b.y, b = a.kind }
        return completes(board, a.x, a.y, b.kind, moved) or completes(board, b.x, b.y, a.kind, moved)
    end
    if a.kind == nil then return false end
    local moved = { ax = a.x, ay = a.y, a = b.kind, bx = b.x, by = b.y, b = a.kind }
    return completes(board, b.x, b.y, a.kind, moved)
end

function M.has_move(board)
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local c = cell_at(board, x, y)
            if c.playable and c.kind ~= nil then
                for _, d in ipairs(DIRECTIONS) do
                    local n = cell_at(board, x + d[1], y + d[2])
                    if n and n.playable and will_match_by_swap(board, c, n) then return true end
                end
            end
        end
    end
    return false
end

-- ---- reshuffle ----

local function reshuffle_cells(board)
    local list = {}
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local c = cell_at(board, x, y)
            if c.playable and c.kind ~= nil then list[#list + 1] = c end
        end
    end
    return list
end

local function enough_colours(list)
    local counts = {}
    for _, c in ipairs(list) do
        counts[c.kind] = (counts[c.kind] or 0) + 1
        if counts[c.kind] >= 3 then return true end
    end
    return false
end

-- The engine's reshuffle: pairs drawn from the movable cells exchange their blocks until a move
-- exists; a board no arrangement helps gets a colour forced onto three cells. Answers the pairs
-- exchanged (in order) and the cells recoloured.
local function shuffle_until_move(board)
    local swaps, recolored = {}, {}
    for attempt = 0, 1000 do
        if M.has_move(board) then return swaps, recolored end
        local list = reshuffle_cells(board)
        if #list < 3 then return swaps, recolored end
        if attempt >= 100 then
            -- Force a move: three cells in a line that one swap completes get one colour.
            local kind = list[1].kind
            for _, a in ipairs(list) do
                -- Its neighbours as the engine lists them: left, right, up, down.
                for _, o in ipairs(NEIGHBOURS) do
                    local d = { -o[1], -o[2] }
                    local n = cell_at(board, a.x + o[1], a.y + o[2])
                    local l1 = cell_at(board, a.x + d[1], a.y + d[2])
                    local l2 = cell_at(board, a.x + 2 * d[1], a.y + 2 * d[2])
                    if n and l1 and l2 and n.kind and l1.kind and l2.kind and n.playable and l1.playable and l2.playable then
                        for _, c in ipairs({ n, l1, l2 }) do
                            c.kind = kind
                            recolored[#recolored + 1] = c
                        end
                        if a.kind == kind then
                            for _, k in ipairs(board.kinds) do
                                if k ~= kind then
                                    a.kind = k
                                    recolored[#recolored + 1] = a
                                    break
                                end
                            end
                        end
                        return swaps, recolored
                    end
                end
            end
            return swaps, recolored
        end
        if not enough_colours(list) then
            for i = 2, 3 do
                list[i].kind = list[1].kind
                recolored[#recolored + 1] = list[i]
            end
        end
        local work = {}
        for i = 1, #list do work[i] = list[i] end
        local m = #work - 1
        while m ~= -1 and #work > 0 do
            local first = table.remove(work, 1)
            if m < 1 then break end
            local j = random.next_range(board.rng, 0, m)
            local second = table.remove(work, j + 1)
            first.kind, second.kind = second.kind, first.kind
            swaps[#swaps + 1] = { from = { first.x, first.y }, to = { second.x, second.y } }
            m = m - 2
        end
    end
    return swaps, recolored
end

-- ---- snapshot and level ----

function M.snapshot(board)
    local cells = {}
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local c = cell_at(board, x, y)
            if c.playable and occupied(c) then
                cells[#cells + 1] = {
                    x = x,
                    y = y,
                    blockTypeId = c.kind or nil,
                    boosterType = c.booster or nil,
                    jumboCount = nil,
                }
            end
        end
    end
    return { width = board.level.width, height = board.level.height, cells = cells }
end

-- The glass still on the board: one entry per cell, by the glass module's id in the record.
function M.glass(board)
    local out = {}
    for x = 0, board.w - 1 do
        for y = 0, board.h - 1 do
            local c = cell_at(board, x, y)
            if c.glass > 0 then out[#out + 1] = { x = x, y = y, id = c.glass_id, health = c.glass } end
        end
    end
    return out
end

function M.level_config(level)
    if type(level) ~= "table" or type(level.rows) ~= "table" then return nil end
    local mask = {}
    for x = 0, level.width - 1 do
        local column = {}
        for y = 0, level.height - 1 do
            local row = level.rows[(level.gridHeight or level.height) - y]
            column[y + 1] = string.sub(row, x + 1, x + 1) == "."
        end
        mask[x + 1] = column
    end
    return {
        id = level.id,
        width = level.width,
        height = level.height,
        blockTypeCount = level.blockTypeCount,
        turnsPerPlayer = level.turnsPerPlayer,
        targetScore = level.targetScore,
        playableMask = mask,
        boardOffset = { x = level.boardOffset.x, y = level.boardOffset.y },
    }
end

-- ---- the new board ----

-- The engine's first board of `level` for `seed`: filled with no match, then the reshuffle check
-- that gives the first turn a move.
function M.new_board(level, seed)
    if type(level) ~= "table" or type(level.rows) ~= "table" or type(level.kinds) ~= "table" then return nil end
    local board = blank_board(level)
    board.rng = random.new(seed)
    -- The seeking booster's own generator, seeded alike, so the board's draws stay as they are.
    board.aim = random.new(seed)
    fill(board)
    M.reshuffle(board)
    return board
end

-- A board laid from rows of letters, top row first: type ids 1-6 as digits or "RCGYPO", "." an
-- empty playable cell, "#" a hole, "H" "V" "S" "X" "W" "B" boosters (horizontal, vertical,
-- square, cross, rainbow, bomb); glass as { x, y, health }. Every column gets a spawner above.
local LETTER_KIND = { R = 1, C = 2, G = 3, Y = 4, P = 5, O = 6 }
local LETTER_BOOSTER = { H = "horizontal", V = "vertical", S = "square", X = "cross", W = "rainbow", B = "bomb" }

function M.board_from_rows(rows, seed, kind_count, glass)
    local height = #rows
    local width = string.len(rows[1] or "")
    local level_rows = { string.rep("#", width) }
    for i = 1, height do
        local r = rows[i]
        local out = {}
        for x = 1, width do out[x] = string.sub(r, x, x) == "#" and "#" or "." end
        level_rows[#level_rows + 1] = table.concat(out)
    end
    local kinds = {}
    for k = 1, kind_count or 6 do kinds[k] = k end
    local spawners = {}
    for x = 0, width - 1 do spawners[#spawners + 1] = { x = x, y = height } end
    local level = {
        id = "rows", width = width, height = height, gridHeight = height + 1, kinds = kinds,
        blockTypeCount = #kinds, turnsPerPlayer = 15, targetScore = 0, boardOffset = { x = 0, y = 0 },
        rows = level_rows, spawners = spawners, glass = {},
    }
    for _, g in ipairs(glass or {}) do
        level.glass[#level.glass + 1] = { x = g[1] or g.x, y = g[2] or g.y, id = "glass" .. (g[3] or g.health), health = g[3] or g.health }
    end
    local board = blank_board(level)
    board.rng = random.new(seed or 1)
    board.aim = random.new(seed or 1)
    for i = 1, height do
        local r = rows[i]
        local y = height - i
        for x = 0, width - 1 do
            local ch = string.sub(r, x + 1, x + 1)
            local c = cell_at(board, x, y)
            c.kind = LETTER_KIND[ch] or tonumber(ch)
            c.booster = LETTER_BOOSTER[ch]
        end
    end
    return board
end

-- ---- matches ----

-- The engine's scan: lines of three or more (from their lowest or leftmost cell) and whole
-- squares, each marked on its cells so a line is found once. Right after a swap, lines pass over
-- boosters. The origin is the first swapped cell of a match, else its first cell.
local function scan(board, swapped, from_swap)
    local infos = {}
    local w, h, cells = board.w, board.h, board.cells
    local marked = { h = {}, v = {}, s = {} }
    local sa, sb = swapped and swapped[1], swapped and swapped[2]
    local function add(list, t, origin)
        local marks = marked[t]
        for i = 1, #list do marks[list[i]] = true end
        infos[#infos + 1] = { cells = list, type = t, origin = origin or list[1] }
    end
    -- A line from the cell at grid index i, one cell further each `step` (a column along a row).
    local function run(start, i, pos, last, step, t)
        local kind = start.kind
        local found, j, p = 1, i + step, pos + 1
        while p <= last and found < 3 do
            local q = cells[j]
            if not (from_swap and q.booster) then
                if q.kind ~= kind then break end
                found = found + 1
            end
            j, p = j + step, p + 1
        end
        if found < 3 then return end
        local list, origin = { start }, (start == sa or start == sb) and start or nil
        j, p = i + step, pos + 1
        while p <= last do
            local q = cells[j]
            if not (from_swap and q.booster) then
                if q.kind ~= kind then break end
                if origin == nil and (q == sa or q == sb) then origin = q end
                list[#list + 1] = q
            end
            j, p = j + step, p + 1
        end
        add(list, t, origin)
    end
    for x = 0, w - 1 do
        for y = 0, h - 1 do
            local i = x * h + y + 1
            local c = cells[i]
            local kind = c.kind
            if kind ~= nil then
                -- Every line or square from here needs the cell up or the one to the right in the
                -- kind (or a booster passed over right after a swap): most cells have neither.
                local right = x < w - 1 and cells[i + h] or nil
                local up = y < h - 1 and cells[i + 1] or nil
                local r_ok = right and (right.kind == kind or (from_swap and right.booster))
                local u_ok = up and (up.kind == kind or (from_swap and up.booster))
                if r_ok or u_ok then
                    if not marked.h[c] then run(c, i, x, w - 1, h, "h") end
                    if not marked.v[c] then run(c, i, y, h - 1, 1, "v") end
                    if right and up and not marked.s[c] and right.kind == kind and up.kind == kind then
                        local k = cells[i + h + 1]
                        if k.kind == kind then
                            local origin = nil
                            for _, q in ipairs({ c, right, k, up }) do
                                if origin == nil and (q == sa or q == sb) then origin = q end
                            end
                            add({ c, right, k, up }, "s", origin)
                        end
                    end
                end
            end
        end
    end
    return infos
end

local function holds(info, c)
    for _, q in ipairs(info.cells) do if q == c then return true end end
    return false
end

local function intersection(a, b)
    for _, c in ipairs(a.cells) do if holds(b, c) then return c end end
    return nil
end

local function is_line(t) return t == "h" or t == "v" end

-- One merge step of the engine's merger: each eligible record absorbs the records it may that
-- share a cell with it; the absorbed ones leave once the step ends.
local function merge_step(list, eligible, can_absorb, on_absorb)
    local absorbed, any = {}, false
    for i = 1, #list do
        if not absorbed[i] and eligible(list[i]) then
            for j = 1, #list do
                if j ~= i and can_absorb(list[i], list[j]) then
                    local at = intersection(list[i], list[j])
                    if at then
                        for _, c in ipairs(list[j].cells) do
                            if not holds(list[i], c) then list[i].cells[#list[i].cells + 1] = c end
                        end
                        on_absorb(list[i], at)
                        absorbed[j] = true
                        any = true
                    end
                end
            end
        end
    end
    if not any then return list end
    local kept = {}
    for i = 1, #list do if not absorbed[i] then kept[#kept + 1] = list[i] end end
    return kept
end

local function merge(list)
    for _, m in ipairs(list) do
        if is_line(m.type) and #m.cells > 4 then
            m.type = "rainbow"
            m.origin = m.cells[floor(#m.cells / 2) + 1]
        end
    end
    local function any() return true end
    local function keep() end
    list = merge_step(list, function(m) return m.type == "rainbow" end, any, keep)
    list = merge_step(list, function(m) return is_line(m.type) end, function(_, o) return is_line(o.type) end,
        function(m, at)
            m.type = "cross"
            m.origin = at
        end)
    list = merge_step(list, function(m) return m.type == "cross" end, any, keep)
    list = merge_step(list, function(m) return is_line(m.type) and #m.cells > 3 end, any,
        function(m, at) m.origin = at end)
    list = merge_step(list, function(m) return m.type == "s" end, function(_, o) return #o.cells == 3 end,
        function(m, at) m.origin = at end)
    return list
end

-- A line across makes a booster that clears across it: a row of four a vertical one.
local BOOSTER_FOR = { h = "vertical", v = "horizontal", rainbow = "rainbow", cross = "cross", s = "square" }

local function square_to_bomb(cells)
    if #cells ~= 5 then return false end
    for e = 1, 5 do
        local minX, maxX, minY, maxY = 1e9, -1e9, 1e9, -1e9
        for i = 1, 5 do
            if i ~= e then
                local p = cells[i]
                if p.x < minX then minX = p.x end
                if p.x > maxX then maxX = p.x end
                if p.y < minY then minY = p.y end
                if p.y > maxY then maxY = p.y end
            end
        end
        if maxX - minX == 1 and maxY - minY == 1 then
            local corners = {}
            for i = 1, 5 do
                if i ~= e then corners[(cells[i].x - minX) * 2 + (cells[i].y - minY)] = true end
            end
            if corners[0] and corners[1] and corners[2] and corners[3] then
                local p = cells[e]
                local besideRow = (p.y == minY or p.y == maxY) and (p.x == minX - 1 or p.x == maxX + 1)
                local besideColumn = (p.x == minX or p.x == maxX) and (p.y == minY - 1 or p.y == maxY + 1)
                if besideRow or besideColumn then return true end
            end
        end
    end
    return false
end

-- ---- hits ----

local function xy(c) return { c.x, c.y } end

-- A glass under a cell cleared by a direct hit loses a layer; each clear pass hits every cell
-- still marked, as the engine's clear does.
local function hit_glass(turn, c)
    if c.glass <= 0 then return end
    c.glass = c.glass - 1
    if c.glass > 0 then
        turn.ops[#turn.ops + 1] = { op = "obstacle_damage", x = c.x, y = c.y, id = c.glass_id, health = c.glass, cascade = turn.cascade }
    else
        turn.ops[#turn.ops + 1] = { op = "obstacle_destroy", x = c.x, y = c.y, id = c.glass_id, cascade = turn.cascade }
    end
end

-- The grid's cells are kept column by column, so walking them in order walks x, then y.
local function clear_pass(board, turn)
    local cells = board.cells
    for i = 1, #cells do
        local c = cells[i]
        if c.hit and c.playable then
            hit_glass(turn, c)
            c.kind = nil
        end
    end
end

local function enqueue(turn, c)
    if turn.queued[c] or not c.booster or c.pending then return end
    c.pending = true
    turn.seq = turn.seq + 1
    local entry = { cell = c, seq = turn.seq }
    local q = turn.queue
    local at = #q + 1
    local function before(a, b)
        if a.cell.x ~= b.cell.x then return a.cell.x < b.cell.x end
        if a.cell.y ~= b.cell.y then return a.cell.y < b.cell.y end
        return a.seq < b.seq
    end
    while at > 1 and before(entry, q[at - 1]) do
        q[at] = q[at - 1]
        at = at - 1
    end
    q[at] = entry
    turn.queued[c] = true
end

-- A booster hit by another: marked for the chain; a line hit along its own direction turns
-- across it, so the chain fires the other way.
local function hit_cell(c, hitter)
    if c.booster then
        if c.pending then return end
        if not c.hit then
            c.chain = true
            if hitter == "vertical" and c.booster == "vertical" then
                c.booster = "horizontal"
            elseif hitter == "horizontal" and c.booster == "horizontal" then
                c.booster = "vertical"
            end
        end
    end
    c.hit = true
end

-- The cells a booster at c hits, in the engine's order, as lists of (points, hitter) passes.
local function booster_passes(board, turn, c, kind)
    local x, y = c.x, c.y
    local function row()
        local p = {}
        for px = 0, board.w - 1 do p[#p + 1] = cell_at(board, px, y) end
        return p
    end
    local function column()
        local p = {}
        for py = 0, board.h - 1 do p[#p + 1] = cell_at(board, x, py) end
        return p
    end
    if kind == "horizontal" then return { { row(), "horizontal" } } end
    if kind == "vertical" then return { { column(), "vertical" } } end
    if kind == "cross" then return { { row(), "horizontal" }, { column(), "vertical" } } end
    if kind == "bomb" then
        local p = {}
        local function add(px, py)
            if (px ~= x or py ~= y) and cell_at(board, px, py) then p[#p + 1] = cell_at(board, px, py) end
        end
        for px = x - 2, x + 2 do add(px, y) end
        for py = y - 2, y + 2 do add(x, py) end
        for _, d in ipairs({ { -1, -1 }, { -1, 1 }, { 1, -1 }, { 1, 1 } }) do add(x + d[1], y + d[2]) end
        return { { p, "bomb" } }
    end
    if kind == "square" then
        -- It flies to the first glass not hit yet, else to a cell not hit drawn by its own generator.
        for px = 0, board.w - 1 do
            for py = 0, board.h - 1 do
                local q = cell_at(board, px, py)
                if q.glass > 0 and not q.hit then return { { { q }, "square" } } end
            end
        end
        local free = {}
        for px = 0, board.w - 1 do
            for py = 0, board.h - 1 do
                local q = cell_at(board, px, py)
                if q.playable and not q.hit then free[#free + 1] = q end
            end
        end
        if #free == 0 then return {} end
        return { { { free[random.next_below(board.aim, #free) + 1] }, "square" } }
    end
    if kind == "rainbow" then
        local target = c.target
        if target == nil then
            local counts, best = {}, nil
            for px = 0, board.w - 1 do
                for py = 0, board.h - 1 do
                    local q = cell_at(board, px, py)
                    if q.kind then counts[q.kind] = (counts[q.kind] or 0) + 1 end
                end
            end
            for k = 1, 6 do
                if counts[k] and counts[k] > 0 and (best == nil or counts[k] > counts[best]) then best = k end
            end
            target = best
        end
        local p = {}
        for px = 0, board.w - 1 do
            for py = 0, board.h - 1 do
                local q = cell_at(board, px, py)
                if target and q.kind == target then p[#p + 1] = q end
            end
        end
        return { { p, "rainbow" } }
    end
    return {}
end

-- One queued booster goes off: its cell and its targets are hit, the booster leaves its cell.
local function activate(board, turn, c)
    local kind = c.booster
    c.hit = true
    local affected, removed, seen = {}, { xy(c) }, { [c] = true }
    for _, pass in ipairs(booster_passes(board, turn, c, kind)) do
        for _, q in ipairs(pass[1]) do
            if q.playable and not seen[q] then
                seen[q] = true
                affected[#affected + 1] = xy(q)
                if q.kind ~= nil and not q.booster then removed[#removed + 1] = xy(q) end
            end
            hit_cell(q, pass[2])
        end
    end
    c.booster, c.pending, c.target = nil, nil, nil
    turn.ops[#turn.ops + 1] = {
        op = "booster_activate", x = c.x, y = c.y, boosterType = kind,
        affectedCells = affected, removedCells = removed, cascade = turn.cascade,
    }
end

local function scan_chain(board, turn)
    local cells = board.cells
    for i = 1, #cells do
        local c = cells[i]
        if c.booster and c.hit and c.chain and c.playable and not turn.created[c] then enqueue(turn, c) end
    end
end

-- The booster passes of one resolution: each queued booster (lowest x, then y, first) goes off
-- and its hits are cleared before the next; boosters it hit join the queue.
local function run_queue(board, turn)
    while #turn.queue > 0 do
        local entry = table.remove(turn.queue, 1)
        turn.queued[entry.cell] = nil
        local c = entry.cell
        if c.booster and c.pending then
            activate(board, turn, c)
            clear_pass(board, turn)
            scan_chain(board, turn)
        end
    end
end

-- ---- gravity ----

-- The engine's falls: waves in which each column moves one occupant into its lowest empty cell
-- that has one above it (the nearest), or gives its top cell a new block from its spawner;
-- boosters settle first. A block falls as often as the waves move it: the operations give each
-- its first and last cell, and each new block the cell it came to rest in.
local function fall(board, turn)
    local order, spawned = {}, {}
    local function move(provider, c)
        local token = provider.token
        if token == nil then
            token = { from = xy(provider) }
            order[#order + 1] = token
        end
        provider.token, c.token = nil, token
    end
    local cells = board.cells
    -- Cells at a column's bottom found occupied stay so through the fall: each step starts above.
    local full = {}
    local function step(flow, boosters_only)
        local ids = flow.ids
        local bottom = full[flow] or #ids
        while bottom > 0 and (cells[ids[bottom]].kind ~= nil or cells[ids[bottom]].booster ~= nil) do
            bottom = bottom - 1
        end
        full[flow] = bottom
        for i = bottom, 1, -1 do
            local c = cells[ids[i]]
            if c.kind == nil and c.booster == nil then
                local provider = nil
                for k = i - 1, 1, -1 do
                    local above = cells[ids[k]]
                    if above.kind ~= nil or above.booster ~= nil then
                        provider = above
                        break
                    end
                end
                if provider then
                    if boosters_only then
                        if provider.booster then
                            c.booster, provider.booster = provider.booster, nil
                            c.target, provider.target = provider.target, nil
                            move(provider, c)
                            return true
                        end
                    elseif not provider.booster and provider.kind ~= nil then
                        c.kind, provider.kind = provider.kind, nil
                        move(provider, c)
                        return true
                    end
                elseif i == 1 and not boosters_only then
                    -- Only the top cell draws from the spawner.
                    local kind = board.kinds[random.next_range(board.rng, 0, #board.kinds) + 1]
                    c.kind = kind
                    local token = { spawned = true, typeId = kind }
                    spawned[#spawned + 1] = token
                    c.token = token
                    return true
                end
            end
        end
        return false
    end
    -- Only boosters move in this pass: with none on the board it moves nothing.
    local boosters = false
    for _, c in ipairs(cells) do
        if c.booster then
            boosters = true
            break
        end
    end
    local function boosters_until_stable()
        if not boosters then return false end
        local any = false
        local moved = true
        while moved do
            moved = false
            for _, flow in ipairs(board.flows) do
                if step(flow, true) then moved = true end
            end
            any = any or moved
        end
        return any
    end
    boosters_until_stable()
    while true do
        local moved = false
        for _, flow in ipairs(board.flows) do
            if step(flow, false) then moved = true end
        end
        if not moved and not boosters_until_stable() then break end
    end
    -- Where each moved and each new occupant came to rest.
    for _, c in ipairs(board.cells) do
        if c.token then
            c.token.to = xy(c)
            c.token = nil
        end
    end
    local moves, blocks = {}, {}
    for _, t in ipairs(order) do
        if t.to and (t.to[1] ~= t.from[1] or t.to[2] ~= t.from[2]) then moves[#moves + 1] = { from = t.from, to = t.to } end
    end
    for _, t in ipairs(spawned) do
        if t.to then blocks[#blocks + 1] = { x = t.to[1], y = t.to[2], typeId = t.typeId } end
    end
    if #moves > 0 then turn.ops[#turn.ops + 1] = { op = "fall", moves = moves, cascade = turn.cascade } end
    if #blocks > 0 then turn.ops[#turn.ops + 1] = { op = "spawn", blocks = blocks, cascade = turn.cascade } end
    return #moves > 0 or #blocks > 0
end

-- ---- resolving a move ----

local function clear_flags(board)
    for _, c in ipairs(board.cells) do c.hit, c.chain = nil, nil end
end

-- One pass of the engine's machine from its match state: the matches are hit and cleared with
-- their glass, boosters hit go off in turn, the matches' boosters are made, then the board falls.
-- Answers whether anything matched.
local function match_pass(board, turn, from_swap, found)
    turn.created = {}
    local infos = found or scan(board, board.last_swap, from_swap)
    if #infos == 0 then
        turn.pending_swap = nil
    else
        infos = merge(infos)
        for _, m in ipairs(infos) do
            local cells = {}
            for _, c in ipairs(m.cells) do
                cells[#cells + 1] = xy(c)
                c.hit = true
            end
            turn.ops[#turn.ops + 1] = { op = "clear", cells = cells, matchSize = #m.cells, cascade = turn.cascade }
        end
    end
    local creates = {}
    for _, m in ipairs(infos) do
        if #m.cells ~= 3 and BOOSTER_FOR[m.type] then
            local kind = BOOSTER_FOR[m.type]
            if kind == "square" and square_to_bomb(m.cells) then kind = "bomb" end
            creates[#creates + 1] = { cell = m.origin, kind = kind, colour = m.origin.kind }
        end
    end
    clear_pass(board, turn)
    if turn.pending_swap then
        local c = turn.pending_swap
        turn.pending_swap = nil
        if #infos > 0 and c.booster then enqueue(turn, c) end
    end
    scan_chain(board, turn)
    run_queue(board, turn)
    for _, b in ipairs(creates) do
        local c = b.cell
        c.kind = nil
        c.booster = b.kind
        c.pending = nil
        c.target = b.kind == "rainbow" and b.colour or nil
        turn.created[c] = true
        turn.ops[#turn.ops + 1] = { op = "booster_create", x = c.x, y = c.y, boosterType = b.kind, cascade = turn.cascade }
    end
    return #infos > 0
end

local function any_match(board)
    return #scan(board, nil, false) > 0
end

-- The turn goes on until the board rests: each fall that leaves a match starts a new cascade.
local function settle(board, turn, from_swap, start_with_queue)
    -- The first scan after a swap passes over boosters, also when boosters went off first.
    if start_with_queue then
        run_queue(board, turn)
    else
        match_pass(board, turn, from_swap)
        from_swap = false
    end
    clear_flags(board)
    fall(board, turn)
    local waves = 1
    while true do
        local found = scan(board, board.last_swap, from_swap)
        from_swap = false
        if #found == 0 then break end
        local limit = board.cascade_limit or M.CASCADE_LIMIT
        if waves >= limit then
            turn.warning = "the turn stopped after " .. limit .. " cascades"
            if nk and nk.logger_warn then nk.logger_warn("online match3 rules: " .. turn.warning) end
            break
        end
        turn.cascade = turn.cascade + 1
        match_pass(board, turn, false, found)
        clear_flags(board)
        fall(board, turn)
        waves = waves + 1
    end
end

local function new_turn()
    return { ops = {}, cascade = 0, queue = {}, queued = {}, seq = 0, created = {} }
end

local function finish(board, turn, quick)
    for _, c in ipairs(board.cells) do c.pending = nil end
    local gain = M.score(turn.ops)
    local out = { ok = true, operations = turn.ops, gain = gain, warning = turn.warning }
    if quick then return out end
    out.board = M.snapshot(board)
    if not M.has_move(board) then out.reshuffle = M.reshuffle(board) end
    return out
end

local function refuse(reason) return { ok = false, reason = reason } end

local function swap_turn(board, from, to, quick)
    if type(board) ~= "table" or type(board.cells) ~= "table" then return refuse("not_playable") end
    local ax, ay = point_of(board, from)
    local bx, by = point_of(board, to)
    if ax == nil or bx == nil then return refuse("not_playable") end
    local a, b = cell_at(board, ax, ay), cell_at(board, bx, by)
    if a == nil or b == nil or not a.playable or not b.playable then return refuse("not_playable") end
    local dx, dy = bx - ax, by - ay
    if not ((dx == 1 or dx == -1) and dy == 0) and not ((dy == 1 or dy == -1) and dx == 0) then
        return refuse("not_adjacent")
    end
    local verdict
    if a.booster or b.booster then
        -- A square booster never swaps; two boosters combine; a booster and a block go off.
        if a.booster == "square" or b.booster == "square" then return refuse("not_activatable") end
        if a.booster and b.booster then
            verdict = "combo"
        elseif a.kind == nil and b.kind == nil then
            return refuse("empty_cell")
        else
            verdict = "activated"
        end
    else
        if a.kind == nil or b.kind == nil then return refuse("empty_cell") end
        verdict = "no_match"
    end
    if will_match_by_swap(board, a, b) or will_match_by_swap(board, b, a) then
        if verdict ~= "combo" then verdict = "success" end
    end
    if verdict == "no_match" then return refuse("no_match") end
    local turn = new_turn()
    -- The swapped cells stay the matches' first choice of origin until the next move.
    board.last_swap = { a, b }
    turn.ops[1] = { op = "swap", from = { ax, ay }, to = { bx, by } }
    a.kind, b.kind = b.kind, a.kind
    a.booster, b.booster = b.booster, a.booster
    a.target, b.target = b.target, a.target
    if verdict == "combo" then
        turn.ops[2] = { op = "booster_combo", x = bx, y = by, typeA = b.booster, typeB = a.booster }
        enqueue(turn, a)
        enqueue(turn, b)
        settle(board, turn, true, true)
    elseif verdict == "activated" then
        enqueue(turn, a.booster and a or b)
        settle(board, turn, true, true)
    else
        if a.booster or b.booster then turn.pending_swap = a.booster and a or b end
        settle(board, turn, true, false)
    end
    return finish(board, turn, quick)
end

function M.try_swap(board, from, to)
    return swap_turn(board, from, to, false)
end

function M.try_tap(board, cell)
    if type(board) ~= "table" or type(board.cells) ~= "table" then return refuse("not_playable") end
    local x, y = point_of(board, cell)
    if x == nil then return refuse("not_playable") end
    local c = cell_at(board, x, y)
    if c == nil or not c.playable then return refuse("not_playable") end
    if not occupied(c) then return refuse("empty_cell") end
    if not c.booster then return refuse("not_activatable") end
    local turn = new_turn()
    board.last_swap = nil
    enqueue(turn, c)
    settle(board, turn, true, true)
    return finish(board, turn, false)
end

-- The operations of a "board_reshuffled" event: a "reshuffle" holding the exchanged cells (and a
-- "recolor" when colours had to be forced), then whatever matches the new order makes.
function M.reshuffle(board)
    local swaps, recolored = shuffle_until_move(board)
    local turn = new_turn()
    turn.ops[1] = { op = "reshuffle", swaps = swaps, cascade = 0 }
    if #recolored > 0 then
        local cells = {}
        for _, c in ipairs(recolored) do cells[#cells + 1] = { x = c.x, y = c.y, blockTypeId = c.kind } end
        turn.ops[#turn.ops + 1] = { op = "recolor", cells = cells, cascade = 0 }
    end
    if any_match(board) then
        settle(board, turn, false, false)
    end
    return { type = "board_reshuffled", operations = turn.ops, board = M.snapshot(board) }
end

-- ---- score ----

local function json_key(v)
    if type(v) == "number" and v == floor(v) then return string.format("%d", v) end
    return tostring(v)
end

-- The client's estimate: 10 a new cleared cell and 20 a new cell a booster removes, times
-- cascade + 1 (a cell counts once a cascade), plus 10 or 30 times cascade + 1 on the first clear
-- of a cascade with a match of four or of five and more.
function M.score(operations)
    local seen, first_clear, largest = {}, {}, {}
    local total = 0
    for i, op in ipairs(operations or {}) do
        if type(op) == "table" and (op.op == "clear" or op.op == "booster_activate") then
            local k = type(op.cascade) == "number" and op.cascade > 0 and op.cascade or 0
            local list = op.op == "clear" and op.cells or op.removedCells
            local new = 0
            for _, p in ipairs(type(list) == "table" and list or {}) do
                if type(p) == "table" and p[1] ~= nil and p[2] ~= nil then
                    local id = json_key(k) .. ":" .. json_key(p[1]) .. ":" .. json_key(p[2])
                    if not seen[id] then
                        seen[id] = true
                        new = new + 1
                    end
                end
            end
            if new > 0 then
                if op.op == "booster_activate" then
                    total = total + new * (k + 1) * 20
                else
                    total = total + new * (k + 1) * 10
                    if first_clear[k] == nil then first_clear[k] = i end
                    local size = type(op.matchSize) == "number" and op.matchSize or 0
                    if size > (largest[k] or 0) then largest[k] = size end
                end
            end
        end
    end
    for k, m in pairs(largest) do
        local bonus = m >= 5 and 30 or (m == 4 and 10 or 0)
        total = total + bonus * (k + 1)
    end
    return total
end

-- ---- the bots' move ----

local function copy_board(board)
    local c = {
        level = board.level, w = board.w, h = board.h, kinds = board.kinds, spawners = board.spawners,
        flows = board.flows, cells = {}, rng = random.copy(board.rng), aim = random.copy(board.aim),
    }
    for i, cell in ipairs(board.cells) do
        c.cells[i] = {
            x = cell.x, y = cell.y, playable = cell.playable, fed = cell.fed, kind = cell.kind,
            booster = cell.booster, glass = cell.glass, glass_id = cell.glass_id, target = cell.target,
        }
    end
    return c
end

-- The swap that scores most, ties to the lowest (y, x, direction: right, up); nil without one.
function M.best_move(board)
    local best, best_score = nil, -1
    for y = 0, board.h - 1 do
        for x = 0, board.w - 1 do
            for d = 1, 2 do
                local to = d == 1 and { x + 1, y } or { x, y + 1 }
                local a, b = cell_at(board, x, y), cell_at(board, to[1], to[2])
                -- Only swaps the rules take are tried: a booster goes off with any block.
                local taken = false
                if a and b and a.playable and b.playable and occupied(a) and occupied(b) then
                    if a.booster or b.booster then
                        taken = a.booster ~= "square" and b.booster ~= "square"
                    else
                        taken = will_match_by_swap(board, a, b) or will_match_by_swap(board, b, a)
                    end
                end
                if taken then
                    local trial = copy_board(board)
                    local result = swap_turn(trial, { x, y }, to, true)
                    if result.ok and result.gain > best_score then
                        best, best_score = { from = { x, y }, to = to }, result.gain
                    end
                end
            end
        end
    end
    if best then best.score = best_score end
    return best
end

-- A board that plays on apart from this one (the bots' trials, a match's look-ahead).
M.copy_board = copy_board

return M
