-- The board's seeded generator, drawing the same numbers as the game's own (xoshiro256** seeded
-- through splitmix64). Plain Lua 5.1 arithmetic: a 64-bit word is four 16-bit limbs held in
-- doubles, lowest first, because the server's Lua promises no bit library; never math.random.
-- A generator is a table; every function takes it, so nothing lives in the module's state.

local M = {}

local floor = math.floor
local LIMB = 65536

-- XOR of two 4-bit values, looked up: the limbs are split into nibbles.
local XOR4 = {}
for a = 0, 15 do
    for b = 0, 15 do
        local r, m, x, y = 0, 1, a, b
        for _ = 1, 4 do
            local bx, by = x % 2, y % 2
            if bx ~= by then r = r + m end
            x, y, m = (x - bx) / 2, (y - by) / 2, m * 2
        end
        XOR4[a * 16 + b] = r
    end
end

local function xor16(a, b)
    local r, m = 0, 1
    for _ = 1, 4 do
        local na, nb = a % 16, b % 16
        r = r + XOR4[na * 16 + nb] * m
        a, b, m = (a - na) / 16, (b - nb) / 16, m * 16
    end
    return r
end

local function xor(a, b)
    return { xor16(a[1], b[1]), xor16(a[2], b[2]), xor16(a[3], b[3]), xor16(a[4], b[4]) }
end

local POW2 = {}
for k = 0, 16 do POW2[k] = 2 ^ k end

local function shr(w, k)
    local q, r = floor(k / 16), k % 16
    local out = {}
    local div, keep = POW2[r], POW2[16 - r]
    for i = 1, 4 do
        local lo = w[i + q] or 0
        local hi = w[i + q + 1] or 0
        out[i] = floor(lo / div) + (hi % div) * keep
    end
    return out
end

local function shl(w, k)
    local q, r = floor(k / 16), k % 16
    local out = {}
    local mul, drop = POW2[r], POW2[16 - r]
    for i = 1, 4 do
        local lo = w[i - q] or 0
        local below = w[i - q - 1] or 0
        out[i] = (lo * mul) % LIMB + floor(below / drop)
    end
    return out
end

local function rotl(w, k)
    local a, b = shl(w, k), shr(w, 64 - k)
    return { a[1] + b[1], a[2] + b[2], a[3] + b[3], a[4] + b[4] }
end

-- Product modulo 2^64.
local function mul(a, b)
    local out, carry = {}, 0
    for i = 1, 4 do
        local sum = carry
        for j = 1, i do sum = sum + a[j] * b[i - j + 1] end
        out[i] = sum % LIMB
        carry = floor(sum / LIMB)
    end
    return out
end

local function add(a, b)
    local out, carry = {}, 0
    for i = 1, 4 do
        local sum = a[i] + b[i] + carry
        out[i] = sum % LIMB
        carry = floor(sum / LIMB)
    end
    return out
end

local function word(hex)
    -- "0x0123456789abcdef" as limbs
    local out = {}
    for i = 1, 4 do
        local at = 19 - 4 * i
        out[i] = tonumber(string.sub(hex, at, at + 3), 16)
    end
    return out
end

local GOLDEN = word("0x9e3779b97f4a7c15")
local MIX1 = word("0xbf58476d1ce4e5b9")
local MIX2 = word("0x94d049bb133111eb")
local FIVE = { 5, 0, 0, 0 }
local NINE = { 9, 0, 0, 0 }

local function splitmix(gen)
    gen.mix = add(gen.mix, GOLDEN)
    local z = gen.mix
    z = mul(xor(z, shr(z, 30)), MIX1)
    z = mul(xor(z, shr(z, 27)), MIX2)
    return xor(z, shr(z, 31))
end

-- The seed as a whole number in [-2^31, 2^31); anything else is clamped and truncated toward 0,
-- as a cast to int32 of a checked value would be.
local function seed_of(seed)
    if type(seed) ~= "number" or seed ~= seed then return 0 end
    if seed >= 2147483647 then return 2147483647 end
    if seed <= -2147483648 then return -2147483648 end
    if seed < 0 then return -floor(-seed) end
    return floor(seed)
end

function M.new(seed)
    local gen = {}
    M.reseed(gen, seed)
    return gen
end

function M.reseed(gen, seed)
    seed = seed_of(seed)
    gen.seed = seed
    -- Sign-extended to 64 bits: a negative seed is the complement of (-seed - 1).
    local n = seed < 0 and (-seed - 1) or seed
    local limbs = {}
    for i = 1, 4 do
        local l = n % LIMB
        n = (n - l) / LIMB
        limbs[i] = seed < 0 and (LIMB - 1 - l) or l
    end
    gen.mix = limbs
    gen.s = { splitmix(gen), splitmix(gen), splitmix(gen), splitmix(gen) }
    gen.mix = nil
end

-- XOR of two bytes, looked up in a string of 65,536 bytes (64 KiB a Lua state, built once).
-- Nakama's Lua pushes every argument of string.char and every piece (and separator) of
-- table.concat on a registry of 512 slots by default, so the string is joined 16 at a time.
local XOR8
do
    local function join16(list)
        local out = {}
        for i = 1, #list, 16 do
            out[#out + 1] = table.concat(list, "", i, math.min(i + 15, #list))
        end
        return out
    end
    local parts = {}
    for a = 0, 255 do
        local row = {}
        local ah, al = floor(a / 16), a % 16
        for b = 0, 255 do
            row[b + 1] = string.char(XOR4[ah * 16 + floor(b / 16)] * 16 + XOR4[al * 16 + b % 16])
        end
        parts[a + 1] = table.concat(join16(row))
    end
    XOR8 = table.concat(join16(parts))
end
local byte = string.byte

-- XOR of two 16-bit limbs, byte by byte.
local function x16(a, b)
    local al, bl = a % 256, b % 256
    return byte(XOR8, (a - al) / 256 * 256 + (b - bl) / 256 + 1) * 256 + byte(XOR8, al * 256 + bl + 1)
end

-- The next 64-bit output as four limbs, lowest first. The state is written out limb by limb:
-- a table a step would cost more than the arithmetic.
local function step(gen)
    local s = gen.s
    local a, b, c, d = s[1], s[2], s[3], s[4]
    local e0, e1, e2, e3 = b[1], b[2], b[3], b[4]
    -- result = rotl(s1 * 5, 7) * 9
    local m0 = e0 * 5
    local m1 = e1 * 5 + floor(m0 / LIMB)
    local m2 = e2 * 5 + floor(m1 / LIMB)
    local m3 = e3 * 5 + floor(m2 / LIMB)
    m0, m1, m2, m3 = m0 % LIMB, m1 % LIMB, m2 % LIMB, m3 % LIMB
    local r0 = (m0 * 128) % LIMB + floor(m3 / 512)
    local r1 = (m1 * 128) % LIMB + floor(m0 / 512)
    local r2 = (m2 * 128) % LIMB + floor(m1 / 512)
    local r3 = (m3 * 128) % LIMB + floor(m2 / 512)
    local o0 = r0 * 9
    local o1 = r1 * 9 + floor(o0 / LIMB)
    local o2 = r2 * 9 + floor(o1 / LIMB)
    local o3 = r3 * 9 + floor(o2 / LIMB)
    -- t = s1 << 17
    local t1 = (e0 * 2) % LIMB
    local t2 = (e1 * 2) % LIMB + floor(e0 / 32768)
    local t3 = (e2 * 2) % LIMB + floor(e1 / 32768)
    local a0, a1, a2, a3 = a[1], a[2], a[3], a[4]
    local c0, c1, c2, c3 = x16(c[1], a0), x16(c[2], a1), x16(c[3], a2), x16(c[4], a3)
    local d0, d1, d2, d3 = x16(d[1], e0), x16(d[2], e1), x16(d[3], e2), x16(d[4], e3)
    b[1], b[2], b[3], b[4] = x16(e0, c0), x16(e1, c1), x16(e2, c2), x16(e3, c3)
    a[1], a[2], a[3], a[4] = x16(a0, d0), x16(a1, d1), x16(a2, d2), x16(a3, d3)
    c[1], c[2], c[3], c[4] = c0, x16(c1, t1), x16(c2, t2), x16(c3, t3)
    -- s3 = rotl(s3, 45): two limbs round, then 13 bits.
    local y0, y1, y2, y3 = d2, d3, d0, d1
    d[1] = (y0 * 8192) % LIMB + floor(y3 / 8)
    d[2] = (y1 * 8192) % LIMB + floor(y0 / 8)
    d[3] = (y2 * 8192) % LIMB + floor(y1 / 8)
    d[4] = (y3 * 8192) % LIMB + floor(y2 / 8)
    return o0 % LIMB, o1 % LIMB, o2 % LIMB, o3 % LIMB
end

function M.next_word(gen)
    local w0, w1, w2, w3 = step(gen)
    return { w0, w1, w2, w3 }
end

-- 2^64 mod bound, for bound < 2^37 (the products stay exact in a double).
local function wrap_mod(bound)
    local r = 1
    for _ = 1, 4 do r = (r * LIMB) % bound end
    return r
end

-- Lemire's multiply-and-reject: unbiased [0, bound) for a whole bound in (0, 2^32]. The 128-bit
-- product of the output and the bound is worked out limb by limb; each sum stays exact.
local function below(gen, bound)
    local b1 = bound % LIMB
    local b2 = floor(bound / LIMB) % LIMB
    local b3 = floor(bound / (LIMB * LIMB))
    local threshold = nil
    while true do
        local x0, x1, x2, x3 = step(gen)
        local sum = x0 * b1
        local p1 = sum % LIMB
        sum = floor(sum / LIMB) + x1 * b1 + x0 * b2
        local p2 = sum % LIMB
        sum = floor(sum / LIMB) + x2 * b1 + x1 * b2 + x0 * b3
        local p3 = sum % LIMB
        sum = floor(sum / LIMB) + x3 * b1 + x2 * b2 + x1 * b3
        local p4 = sum % LIMB
        sum = floor(sum / LIMB) + x3 * b2 + x2 * b3
        local p5 = sum % LIMB
        sum = floor(sum / LIMB) + x3 * b3
        local p6 = sum % LIMB
        sum = floor(sum / LIMB)
        local p7 = sum % LIMB
        local p8 = floor(sum / LIMB)
        local high = ((p8 * LIMB + p7) * LIMB + p6) * LIMB + p5
        -- The low half matters only when it is below the bound (< 2^33): then its top limb is 0
        -- and the rest is exact.
        if p4 ~= 0 then return high end
        local low = (p3 * LIMB + p2) * LIMB + p1
        if low >= bound then return high end
        threshold = threshold or wrap_mod(bound)
        if low >= threshold then return high end
    end
end

-- Non-negative, in [0, 2^31 - 1).
function M.next(gen)
    return below(gen, 2147483647)
end

-- [0, max); 0 when max <= 0.
function M.next_below(gen, max)
    if max <= 0 then return 0 end
    return below(gen, max)
end

-- [min, max); min when max <= min.
function M.next_range(gen, min, max)
    if max <= min then return min end
    return min + below(gen, max - min)
end

-- [0, 1).
function M.next_double(gen)
    local x0, x1, x2, x3 = step(gen)
    local top = x3 * 2 ^ 37 + x2 * 2 ^ 21 + x1 * 32 + floor(x0 / 2048)
    return top / 2 ^ 53
end

-- A copy that draws on from the same point.
function M.copy(gen)
    local s = gen.s
    local c = { seed = gen.seed, s = {} }
    for i = 1, 4 do c.s[i] = { s[i][1], s[i][2], s[i][3], s[i][4] } end
    return c
end

return M
