-- The shop's catalogue document "shop"/"products", owned by the system user: every player may read
-- it (read 2), no client may write it (write 0). Written at module load from shop_products.json
-- only when the object is absent, so a document edited on the server stays as it is.
local nk = require("nakama")

local SYSTEM_USER_ID = "00000000-0000-0000-0000-000000000000"
local COLLECTION = "shop"
local KEY = "products"

local function seed_catalogue()
  local existing = nk.storage_read({ { collection = COLLECTION, key = KEY, user_id = SYSTEM_USER_ID } })
  if existing and existing[1] then
    return
  end
  local products = nk.json_decode(nk.file_read("shop_products.json"))
  -- "version" = "*": only when absent, also when another server of the pool writes it first.
  local ok, err = pcall(nk.storage_write, {
    {
      collection = COLLECTION,
      key = KEY,
      user_id = SYSTEM_USER_ID,
      value = products,
      version = "*",
      permission_read = 2,
      permission_write = 0,
    },
  })
  if not ok then
    nk.logger_info("shop catalogue already present: " .. tostring(err))
  end
end

seed_catalogue()
