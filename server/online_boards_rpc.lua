-- "online_visual_boards": the arena catalogue the game shows before a match. The payload "{}"
-- (or anything else) answers {"version":1,"configId":…,"boards":[…]} from online_boards.lua.
local nk = require("nakama")
local boards = require("online_boards")

local function online_visual_boards(_, _)
  return nk.json_encode({
    version = boards.VERSION,
    configId = boards.CONFIG_ID,
    boards = boards.list_boards(),
  })
end

nk.register_rpc(online_visual_boards, "online_visual_boards")
