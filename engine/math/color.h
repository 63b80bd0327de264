/*
 * A plain float colour whose arithmetic treats alpha like the other components and does not clamp.
 * Limits apply only in ToHex, which clamps components, and in Lerp, which clamps t.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/mathf.h"

namespace km {

// A colour with components in [0, 1] (not clamped while computing).
struct Color {
  // A default colour is opaque white, which leaves another colour unchanged when multiplied.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled too: White() * 0.5f is half transparent.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // From 0xRRGGBB or 0xRRGGBBAA written as "#rrggbb" / "#rrggbbaa"; false on bad text.
  static bool FromHex(const std::string& hex, Color& out);
  // Writes eight digits, alpha included, so Gray() gives "#808080ff".
  std::string ToHex() const;
};
// With t clamped, the result does not run past either colour.
inline Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace km
