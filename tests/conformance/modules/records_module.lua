-- Test-only: the caller's own records read and written as the server's operators and modules do,
-- through the runtime, which no storage hook sees. Never deployed.
local nk = require("nakama")

local function operator_write(context, payload)
  local input = nk.json_decode(payload)
  nk.storage_write({
    {
      collection = input.collection,
      key = input.key,
      user_id = context.user_id,
      value = input.value,
      permission_read = 0,
      permission_write = 0,
    },
  })
  return "{}"
end
nk.register_rpc(operator_write, "conformance_operator_write")

local function operator_read(context, payload)
  local input = nk.json_decode(payload)
  local objects = nk.storage_read({ { collection = input.collection, key = input.key, user_id = context.user_id } })
  if objects[1] == nil then
    return "{}"
  end
  return nk.json_encode({ value = objects[1].value, permission_write = objects[1].permission_write })
end
nk.register_rpc(operator_read, "conformance_operator_read")
