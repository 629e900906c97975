-- The shape checks the modules share for decoded JSON.
local M = {}

-- A decoded JSON object: a table without list positions (an empty table counts as one).
function M.is_object(value)
  if type(value) ~= "table" then
    return false
  end
  for key, _ in pairs(value) do
    if type(key) ~= "string" then
      return false
    end
  end
  return true
end

-- A whole number from low to high.
function M.is_whole(value, low, high)
  return type(value) == "number" and value == math.floor(value) and value >= low and value <= high
end

return M
