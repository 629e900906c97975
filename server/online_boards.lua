-- The seven arenas of online matches and which of them are open. Registers nothing, so the
-- match module can require it inside a match; "online_visual_boards" lives in online_boards_rpc.lua.
-- An operator closes or opens arenas with the system-owned storage object "online_match3"/"arenas"
-- ({"enabled":{"2":false,"5":false}}): its flags replace the built-in ones when present.
local nk = require("nakama")

local M = {}

M.VERSION = 1
M.CONFIG_ID = "online_boards_v1"
M.COLLECTION = "online_match3"
M.KEY = "arenas"
M.SYSTEM_USER = "00000000-0000-0000-0000-000000000000"

local BOARDS = {
  { boardId = 1, displayNumber = 1, name = "باغ انار", description = "میان درختان انار پاییزی", background = "OnlineArena_1", enabled = true },
  { boardId = 2, displayNumber = 2, name = "ساحل فیروزه", description = "موج‌های آرام کنار شن‌های طلایی", background = "OnlineArena_2", enabled = true },
  { boardId = 3, displayNumber = 3, name = "بازار ادویه", description = "طاق‌های آجری و بوی زعفران", background = "OnlineArena_3", enabled = true },
  { boardId = 4, displayNumber = 4, name = "کوهپایه برفی", description = "قله‌های سفید زیر آفتاب زمستان", background = "OnlineArena_4", enabled = true },
  { boardId = 5, displayNumber = 5, name = "شب کویر", description = "آسمان پرستاره روی تپه‌های شنی", background = "OnlineArena_5", enabled = true },
  { boardId = 6, displayNumber = 6, name = "حوض کاشی", description = "حیاط فیروزه‌ای با فواره‌ای کوچک", background = "OnlineArena_6", enabled = true },
  { boardId = 7, displayNumber = 7, name = "جنگل مه‌آلود", description = "درختان بلند در مه صبحگاهی", background = "OnlineArena_7", enabled = true },
}

local function copy(board)
  return {
    boardId = board.boardId,
    displayNumber = board.displayNumber,
    name = board.name,
    description = board.description,
    background = board.background,
    enabled = board.enabled,
  }
end

-- The operator's flags by arena id, or nil when there is no usable object. A flag that is not a
-- boolean, or an object of the wrong shape, leaves the built-in data in force.
local function stored_flags()
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = M.KEY, user_id = M.SYSTEM_USER } })
  if not ok or type(objects) ~= "table" or type(objects[1]) ~= "table" then
    return nil
  end
  local value = objects[1].value
  if type(value) == "string" then
    local decoded, parsed = pcall(nk.json_decode, value)
    if not decoded then
      return nil
    end
    value = parsed
  end
  if type(value) ~= "table" or type(value.enabled) ~= "table" then
    return nil
  end
  local flags = {}
  for key, flag in pairs(value.enabled) do
    local id = tonumber(key)
    if id == nil or type(flag) ~= "boolean" then
      return nil
    end
    flags[id] = flag
  end
  return flags
end

-- Every arena, ordered by "displayNumber", with the operator's flags applied.
function M.list_boards()
  local flags = stored_flags()
  local list = {}
  for _, board in ipairs(BOARDS) do
    local entry = copy(board)
    if flags and flags[entry.boardId] ~= nil then
      entry.enabled = flags[entry.boardId]
    end
    list[#list + 1] = entry
  end
  table.sort(list, function(a, b)
    return a.displayNumber < b.displayNumber
  end)
  return list
end

-- The arena record of an open arena, or nil for an unknown or closed id.
function M.enabled_board(id)
  local wanted = tonumber(id)
  if wanted == nil then
    return nil
  end
  for _, board in ipairs(M.list_boards()) do
    if board.boardId == wanted then
      if board.enabled then
        return board
      end
      return nil
    end
  end
  return nil
end

-- One open arena chosen by a whole seed (the same seed, the same arena), or nil when all are closed.
function M.pick_enabled_board(seed)
  local open = {}
  for _, board in ipairs(M.list_boards()) do
    if board.enabled then
      open[#open + 1] = board
    end
  end
  if #open == 0 then
    return nil
  end
  local n = math.floor(math.abs(tonumber(seed) or 0))
  return open[(n % #open) + 1]
end

return M
