-- Test-only stand-ins of the game's match functions over the scripted match. Never deployed.
--   "match3_create" {"playerCount","fillBots","targetScore"} -> a script match and
--     {"matchId","levelId","arenaId","arenaDisplayNumber","arenaDisplayName"}, or what
--     "test_create_script" stored: {"reply"} answered as it is (any text), or {"arena"} for the label
--   "match3_resume" -> {"matchId"} (and "result") as "test_resume_script" stored, else {"matchId":""}
--   "online_match3_pay_entry" -> {"success":true,"coinDelta":0,"gemDelta":0}, or the stored refusal
--     of "test_pay_script" {"reply"}
--   "test_match_script" {"matchId","step"} -> hands the step to the match by signal
local nk = require("nakama")

local COLLECTION = "online_match3_test"

local function decode(payload)
  if payload == nil or payload == "" then
    return {}
  end
  return nk.json_decode(payload)
end

local function stored(key)
  local objects = nk.storage_read({ { collection = COLLECTION, key = key } })
  if objects and objects[1] then
    return objects[1].value
  end
  return nil
end

local function store(key, value)
  nk.storage_write({ { collection = COLLECTION, key = key, value = value, permission_read = 0, permission_write = 0 } })
end

nk.register_rpc(function(context, payload)
  store("create", decode(payload))
  return "{}"
end, "test_create_script")

nk.register_rpc(function(context, payload)
  store("resume", decode(payload))
  return "{}"
end, "test_resume_script")

nk.register_rpc(function(context, payload)
  store("pay", decode(payload))
  return "{}"
end, "test_pay_script")

nk.register_rpc(function(context, payload)
  local script = stored("create") or {}
  if script.reply then
    return script.reply
  end
  local arena = script.arena or {}
  local params = {
    levelId = arena.levelId or "online_basic",
    arenaId = arena.arenaId or "arena_1",
    arenaDisplayNumber = arena.arenaDisplayNumber or 1,
    arenaDisplayName = arena.arenaDisplayName or "Arena 1",
    tickRate = script.tickRate or 10,
    refuseJoin = script.refuseJoin,
  }
  local id = nk.match_create("online_match3_script", params)
  return nk.json_encode({
    matchId = id,
    levelId = params.levelId,
    arenaId = params.arenaId,
    arenaDisplayNumber = params.arenaDisplayNumber,
    arenaDisplayName = params.arenaDisplayName,
  })
end, "match3_create")

nk.register_rpc(function(context, payload)
  local script = stored("resume")
  if script and script.reply then
    return script.reply
  end
  return nk.json_encode({ matchId = "" })
end, "match3_resume")

nk.register_rpc(function(context, payload)
  local script = stored("pay")
  if script and script.reply then
    return script.reply
  end
  return nk.json_encode({ success = true, coinDelta = 0, gemDelta = 0 })
end, "online_match3_pay_entry")

nk.register_rpc(function(context, payload)
  local input = decode(payload)
  return nk.match_signal(input.matchId, nk.json_encode(input.step))
end, "test_match_script")
