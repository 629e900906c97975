-- Analytics: single named events and the activity telemetry batches.
--   "analytics_track_event" counts the caller's events in "PlayerAnalytics"/"story_events"
--   (read 1, write 0: the player may read the counters, only the server writes them) and answers
--   {"success":true,"eventCount":n,"storySharedCount":m}.
--   "player_analytics_batch_v1" keeps each batch under its stream and sequence. A batch sent again
--   (the client resends until it sees success) is acknowledged without being stored twice.
local nk = require("nakama")

local COLLECTION = "PlayerAnalytics"
local EVENTS_KEY = "story_events"
local BATCHES = "PlayerTelemetryBatches"
local MAX_EVENTS_PER_BATCH = 24

local function refuse(message)
  return nk.json_encode({ success = false, error = message })
end

local function number_or_zero(value)
  if type(value) == "number" then
    return value
  end
  return 0
end

local function caller(context)
  local user_id = context and context.user_id
  if type(user_id) ~= "string" or user_id == "" then
    return nil
  end
  return user_id
end

local function decode_object(payload)
  local ok, value = pcall(nk.json_decode, payload or "")
  if not ok or type(value) ~= "table" then
    return nil
  end
  return value
end

local function analytics_track_event(context, payload)
  local user_id = caller(context)
  if not user_id then
    return refuse("analytics_track_event needs a user session.")
  end
  local input = decode_object(payload)
  if not input or type(input.event) ~= "string" or input.event == "" then
    return refuse("The payload has no \"event\" name.")
  end

  local stored = {}
  local objects = nk.storage_read({ { collection = COLLECTION, key = EVENTS_KEY, user_id = user_id } })
  if objects and objects[1] and type(objects[1].value) == "table" then
    stored = objects[1].value
  end
  local event_count = number_or_zero(stored.eventCount) + 1
  local story_count = number_or_zero(stored.storySharedCount)
  if input.event == "story_shared" then
    story_count = story_count + 1
  end

  nk.storage_write({
    {
      collection = COLLECTION,
      key = EVENTS_KEY,
      user_id = user_id,
      value = { eventCount = event_count, storySharedCount = story_count, lastEvent = input.event },
      permission_read = 1,
      permission_write = 0,
    },
  })
  return nk.json_encode({ success = true, eventCount = event_count, storySharedCount = story_count })
end

-- A stream id as the client makes it: 32 lowercase hexadecimal digits.
local function is_stream_id(value)
  return type(value) == "string" and #value == 32 and string.match(value, "^[0-9a-f]+$") ~= nil
end

local function player_analytics_batch_v1(context, payload)
  local user_id = caller(context)
  if not user_id then
    return refuse("player_analytics_batch_v1 needs a user session.")
  end
  local batch = decode_object(payload)
  if not batch then
    return refuse("The batch is not a JSON object.")
  end
  local sequence = batch.sequence
  if not is_stream_id(batch.streamId) or type(sequence) ~= "number" or sequence < 1 or sequence % 1 ~= 0 then
    return refuse("The batch needs a stream id and a positive sequence.")
  end
  if type(batch.events) ~= "table" or #batch.events < 1 or #batch.events > MAX_EVENTS_PER_BATCH then
    return refuse("The batch needs 1 to 24 events.")
  end

  local key = batch.streamId .. ":" .. string.format("%d", sequence)
  local existing = nk.storage_read({ { collection = BATCHES, key = key, user_id = user_id } })
  if existing and existing[1] then
    return nk.json_encode({ success = true, duplicate = true })
  end
  nk.storage_write({
    {
      collection = BATCHES,
      key = key,
      user_id = user_id,
      value = { streamId = batch.streamId, sequence = sequence, events = batch.events, receivedAt = nk.time() },
      permission_read = 0,
      permission_write = 0,
    },
  })
  return nk.json_encode({ success = true })
end

nk.register_rpc(analytics_track_event, "analytics_track_event")
nk.register_rpc(player_analytics_batch_v1, "player_analytics_batch_v1")
