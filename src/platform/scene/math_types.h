/*
 * Supplies the arithmetic that object placement builds on: vectors, colours, rectangles, and
 * rotations held as quaternions. Everything is a plain value with no shared state. The ==
 * operators compare exactly, component by component; Mathf::Approximately is there for results
 * that carry rounding. Angles enter and leave in degrees and become radians just inside the
 * quaternion functions. Rotating a vector expects a unit quaternion: AngleAxis and Euler make one,
 * and Normalized restores one whose length has drifted.
 */
#pragma once
// Small value types shared by scenes, cameras, input and rendering.
//   Vector2, Vector3, Vector2Int  - plain float/int vectors with the usual operators
//   Color                          - linear RGBA in 0..1, with 8-bit conversion
//   Rect                           - x, y, width, height (float)
//   Mathf                          - Lerp, Clamp, Clamp01, Approximately, degree/radian factors
//   Quaternion                     - rotations: Euler (degrees, applied z, then x, then y), product,
//                                    Inverse, Slerp, rotating a vector, back to Euler angles

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quillmoor::Platform {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths as long as the limit is squared
    // too: within 5 units means SqrMagnitude() <= 25.
    float SqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
};
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // A Vector2 can be passed where a Vector3 is expected and lands at z = 0. The way back loses
    // z, so it has to be asked for with xy().
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the usual engines
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 xy() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // Per-axis product, unlike operator*, which takes one factor for all axes.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// A default Color is opaque black because a starts at 1; use Clear() for alpha 0.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is multiplied as well, and nothing is clamped: a channel above 1 stays there until To8
    // cuts it.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Divides by 255, not 256, so that 255 becomes exactly 1 and To8 gives back the byte that went
    // in.
    static constexpr Color FromRGBA8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Clamping comes first because a value outside 0..1 would not fit the byte. Rounds to nearest:
    // 0.5 * 255 = 127.5 gives 128, where a plain cast would give 127.
    static std::uint8_t To8(float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    std::uint8_t R8() const { return To8(r); }
    std::uint8_t G8() const { return To8(g); }
    std::uint8_t B8() const { return To8(b); }
    std::uint8_t A8() const { return To8(a); }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The min edges are inside and the max edges outside, so two rectangles lying side by side
    // never both claim a point on the shared edge. With x = 0 and width = 10, 0 is in and 10 is
    // out. A zero or negative size contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// lo must not be greater than hi; std::clamp has undefined behaviour otherwise.
inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// t is held to 0..1, so the result stays between a and b: Lerp(10, 20, 1.5) gives 20, while
// LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// The tolerance grows with the larger magnitude but never drops below 1e-6. Around 1000 it is
// about 0.001; near 0 the fixed floor takes over, where a purely relative test would reject almost
// everything.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace Mathf

// q and -q describe the same rotation but are unequal under ==; use Angle to ask how far apart two
// rotations are.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion Identity() { return {}; }

    // The axis may have any length, since s carries the 1 / len and the result has length 1. A
    // zero axis has no direction and yields identity. 90 degrees about z gives h = 45 degrees and
    // (0, 0, 0.707, 0.707).
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        const float len = axis.Magnitude();
        if (len <= 0) return {};
        const float h = degrees * Mathf::Deg2Rad * 0.5f, s = std::sin(h) / len;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
    // Degrees about z first, then x, then y (the order scene objects store them in).
    static Quaternion Euler(Vector3 degrees) {
        // The right-hand factor of a product acts first, so z stands last. Another order would
        // change what stored angles mean and break eulerAngles(), which undoes exactly this one.
        return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) * AngleAxis(degrees.z, {0, 0, 1});
    }
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }

    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Holds for unit quaternions only, as no length is divided out.
    Vector3 operator*(Vector3 v) const {
        // v + 2w(u × v) + 2u × (u × v)
        const Vector3 u{x, y, z};
        const Vector3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Equals the inverse only when the length is 1. Inverse covers other lengths by dividing by
    // the squared length.
    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    static Quaternion Inverse(const Quaternion& q) {
        const float n = Dot(q, q);
        // A zero quaternion has no inverse; returning identity avoids dividing by 0.
        if (n <= 0) return {};
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion Normalized() const {
        const float n = std::sqrt(Dot(*this, *this));
        return n > 0 ? Quaternion{x / n, y / n, z / n, w / n} : Quaternion{};
    }
    static float Angle(const Quaternion& a, const Quaternion& b) {
        // fabs treats q and -q as one rotation, which keeps the angle in 0..180. Rounding can push
        // the dot product just over 1, where acos would return NaN, hence the min.
        const float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        return 2.0f * std::acos(d) * Mathf::Rad2Deg;
    }
    // The short way round; t outside 0..1 extrapolates.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
        a = a.Normalized();
        b = b.Normalized();
        float d = Dot(a, b);
        // A negative dot product means b is written with the sign that leads the long way round;
        // flipping all four parts keeps the rotation and shortens the path.
        if (d < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        float wa, wb;
        if (d > 0.9995f) {  // nearly equal: a straight line is exact enough and never divides by ~0
            wa = 1 - t;
            wb = t;
        } else {
            const float th = std::acos(d), s = std::sin(th);
            // From identity to 90 degrees about z at t = 0.5, th is 45 degrees and both weights
            // are 0.541, giving z = 0.383 and w = 0.924, which is 45 degrees.
            wa = std::sin((1 - t) * th) / s;
            wb = std::sin(t * th) / s;
        }
        // The straight-line weights cut slightly inside the unit sphere, so the length has to be
        // restored.
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
            .Normalized();
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

    // Degrees in (-180, 180], the inverse of Euler (x in [-90, 90]).
    Vector3 eulerAngles() const {
        const Quaternion q = Normalized();
        const float m12 = 2 * (q.y * q.z - q.w * q.x);
        // Rounding can leave m12 a touch outside -1..1, where asin would return NaN.
        const float sx = std::clamp(-m12, -1.0f, 1.0f);
        const float ax = std::asin(sx);
        float ay, az;
        if (std::fabs(sx) < 0.99999f) {
            // These entries are the sine and cosine of y and of z, each times cos x. That factor
            // is positive here, so it cancels inside atan2; near 90 degrees it shrinks to 0 and
            // leaves only noise, hence the other branch.
            const float m02 = 2 * (q.x * q.z + q.w * q.y), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
            const float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
            ay = std::atan2(m02, m22);
            az = std::atan2(m10, m11);
        } else {  // looking straight up or down: z folds into y
            // Here y and z turn about the same line, so only their combination can be recovered:
            // Euler(90, 30, 10) reads back as (90, 20, 0), the same rotation.
            const float m20 = 2 * (q.x * q.z - q.w * q.y), m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
            ay = std::atan2(-m20, m00);
            az = 0;
        }
        return {ax * Mathf::Rad2Deg, ay * Mathf::Rad2Deg, az * Mathf::Rad2Deg};
    }

private:
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

}  // namespace Quillmoor::Platform
