// Interpolated drawing: physics steps at a fixed rate, frames come at any rate, so between
// frames each moving body's entity shows its pose blended between the last two steps, and
// before the next steps it gets its simulated pose back, bit for bit.
#include <cmath>

#include "engine/physics/world_impl.h"

namespace km {

namespace {
// Normalised linear blend of two rotations on the same side; those of consecutive steps are
// close. It runs for every moving body on every frame: when they are as close as steps make
// them, the blend's length is within 1e-4 of one and one Newton step normalises it to float
// precision, without the square root and division.
inline Quat Nlerp(const Quat& a, const Quat& b, float t, bool close) {
  const float ta = 1 - t;
  Quat q{a.x * ta + b.x * t, a.y * ta + b.y * t, a.z * ta + b.z * t, a.w * ta + b.w * t};
  const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(l2 > 1e-12f)) return b;
  const float inv = close ? 1.5f - 0.5f * l2 : 1 / std::sqrt(l2);
  return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

// The pose stamp after one more change of the entity's own local pose: for a root it is the
// stamp plus one (see PoseStamp), without the walk.
inline uint64_t StampAfterOwnChange(const Entity& e, uint64_t stamp) {
  return e.Parent() ? PoseStamp(e) : stamp + 1;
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
  const Quat& a = s.prevRotation;
  const float dot = a.x * q.x + a.y * q.y + a.z * q.z + a.w * q.w;
  s.blendFrom = dot < 0 ? Quat{-a.x, -a.y, -a.z, -a.w} : a;
  s.closeRotations = std::fabs(dot) > 0.9999f;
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
    s.poseStamp = StampAfterOwnChange(e, s.poseStamp);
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
    const Quat q = Nlerp(s.blendFrom, s.curRotation, fraction, s.closeRotations);
    Transform& t = e.transform();
    if (!e.Parent()) {  // the usual case, without the walk up the parents
      t.RestoreLocalPose(p, q);
      s.poseStamp += 1;
    } else {
      t.SetPositionAndRotation(p, q);
      s.poseStamp = PoseStamp(e);
    }
    s.showingDrawn = true;
  }
}

void PhysicsWorld::SetInterpolation(bool on) {
  if (on == interpolate_) return;
  if (!on) RestoreSimulatedPoses();
  interpolate_ = on;
}

}  // namespace km
