/*
 * Implements the quaternion maths, plus text forms of vectors, rotations and colours. Rotations
 * are built from an axis and angle, or from a matrix whose columns are the turned right, up and
 * forward axes. ToMatrix and FromMatrix link the two forms: EulerAngles reads angles out of a
 * matrix, and LookRotation builds one. A zero axis, a zero forward or a near-zero quaternion gives
 * the identity instead of a division by zero.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quat.h"

namespace km {

std::string ToString(Vec3 v) { return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z); }
std::string ToString(Vec2 v) { return fmt::format("({:.3f}, {:.3f})", v.x, v.y); }
std::string ToString(const Quat& q) {
  return fmt::format("({:.4f}, {:.4f}, {:.4f}, {:.4f})", q.x, q.y, q.z, q.w);
}

// The product a * b turns by b first and then by a, so the operands cannot be swapped.
Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// q must have unit length, otherwise the result is not a pure rotation.
Vec3 operator*(const Quat& q, Vec3 v) {
  // v' = v + 2w(u x v) + 2 u x (u x v), u = (x, y, z)
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return Identity();
  return {x / l, y / l, z / l, w / l};
}

bool Quat::IsFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

// Quaternions hold half the angle: 90 degrees about up gives about (0, 0.707, 0, 0.707). The axis
// may have any length above Normalized's cut-off.
Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.SqrLength() == 0.0f) return Identity();
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// The rightmost factor acts first, which gives the order z, x, y that EulerAngles undoes.
Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) *
         AngleAxis(zDeg, Vec3::Forward());
}

Vec3 Quat::Forward() const { return *this * Vec3::Forward(); }
Vec3 Quat::Up() const { return *this * Vec3::Up(); }
Vec3 Quat::Right() const { return *this * Vec3::Right(); }

namespace {
// Rotation matrix (row-major) of a unit quaternion.
void ToMatrix(const Quat& q, float m[3][3]) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m[0][0] = 1 - 2 * (yy + zz); m[0][1] = 2 * (xy - wz);     m[0][2] = 2 * (xz + wy);
  m[1][0] = 2 * (xy + wz);     m[1][1] = 1 - 2 * (xx + zz); m[1][2] = 2 * (yz - wx);
  m[2][0] = 2 * (xz - wy);     m[2][1] = 2 * (yz + wx);     m[2][2] = 1 - 2 * (xx + yy);
}

// Each branch takes one component from the diagonal and divides by s, four times that component.
// Choosing a large one keeps the divisor away from zero. A half turn about y has the diagonal (-1,
// 1, -1), so the third branch runs with s = 4 and gives y = 1.
Quat FromMatrix(const float m[3][3]) {
  Quat q;
  float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m[2][1] - m[1][2]) / s;
    q.y = (m[0][2] - m[2][0]) / s;
    q.z = (m[1][0] - m[0][1]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q.w = (m[2][1] - m[1][2]) / s;
    q.x = 0.25f * s;
    q.y = (m[0][1] + m[1][0]) / s;
    q.z = (m[0][2] + m[2][0]) / s;
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q.w = (m[0][2] - m[2][0]) / s;
    q.x = (m[0][1] + m[1][0]) / s;
    q.y = 0.25f * s;
    q.z = (m[1][2] + m[2][1]) / s;
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q.w = (m[1][0] - m[0][1]) / s;
    q.x = (m[0][2] + m[2][0]) / s;
    q.y = (m[1][2] + m[2][1]) / s;
    q.z = 0.25f * s;
  }
  return q.Normalized();
}

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign, so -90 stays -90 and becomes 270 here.
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which is outside the range.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  float m[3][3];
  ToMatrix(Normalized(), m);
  // M = Ry * Rx * Rz: m12 = -sin x, (m10, m11) = cos x (sin z, cos z), (m02, m22) = cos x (sin y, cos y)
  float sx = Clamp(-m[1][2], -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // Near x = 90 or -90 degrees, y and z turn about the same line and cannot be told apart. The
  // whole turn then goes to y: Euler(90, 30, 10) reads back as about (90, 20, 0).
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m[0][2], m[2][2]);
    ez = std::atan2(m[1][0], m[1][1]);
  } else {
    ey = std::atan2(-m[2][0], m[0][0]);
    ez = 0.0f;
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() == 0.0f) return Identity();
  Vec3 r = Cross(up, f);
  // A zero `up` also ends here. For a forward of (0, 1, 0), f.y is over 0.9, so Vec3::Forward() is
  // used and r becomes (-1, 0, 0).
  if (r.SqrLength() < 1e-10f) {
    // forward parallel to up: pick any right axis perpendicular to forward
    r = Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), f);
  }
  r = r.Normalized();
  Vec3 u = Cross(f, r);
  float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
  return FromMatrix(m);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Dot(a, b);
  if (d > 0.999999f) return Identity();
  // Opposite vectors have no usable cross product, so any axis perpendicular to a serves for the
  // half turn. Right fails when a lies along x, and Up then takes over.
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  // The cross product carries the sine and 1 + d the cosine, so normalising yields the half-angle
  // form without trigonometry.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// q and -q are the same rotation, hence the absolute value. Angles below about 0.16 degrees read
// as 0.
float Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return d > 0.999999f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  float d = Dot(a, b);
  // Negating b keeps its rotation but takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Close rotations make sin(th) tiny, so a normalised straight blend replaces the division.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  // Snaps to the target and keeps zero out of the division below. Otherwise, 90 degrees apart with
  // a limit of 30 gives t = 1/3.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// The '#' is optional, and `out` is written only on success. "#ff8000" gives about (1, 0.502, 0,
// 1).
bool Color::FromHex(const std::string& hex, Color& out) {
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h = h.substr(1);
  if (h.size() != 6 && h.size() != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < h.size() / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = h[i * 2 + k];
      byte <<= 4;
      if (c >= '0' && c <= '9') byte |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') byte |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') byte |= unsigned(c - 'A' + 10);
      else return false;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

std::string Color::ToHex() const {
  auto byte = [](float f) { return unsigned(std::lround(Clamp01(f) * 255.0f)); };
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(r), byte(g), byte(b), byte(a));
}

}  // namespace km
