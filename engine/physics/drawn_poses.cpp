// Interpolated drawing: physics steps at a fixed rate, frames come at any rate, so between
// frames each moving body's entity shows its pose blended between the last two steps, and
// before the next steps it gets its simulated pose back, bit for bit.
#include <cmath>

#include "engine/physics/world_impl.h"

namespace km {

namespace {
// Normalised linear blend; the two rotations of consecutive steps are close. It runs for
// every moving body on every frame: when they are as close as steps make them, the blend's
// length is within 1e-4 of one and one Newton step normalises it to float precision,
// without the square root and division.
inline Quat Nlerp(const Quat& a, const Quat& b, float t) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float tb = dot < 0 ? -t : t, ta = 1 - t;
  Quat q{a.x * ta + b.x * tb, a.y * ta + b.y * tb, a.z * ta + b.z * tb, a.w * ta + b.w * tb};
  const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(l2 > 1e-12f)) return b;
  const float inv = std::fabs(dot) > 0.9999f ? 1.5f - 0.5f * l2 : 1 / std::sqrt(l2);
  return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
}  // namespace

void PhysicsWorld::Impl::RecordPose(RigidBody* b, bool snap) {
  RigidBodyState& s = *b->state_;
  const Transform& t = b->transform();
  const Vec3 p = t.Position();
  const Quat q = t.Rotation();
  if (snap) {
    s.prevPosition = p;
    s.prevRotation = q;
  } else {
    s.prevPosition = s.curPosition;
    s.prevRotation = s.curRotation;
  }
  s.curPosition = p;
  s.curRotation = q;
  s.simLocalPosition = t.LocalPosition();
  s.simLocalRotation = t.LocalRotation();
  s.moving = !(s.prevPosition == s.curPosition && s.prevRotation == s.curRotation);
  s.showingDrawn = false;
}

void PhysicsWorld::RestoreSimulatedPoses() {
  for (RigidBody* b : impl_->bodies) {
    if (!b) continue;  // removed since the last sync
    RigidBodyState& s = *b->state_;
    if (!s.showingDrawn) continue;
    s.showingDrawn = false;
    Entity& e = b->entity();
    // Moved since it was drawn: whoever moved it wins, and the next step takes it as a
    // teleport.
    if (PoseStamp(e) != s.poseStamp) continue;
    e.transform().RestoreLocalPose(s.simLocalPosition, s.simLocalRotation);
    s.poseStamp = PoseStamp(e);
  }
}

void PhysicsWorld::ShowDrawnPoses(float fraction) {
  lastFraction_ = fraction;
  if (!interpolate_) return;
  for (RigidBody* b : impl_->bodies) {
    if (!b) continue;
    RigidBodyState& s = *b->state_;
    if (!s.moving || s.showingDrawn || !s.inWorld || b->isKinematic_) continue;
    Entity& e = b->entity();
    if (PoseStamp(e) != s.poseStamp) continue;  // moved after the step: that pose stands
    const Vec3 p = s.prevPosition + (s.curPosition - s.prevPosition) * fraction;
    Transform& t = e.transform();
    if (!e.Parent()) {  // the usual case, without the walk up the parents
      t.RestoreLocalPose(p, Nlerp(s.prevRotation, s.curRotation, fraction));
    } else {
      t.SetPositionAndRotation(p, Nlerp(s.prevRotation, s.curRotation, fraction));
    }
    s.poseStamp = PoseStamp(e);
    s.showingDrawn = true;
  }
}

void PhysicsWorld::SetInterpolation(bool on) {
  if (on == interpolate_) return;
  if (!on) RestoreSimulatedPoses();
  interpolate_ = on;
}

}  // namespace km
