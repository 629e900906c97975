-- The leaderboards' shared rules: board ids, the Persian calendar in Tehran time (seasons are
-- the quarters of the Persian year) and the weighted profile score. The game computes the same
-- in C++ (its local score and the seasonal ids it reads); a test holds the two together.
local checks = require("checks")
local is_object, is_whole = checks.is_object, checks.is_whole

local M = {}

M.GLOBAL = "global_leaderboard"
M.MULTIPLAYER = "multiplayer_leaderboard"
M.TEHRAN_OFFSET_SECONDS = 3 * 3600 + 30 * 60

M.WEIGHTS = {
  match3_level = 10000,
  home_design_level = 500,
  stars = 100,
  purchase_amount = 50,
  purchase_count = 500,
  session_minute = 10,
  session_count = 25,
  ads_watched = 5,
  events = 200,
  luxury_finished = 300,
  launch_count = 10,
}

-- Integer division and remainder truncating toward zero, as the calendar arithmetic wants.
local function div(a, b)
  local q = a / b
  if q >= 0 then
    return math.floor(q)
  end
  return math.ceil(q)
end

local function rem(a, b)
  return a - b * div(a, b)
end

local GREGORIAN_MONTHS = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }

function M.gregorian_to_jalali(gy, gm, gd)
  local days = 365 * (gy - 1600) + div(gy - 1597, 4) - div(gy - 1501, 100) + div(gy - 1201, 400)
  for i = 1, math.min(gm - 1, 12) do
    days = days + GREGORIAN_MONTHS[i]
  end
  local leap = (gy % 4 == 0 and gy % 100 ~= 0) or gy % 400 == 0
  if gm > 2 and leap then
    days = days + 1
  end
  days = days + gd - 80
  local jy = 979 + 33 * div(days, 12053)
  days = rem(days, 12053)
  jy = jy + 4 * div(days, 1461)
  days = rem(days, 1461)
  if days >= 366 then
    jy = jy + div(days - 1, 365)
    days = rem(days - 1, 365)
  end
  local jm = 12
  for i = 1, 11 do
    local length = (i <= 6) and 31 or 30
    if days < length then
      jm = i
      break
    end
    days = days - length
  end
  return jy, jm, days + 1
end

-- The Gregorian date of a count of days since 1970-01-01.
local function civil_from_days(z)
  z = z + 719468
  local era = math.floor(z / 146097)
  local doe = z - era * 146097
  local yoe = math.floor((doe - math.floor(doe / 1460) + math.floor(doe / 36524) - math.floor(doe / 146096)) / 365)
  local y = yoe + era * 400
  local doy = doe - (365 * yoe + math.floor(yoe / 4) - math.floor(yoe / 100))
  local mp = math.floor((5 * doy + 2) / 153)
  local d = doy - math.floor((153 * mp + 2) / 5) + 1
  local m = (mp < 10) and (mp + 3) or (mp - 9)
  if m <= 2 then
    y = y + 1
  end
  return y, m, d
end

-- The Persian date in Tehran at a Unix time in seconds.
function M.persian_date_at(unix_seconds)
  local local_seconds = math.floor(unix_seconds) + M.TEHRAN_OFFSET_SECONDS
  local gy, gm, gd = civil_from_days(math.floor(local_seconds / 86400))
  return M.gregorian_to_jalali(gy, gm, gd)
end

function M.season_key(month)
  if month < 1 then
    month = 1
  end
  if month <= 3 then
    return "spring"
  elseif month <= 6 then
    return "summer"
  elseif month <= 9 then
    return "autumn"
  end
  return "winter"
end

function M.season_id(board, year, key)
  if year < 1 then
    year = 1
  end
  if key == nil or key == "" then
    key = "spring"
  end
  return string.format("%s_s%d_%s", board, year, key)
end

-- The seasonal id of a board at a Unix time in seconds.
function M.current_season_id(board, unix_seconds)
  local year, month = M.persian_date_at(unix_seconds)
  return M.season_id(board, year, M.season_key(month))
end

-- ---- the score ----

local INT32_MIN, INT32_MAX = -2147483648, 2147483647

-- A counter of a decoded profile: nil when absent, false when of the wrong kind.
local function counter(map, name)
  local value = map and map[name]
  if value == nil then
    return 0
  end
  if not is_whole(value, INT32_MIN, INT32_MAX) then
    return false
  end
  return value
end

local function count(list)
  if list == nil then
    return 0
  end
  if type(list) ~= "table" then
    return false
  end
  local n = 0
  for key, _ in pairs(list) do
    if type(key) ~= "number" then
      return false
    end
    if key > n then
      n = key
    end
  end
  return n
end

-- Two 32-bit counters added as 32-bit values (wrapping), as the game adds them.
local function add_int32(a, b)
  local sum = (a + b) % 4294967296
  if sum >= 2147483648 then
    sum = sum - 4294967296
  end
  return sum
end

-- The score of a decoded "json_profile_v3", or nil and a reason when a field has the wrong type.
function M.score(profile)
  if not is_object(profile) then
    return nil, "The stored profile is not an object."
  end
  local ints = profile.IntVariables
  if ints ~= nil and not is_object(ints) then
    return nil, "IntVariables is not an object."
  end
  local state = profile.State
  if state ~= nil and not is_object(state) then
    return nil, "State is not an object."
  end
  local level = 0
  if state ~= nil then
    level = counter(state, "LastMatch3LevelWon")
  end
  local launches = profile.launchCount or 0
  if not is_whole(launches, 0, 4294967295) then
    return nil, "launchCount is not a count."
  end
  local names = {
    "HighestHomeDesignLevel", "NumberStarsAquired", "GemPurchasesSumTooman", "BundlePurchasesSumTooman",
    "TotalSessionsLengthMinute", "TotalSessionCount", "AdsWatched", "NumberLuxuryFinished",
  }
  local v = {}
  for _, name in ipairs(names) do
    v[name] = counter(ints, name)
    if v[name] == false then
      return nil, name .. " is not a 32-bit integer."
    end
  end
  local purchases = count(profile.ProfilePurchaseDatas)
  local events = count(profile.ProfileEventDatas)
  if level == false or purchases == false or events == false then
    return nil, "The stored profile has fields of the wrong type."
  end

  local w = M.WEIGHTS
  local score = level * w.match3_level
    + v.HighestHomeDesignLevel * w.home_design_level
    + v.NumberStarsAquired * w.stars
    + add_int32(v.GemPurchasesSumTooman, v.BundlePurchasesSumTooman) * w.purchase_amount
    + purchases * w.purchase_count
    + v.TotalSessionsLengthMinute * w.session_minute
    + v.TotalSessionCount * w.session_count
    + v.AdsWatched * w.ads_watched
    + events * w.events
    + v.NumberLuxuryFinished * w.luxury_finished
    + launches * w.launch_count
  if score < 0 then
    score = 0
  end
  return score
end

return M
