/*
 * Places two cameras around a target entity in the late update. The ride camera snaps to its place
 * at the start and then eases towards it; the crash camera sets its orbit position outright.
 * Without a target either one stays where it is.
 */
#include "game/ride/ride_camera.h"

#include <cmath>

#include "engine/assets/registry.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace km::game {

KM_REGISTER_COMPONENT(RideCamera);
KM_REGISTER_COMPONENT(CrashCamera);

void RideCamera::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("distance", distance);
  v.Field("height", height);
  v.Field("lookHeight", lookHeight);
  v.Field("followRate", followRate);
}

void RideCamera::OnStart() { Place(1); }

void RideCamera::OnLateUpdate() {
  float dt = float(Time::deltaTime());
  // Makes the easing independent of frame rate: at a rate of 6, one 1/60 s frame closes about 9.5%
  // of the gap, the same as two of 1/120 s.
  Place(1 - std::exp(-followRate * dt));
}

void RideCamera::Place(float t) {
  Entity* e = target.Get();
  if (!e) return;
  Vec3 p = e->transform().Position();
  Vec3 f = e->transform().Forward();
  f.y = 0;
  // A target pointing straight up or down has no heading left, and normalizing it would divide by
  // zero.
  if (f.SqrLength() < 1e-6f) f = Vec3::Forward();
  f = f.Normalized();
  Vec3 want = p - f * distance + Vec3{0, height, 0};
  Vec3 now = transform().Position();
  transform().SetPosition(now + (want - now) * t);
  transform().LookAt(p + Vec3{0, lookHeight, 0});
}

void CrashCamera::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("distance", distance);
  v.Field("height", height);
  v.Field("orbitSpeed", orbitSpeed);
}

void CrashCamera::OnEnable() {
  // Start behind the bike, where the ride camera was.
  if (Entity* e = target.Get()) angle_ = e->transform().EulerAngles().y + 180;
}

void CrashCamera::OnLateUpdate() {
  Entity* e = target.Get();
  if (!e) return;
  angle_ += orbitSpeed * float(Time::deltaTime());
  float a = angle_ * kDeg2Rad;
  Vec3 p = e->transform().Position();
  transform().SetPosition(p + Vec3{std::sin(a) * distance, height, std::cos(a) * distance});
  transform().LookAt(p + Vec3{0, 0.8f, 0});
}

}  // namespace km::game
