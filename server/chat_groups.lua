-- Chat groups: the paid creation, the permission reply of the member list and the game's
-- moderators. The caller is always context.user_id; a refused call changes nothing.
-- A moderator mark lives in the system user's "chat_group_roles" object of the group (read 0,
-- write 0) and counts only while its user is a plain member (state 2); the after hooks of
-- leaving, kicking, banning and deleting drop marks that no longer count.
-- No free path: clients' own group creation is refused while these modules are loaded.
local nk = require("nakama")
local economy = require("economy")
local checks = require("checks")

local M = {}

local ROLES = "chat_group_roles"
local SYSTEM_USER = "00000000-0000-0000-0000-000000000000"
local MAX_MEMBERS = 100
local UUID = "^%x%x%x%x%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%-%x%x%x%x%x%x%x%x%x%x%x%x$"

local function is_uuid(s)
  return type(s) == "string" and string.match(s, UUID) ~= nil
end

local function refused()
  return nk.json_encode({ success = false })
end

local function ok_reply()
  return nk.json_encode({ success = true })
end

-- The group's users in states 0-3 as { [user_id] = state }, or nil for an unknown group.
function M.states(group_id)
  if not is_uuid(group_id) then
    return nil
  end
  local found, groups = pcall(nk.groups_get_id, { group_id })
  if not found or type(groups) ~= "table" or #groups == 0 then
    return nil
  end
  local listed, users = pcall(nk.group_users_list, group_id, MAX_MEMBERS, nil, nil)
  if not listed or type(users) ~= "table" then
    return nil
  end
  local states = {}
  for _, entry in ipairs(users) do
    if type(entry) == "table" and type(entry.user) == "table" and type(entry.user.user_id) == "string" then
      states[entry.user.user_id] = entry.state
    end
  end
  return states
end

-- The user's state in the group (0 superadmin, 1 admin, 2 member), or nil.
function M.member_state(group_id, user_id)
  local states = M.states(group_id)
  local state = states and states[user_id] or nil
  if state ~= nil and state >= 0 and state <= 2 then
    return state
  end
  return nil
end

local function read_marks(group_id)
  local objects = nk.storage_read({ { collection = ROLES, key = group_id, user_id = SYSTEM_USER } })
  local record = objects and objects[1]
  local value = record and record.value
  if type(value) == "table" and type(value.moderators) == "table" then
    return value.moderators
  end
  return {}
end

local function write_marks(group_id, marks)
  nk.storage_write({
    { collection = ROLES, key = group_id, user_id = SYSTEM_USER, value = { moderators = marks },
      permission_read = 0, permission_write = 0 },
  })
end

-- Marks that count: their users are plain members now.
local function moderators(group_id, states)
  local out = {}
  for user_id, marked in pairs(read_marks(group_id)) do
    if marked == true and states[user_id] == 2 then
      out[user_id] = true
    end
  end
  return out
end

-- 0 owner, 1 admin, 2 moderator, 3 member, nil for no member.
local function role_of(states, mods, user_id)
  local state = states[user_id]
  if state == 0 or state == 1 then
    return state
  end
  if state == 2 then
    return mods[user_id] and 2 or 3
  end
  return nil
end

-- Who may kick and ban whom: the owner anyone but owners, an admin moderators and members, a
-- moderator members.
local function may_act(actor, target)
  if actor == nil or target == nil then
    return false
  end
  if actor == 0 then
    return target ~= 0
  end
  if actor == 1 then
    return target == 2 or target == 3
  end
  if actor == 2 then
    return target == 3
  end
  return false
end

-- The decoded {"group_id", "user_id"?} of a call and the caller; nil for a payload to refuse.
local function decode(context, payload, with_user)
  local caller = context.user_id
  if not is_uuid(caller) then
    return nil
  end
  local ok, input = pcall(nk.json_decode, payload or "")
  if not ok or not checks.is_object(input) or not is_uuid(input.group_id) then
    return nil
  end
  if with_user and not is_uuid(input.user_id) then
    return nil
  end
  return input, caller
end

local function get_permissions(context, payload)
  local input, caller = decode(context, payload, false)
  if not input then
    return refused()
  end
  local states = M.states(input.group_id)
  if not states then
    return refused()
  end
  local mods = moderators(input.group_id, states)
  local mine = role_of(states, mods, caller)
  if mine == nil then
    return refused()
  end
  local can = mine <= 2
  local roles, members = {}, {}
  for user_id, _ in pairs(mods) do
    roles[user_id] = "moderator"
  end
  for user_id, state in pairs(states) do
    if state >= 0 and state <= 2 then
      local allowed = user_id ~= caller and can and may_act(mine, role_of(states, mods, user_id))
      members[user_id] = { can_kick = allowed, can_ban = allowed }
    end
  end
  return nk.json_encode({ success = true, ["local"] = { can_kick = can, can_ban = can }, roles = roles, members = members })
end

-- Kick or ban by the game's moderators: only a plain member who is no moderator.
local function moderator_action(ban)
  return function(context, payload)
    local input, caller = decode(context, payload, true)
    if not input or input.user_id == caller then
      return refused()
    end
    local states = M.states(input.group_id)
    if not states then
      return refused()
    end
    local mods = moderators(input.group_id, states)
    local mine = role_of(states, mods, caller)
    if mine == nil or mine > 2 or role_of(states, mods, input.user_id) ~= 3 then
      return refused()
    end
    local done, err
    if ban then
      done, err = pcall(nk.group_users_ban, input.group_id, { input.user_id })
    else
      done, err = pcall(nk.group_users_kick, input.group_id, { input.user_id })
    end
    if not done then
      nk.logger_warn("chat_groups: moderator action failed: " .. tostring(err))
      return refused()
    end
    return ok_reply()
  end
end

local function moderator_mark(set)
  return function(context, payload)
    local input, caller = decode(context, payload, true)
    if not input then
      return refused()
    end
    local states = M.states(input.group_id)
    if not states then
      return refused()
    end
    local mine = states[caller]
    if (mine ~= 0 and mine ~= 1) or states[input.user_id] ~= 2 then
      return refused()
    end
    local marks = read_marks(input.group_id)
    if set then
      marks[input.user_id] = true
    else
      marks[input.user_id] = nil
    end
    write_marks(input.group_id, marks)
    return ok_reply()
  end
end

local function create_group(context, payload)
  return economy.idempotent(context, payload, function(input, user_id)
    if type(input.name) ~= "string" or string.match(input.name, "^%s*$") then
      return economy.answer({ success = false, error_code = "TRANSACTION_FAILED", error = "The group needs a name." },
        economy.balance(user_id)), false
    end
    local description = type(input.description) == "string" and input.description or ""
    local price = economy.config().groupCreationCost
    local charged, coins, seq = economy.charge(user_id, price, "chat_create_group")
    if not charged then
      return economy.insufficient(user_id, coins, seq), false
    end
    local made, group = pcall(nk.group_create, user_id, input.name, user_id, "en", description, "", true, {}, MAX_MEMBERS)
    if not made or type(group) ~= "table" or type(group.id) ~= "string" then
      local _, back_coins, back_seq = economy.credit(user_id, price, "chat_create_group refund")
      local text = "The group could not be created."
      if string.find(string.lower(tostring(group)), "in use", 1, true) then
        text = "Group name is in use."
      end
      return economy.answer({ success = false, error_code = "GROUP_CREATE_FAILED", error = text }, back_coins, back_seq), false
    end
    return economy.answer({ success = true, groupId = group.id }, coins, seq), true
  end)
end

-- Marks of users who are no plain members any more are dropped.
local function drop_marks(group_id, user_ids)
  if not is_uuid(group_id) then
    return
  end
  local marks = read_marks(group_id)
  local changed = false
  for _, user_id in ipairs(user_ids) do
    if marks[user_id] ~= nil then
      marks[user_id] = nil
      changed = true
    end
  end
  if changed then
    write_marks(group_id, marks)
  end
end

local function after_leave(context, outgoing, incoming)
  if type(incoming) == "table" then
    drop_marks(incoming.group_id, { context.user_id })
  end
end

local function after_remove(context, outgoing, incoming)
  if type(incoming) == "table" and type(incoming.user_ids) == "table" then
    drop_marks(incoming.group_id, incoming.user_ids)
  end
end

local function after_delete(context, outgoing, incoming)
  if type(incoming) == "table" and is_uuid(incoming.group_id) then
    nk.storage_delete({ { collection = ROLES, key = incoming.group_id, user_id = SYSTEM_USER } })
  end
end

local function before_create(context, request)
  error("groups are created through chat_create_group")
end

local moderator_kick = moderator_action(false)
local moderator_ban = moderator_action(true)
local assign_moderator = moderator_mark(true)
local remove_moderator = moderator_mark(false)

nk.register_rpc(create_group, "chat_create_group")
nk.register_rpc(get_permissions, "chat_get_group_permissions")
nk.register_rpc(moderator_kick, "chat_moderator_kick")
nk.register_rpc(moderator_ban, "chat_moderator_ban")
nk.register_rpc(assign_moderator, "chat_assign_moderator")
nk.register_rpc(remove_moderator, "chat_remove_moderator")
nk.register_req_before(before_create, "CreateGroup")
nk.register_req_after(after_leave, "LeaveGroup")
nk.register_req_after(after_remove, "KickGroupUsers")
nk.register_req_after(after_remove, "BanGroupUsers")
nk.register_req_after(after_delete, "DeleteGroup")

return M
