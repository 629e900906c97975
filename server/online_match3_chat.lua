-- In-match quick chat: the phrase catalogue and its rules, for the online match handler, which
-- answers op 3 with op 4. Registers nothing. A client sends only a phrase id; the text relayed is
-- the catalogue's, so nothing a client types reaches the others.
-- An operator may replace the catalogue with the storage object "online_match3"/"quick_chat" of
-- the system user: {"version": n, "messages": [{"id", "text", "enabled", "order"}, ...]}.
local nk = require("nakama")

local M = {}

M.OP_REQUEST, M.OP_REPLY = 3, 4
M.COLLECTION = "online_match3"
M.KEY = "quick_chat"
M.SYSTEM_USER = "00000000-0000-0000-0000-000000000000"
M.MAX_ID_BYTES = 64

-- "{USERNAME}" becomes the sender's name, which the client shows on a line of its own in bold.
M.CATALOGUE = {
  version = 1,
  messages = {
    { id = "chat_hello", text = "سلام 👋", enabled = true, order = 1 },
    { id = "chat_good_luck", text = "موفق باشی 😉", enabled = true, order = 2 },
    { id = "chat_well_played", text = "آفرین، خوب بازی کردی 👏", enabled = true, order = 3 },
    { id = "chat_on_fire", text = "داغ کردی! 🔥", enabled = true, order = 4 },
    { id = "chat_cool", text = "حرکتت خیلی باحال بود 😎", enabled = true, order = 5 },
    { id = "chat_watch_this", text = "حالا ببین چی کار می‌کنم 😏", enabled = true, order = 6 },
    { id = "chat_laugh", text = "خیلی خندیدم 😄", enabled = true, order = 7 },
    { id = "chat_rematch", text = "یه دست دیگه؟ 🎮", enabled = true, order = 8 },
    { id = "chat_thanks", text = "ممنون، بازی خوبی بود", enabled = true, order = 9 },
    { id = "chat_its_me", text = "{USERNAME} اینجاست!", enabled = true, order = 10 },
  },
}

local function valid_catalogue(value)
  if type(value) ~= "table" or type(value.version) ~= "number" or value.version < 1 then return false end
  if type(value.messages) ~= "table" then return false end
  for _, m in ipairs(value.messages) do
    if type(m) ~= "table" or type(m.id) ~= "string" or type(m.text) ~= "string" then return false end
  end
  return true
end

-- The operator's catalogue when there is a readable one, else the built-in one.
function M.load_catalogue()
  local ok, objects = pcall(nk.storage_read, { { collection = M.COLLECTION, key = M.KEY, user_id = M.SYSTEM_USER } })
  if ok and type(objects) == "table" and objects[1] and valid_catalogue(objects[1].value) then return objects[1].value end
  return M.CATALOGUE
end

-- A match's chat: its catalogue (read once), the relay's sequence and each sender's last send.
function M.new_state()
  return { catalogue = nil, sequence = 0, last_send = {} }
end

local function catalogue_of(chat)
  if chat.catalogue == nil then chat.catalogue = M.load_catalogue() end
  return chat.catalogue
end

local function find(catalogue, id)
  for _, m in ipairs(catalogue.messages) do
    if m.id == id then return m end
  end
  return nil
end

-- A name as the client's bold markup can hold it: no asterisks, angle brackets or controls.
local function plain_name(name)
  local out = string.gsub(tostring(name or ""), "[%*<>%c]", "")
  if out == "" then out = "?" end
  return out
end

function M.resolve_text(text, username)
  local markup = "Username:**" .. plain_name(username) .. "**"
  local out = string.gsub(text, "{USERNAME}", function() return markup end)
  return out
end

-- One op-3 message of a seated player. `reply(event)` answers the sender alone, `relay(event)`
-- reaches every player. Data that is not a JSON object with a known "type" is ignored.
function M.handle(chat, match_id, sender, data, now_ms, per_second, reply, relay)
  if type(data) ~= "string" or string.len(data) == 0 or string.len(data) > 4096 then return end
  local ok, message = pcall(nk.json_decode, data)
  if not ok or type(message) ~= "table" then return end
  local kind = message.type
  if kind == "chat_config" then
    local catalogue = catalogue_of(chat)
    reply({ type = "chat_config", matchId = match_id, config = { version = catalogue.version, messages = catalogue.messages } })
  elseif kind == "chat_send" then
    local id = message.messageId
    if type(id) ~= "string" or string.len(id) == 0 or string.len(id) > M.MAX_ID_BYTES then return end
    local entry = find(catalogue_of(chat), id)
    if entry == nil or entry.enabled ~= true then
      reply({ type = "chat_error", matchId = match_id, reason = "unknown_message" })
      return
    end
    local gap = 1000 / math.max(per_second, 0.001)
    local last = chat.last_send[sender.user_id]
    if last ~= nil and now_ms - last < gap then
      reply({ type = "chat_error", matchId = match_id, reason = "rate_limited" })
      return
    end
    chat.last_send[sender.user_id] = now_ms
    chat.sequence = chat.sequence + 1
    relay({
      type = "chat_message", matchId = match_id, sequence = chat.sequence, senderId = sender.user_id,
      text = M.resolve_text(entry.text, sender.username),
    })
  end
end

return M
