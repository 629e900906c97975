-- Test-only matchmaker hooks. Never deployed, and loaded only without the game's server/: a
-- server keeps one matched hook.
-- The matched hook creates a match_probe match when every user's string property "hook" is
-- "yes", else answers nil (the push then carries a token). The before hook of MatchmakerAdd
-- refuses a ticket whose "refuse" is "yes" and rewrites a "tag" to "rewritten".
local nk = require("nakama")

nk.register_matchmaker_matched(function(context, matched_users)
  for _, user in ipairs(matched_users) do
    if user.properties.hook ~= "yes" then
      return nil
    end
  end
  return nk.match_create("match_probe", {})
end)

-- The hook gets the envelope, {"cid", "matchmaker_add": {...}}, and answers it.
nk.register_rt_before(function(context, envelope)
  local add = envelope.matchmaker_add or {}
  local properties = add.string_properties or {}
  if properties.refuse == "yes" then
    error("refused by probe")
  end
  if properties.tag ~= nil then
    properties.tag = "rewritten"
  end
  return envelope
end, "MatchmakerAdd")
