#pragma once
// Rotations. Positive about y turns z toward x, about x turns y toward z, about z turns x
// toward y. Euler(x, y, z) in degrees applies z first, then x, then y.
#include <string>

#include "engine/math/vec.h"

namespace km {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {}; }
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quat AngleAxis(float deg, Vec3 axis);
  // The rotation whose forward (z) is `forward` and whose up is as close to `up` as it can be.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat FromToRotation(Vec3 from, Vec3 to);
  // Euler angles of this rotation, each in [0, 360).
  Vec3 EulerAngles() const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  Vec3 Forward() const;
  Vec3 Up() const;
  Vec3 Right() const;
  bool operator==(const Quat&) const = default;
  bool IsFinite() const;
};

Quat operator*(const Quat& a, const Quat& b);
Vec3 operator*(const Quat& q, Vec3 v);
float Dot(const Quat& a, const Quat& b);
// Angle between two rotations, in degrees.
float Angle(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
std::string ToString(const Quat& q);

}  // namespace km
