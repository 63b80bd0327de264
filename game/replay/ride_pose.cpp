/*
 * Samples a bike into a RidePose and interpolates between two such samples. PoseOf reads the body,
 * the controller's lean values and the wheel colliders; Blend mixes two poses field by field, with
 * separate helpers for rotations and wheel spin, which cannot be mixed as plain numbers.
 */
#include "game/replay/ride_pose.h"

#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game::replay {

RidePose PoseOf(const KestrelMotorcycleController& bike) {
  RidePose p;
  // A missing body or wheel is no error: its fields keep their defaults.
  if (const RigidBody* body = bike.rigid.Get()) {
    p.position = body->Position();
    p.rotation = body->Rotation();
  }
  p.pitch = bike.verticalLean;
  p.lean = bike.horizontalLean;
  if (WheelCollider* front = bike.FrontWheelCollider.Get()) {
    p.steer = front->steerAngle;
    p.frontSpin = front->State().spinAngle;
    p.frontCompression = front->State().compression;
  }
  if (WheelCollider* rear = bike.RearWheelCollider.Get()) {
    p.rearSpin = rear->State().spinAngle;
    p.rearCompression = rear->State().compression;
  }
  return p;
}

namespace {
float Mix(float a, float b, float t) { return a + (b - a) * t; }
// An angle in degrees carried the short way round (a wheel turns less than half a turn a step).
float MixAngle(float a, float b, float t) {
  // fmod keeps the sign, so d lies between -360 and 360 and one correction is enough. From 350 to
  // 10, d is -340, becomes 20, and half-way gives 360; the result is not wrapped back.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return a + d * t;
}
Quat Nlerp(const Quat& a, const Quat& b, float t) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so a negative dot flips b's sign to blend along the shorter
  // arc.
  const float tb = dot < 0 ? -t : t, ta = 1 - t;
  Quat q{a.x * ta + b.x * tb, a.y * ta + b.y * tb, a.z * ta + b.z * tb, a.w * ta + b.w * tb};
  const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Written as a negation so that NaN also ends here, before the division by the length.
  if (!(l2 > 1e-12f)) return b;
  const float inv = 1 / std::sqrt(l2);
  return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
}  // namespace

RidePose Blend(const RidePose& a, const RidePose& b, float t) {
  RidePose p;
  p.position = a.position + (b.position - a.position) * t;
  p.rotation = Nlerp(a.rotation, b.rotation, t);
  p.pitch = Mix(a.pitch, b.pitch, t);
  p.lean = Mix(a.lean, b.lean, t);
  p.steer = Mix(a.steer, b.steer, t);
  p.frontSpin = MixAngle(a.frontSpin, b.frontSpin, t);
  p.rearSpin = MixAngle(a.rearSpin, b.rearSpin, t);
  p.frontCompression = Mix(a.frontCompression, b.frontCompression, t);
  p.rearCompression = Mix(a.rearCompression, b.rearCompression, t);
  return p;
}

}  // namespace km::game::replay
