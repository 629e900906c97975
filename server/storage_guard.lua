-- The records the server keeps: clients may read some of them, but never write or delete them
-- through the storage API, not even to create one that does not exist yet. The modules write them
-- with nk.storage_write, which no hook sees. A whole collection is the server's, or, where the
-- player's own documents share it, only the named keys.
local nk = require("nakama")

local PERMISSION_DENIED = 7

local SERVER_OWNED = {
  PlayerData = { json_profile_v3 = true }, -- "profile" and "json_bundle_all" stay the player's
  PlayerAnalytics = true,
  PlayerTelemetryBatches = true,
  economy_requests = true,
  economy = true,
  shop = true,
  player_access = true,
  player_messages = true,
  online_match3 = true, -- results, paid entries, settlement markers, win counts, the rewards table
}

local function server_owned(collection, key)
  local rule = SERVER_OWNED[collection]
  if rule == true then
    return true
  end
  return type(rule) == "table" and type(key) == "string" and rule[key] == true
end

-- The request as Nakama passes it: the message's fields by their API names, empty ones left out.
local function refuse_server_owned(list, action)
  if type(list) ~= "table" then
    return
  end
  for _, object in ipairs(list) do
    if type(object) == "table" and server_owned(object.collection, object.key) then
      error({
        "Storage " .. action .. " rejected - permission denied: \"" .. tostring(object.collection) .. "\"/\""
          .. tostring(object.key or "") .. "\" is kept by the server.",
        PERMISSION_DENIED,
      })
    end
  end
end

local function before_write(_, request)
  refuse_server_owned(request and request.objects, "write")
  return request
end

local function before_delete(_, request)
  refuse_server_owned(request and request.object_ids, "delete")
  return request
end

nk.register_req_before(before_write, "WriteStorageObjects")
nk.register_req_before(before_delete, "DeleteStorageObjects")
