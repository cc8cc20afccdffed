/*
 * Small value types for positions, directions and colours, with the arithmetic that transforms
 * need. A Vec2 turns into a Vec3 implicitly with z at 0, so flat positions can be passed where a
 * 3D one is wanted; xy() goes back and drops z. Equality is exact, component by component, with no
 * tolerance.
 */
#pragma once
#include <cmath>

namespace af {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
};

// Moves from a toward b by the fraction t, clamped to [0, 1].
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    // Out-of-range fractions stop at the ends: from 0 to 10, t = 1.5 gives 10, not 15.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
}

struct Color {
    // The default is opaque white.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Multiply degrees by this before calling sin or cos.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace af
