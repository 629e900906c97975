-- The player's cloud profile: "profile_cloud_save" writes the canonical document
-- "PlayerData"/"json_profile_v3" on the caller's behalf. Clients may read it but never write it
-- (write permission 0), so the two wallet revisions stored beside the profile are the server's
-- own: they are kept from the stored document and never taken from the payload.
local nk = require("nakama")
local checks = require("checks")
local is_object, is_whole = checks.is_object, checks.is_whole

local COLLECTION = "PlayerData"
local KEY = "json_profile_v3"

local function refuse(message)
  return nk.json_encode({ success = false, error_code = "INVALID_ACTION", error = message })
end

-- A revision read back from the stored document: a whole count, else 0.
local function revision(stored, name)
  local value = stored and stored[name]
  if is_whole(value, 0, 9007199254740991) then
    return value
  end
  return 0
end

local function profile_cloud_save(context, payload)
  local user_id = context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return refuse("profile_cloud_save needs a user session.")
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or type(input) ~= "table" then
    return refuse("The payload is not a JSON object.")
  end
  local profile = input.profile
  if not is_object(profile) then
    return refuse("The payload has no \"profile\" object.")
  end

  local stored = nil
  local objects = nk.storage_read({ { collection = COLLECTION, key = KEY, user_id = user_id } })
  if objects and objects[1] and type(objects[1].value) == "table" then
    stored = objects[1].value
  end
  profile.adminCurrencyRevision = revision(stored, "adminCurrencyRevision")
  profile.onlineEntryRevision = revision(stored, "onlineEntryRevision")

  nk.storage_write({
    {
      collection = COLLECTION,
      key = KEY,
      user_id = user_id,
      value = profile,
      permission_read = 1,
      permission_write = 0,
    },
  })
  return nk.json_encode({ success = true })
end

nk.register_rpc(profile_cloud_save, "profile_cloud_save")
