-- Friend requests as the chat counts them: after a successful add, each target that now holds the
-- caller as an open request (state 2) gets a persistent code 103 notification from the caller, so
-- its chat recounts the requests of the hub badge. An accept, a blocked add and an unknown user
-- send nothing; the graph itself is the server's.
local nk = require("nakama")

local M = {}

local FRIEND_REQUEST_CODE = 103
local INVITE_RECEIVED = 2
local LIST_PAGE = 100
local LIST_PAGES = 20

-- Whether `owner` holds `other` in state 2, paging the owner's open requests.
local function holds_request_from(owner, other)
  local cursor = nil
  for _ = 1, LIST_PAGES do
    local ok, friends, next_cursor = pcall(nk.friends_list, owner, LIST_PAGE, INVITE_RECEIVED, cursor)
    if not ok or type(friends) ~= "table" then
      return false
    end
    for _, f in ipairs(friends) do
      if type(f.user) == "table" and f.user.user_id == other and f.state == INVITE_RECEIVED then
        return true
      end
    end
    if type(next_cursor) ~= "string" or next_cursor == "" then
      return false
    end
    cursor = next_cursor
  end
  return false
end

-- The distinct user ids a request names, by id and by user name.
local function targets_of(incoming)
  local out, seen = {}, {}
  local function add(id)
    if type(id) == "string" and id ~= "" and not seen[id] then
      seen[id] = true
      out[#out + 1] = id
    end
  end
  if type(incoming) ~= "table" then
    return out
  end
  if type(incoming.ids) == "table" then
    for _, id in ipairs(incoming.ids) do
      add(id)
    end
  end
  if type(incoming.usernames) == "table" and #incoming.usernames > 0 then
    local names = {}
    for _, name in ipairs(incoming.usernames) do
      if type(name) == "string" and name ~= "" then
        names[#names + 1] = name
      end
    end
    if #names > 0 then
      local ok, users = pcall(nk.users_get_username, names)
      if ok and type(users) == "table" then
        for _, u in ipairs(users) do
          add(u.user_id)
        end
      end
    end
  end
  return out
end

function M.after_add_friends(context, _outgoing, incoming)
  local caller = context and context.user_id
  if type(caller) ~= "string" or caller == "" then
    return
  end
  local username = context.username or ""
  for _, target in ipairs(targets_of(incoming)) do
    if target ~= caller and holds_request_from(target, caller) then
      local ok, err = pcall(nk.notification_send, target, "friend request", { username = username },
        FRIEND_REQUEST_CODE, caller, true)
      if not ok then
        nk.logger_warn("friend request notification failed: " .. tostring(err))
      end
    end
  end
end

nk.register_req_after(M.after_add_friends, "AddFriends")

return M
