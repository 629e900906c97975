-- Pages a user's whole friend list with nk.friends_list's cursor, 100 at a time.
local nk = require("nakama")

nk.register_rpc(function(_context, payload)
  local input = nk.json_decode(payload)
  local seen, pages, cursor = 0, 0, nil
  repeat
    local friends, next_cursor = nk.friends_list(input.user_id, 100, nil, cursor)
    for _, f in ipairs(friends) do
      if type(f.user) == "table" and type(f.user.user_id) == "string" and type(f.state) == "number" then
        seen = seen + 1
      end
    end
    pages = pages + 1
    cursor = next_cursor
  until cursor == nil or pages > 10
  return nk.json_encode({ seen = seen, pages = pages })
end, "friends_probe_page")
