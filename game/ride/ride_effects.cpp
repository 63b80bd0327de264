/*
 * Drives the finish effect and the links between ragdoll pieces, and exposes a course's data
 * fields to visitors. The effect follows its target and moves its children by a clock that
 * restarts on each enable. A link measures its rest distance at the start, then in physics steps
 * corrects both bodies' velocities once they are too far apart.
 */
#include "game/ride/ride_effects.h"

#include <cmath>

#include "engine/assets/registry.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace km::game {

KM_REGISTER_COMPONENT(VictoryEffect);
KM_REGISTER_COMPONENT(RagdollLink);
KM_REGISTER_COMPONENT(RideCourse);

void VictoryEffect::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("spin", spin);
  v.Field("rise", rise);
}

void VictoryEffect::OnEnable() {
  time_ = 0;
  if (Entity* e = target.Get()) transform().SetPosition(e->transform().Position());
}

void VictoryEffect::OnUpdate() {
  time_ += float(Time::deltaTime());
  if (Entity* e = target.Get()) transform().SetPosition(e->transform().Position());
  size_t n = entity().ChildCount();
  for (size_t i = 0; i < n; ++i) {
    Entity* c = entity().Child(i);
    float a = (time_ * spin + 360.0f * float(i) / float(n)) * kDeg2Rad;
    float r = 1.4f + 0.4f * std::sin(time_ * 2 + float(i));
    // Each child climbs from 0.5 to just under 4.5, then wraps to the bottom; the 0.25 offset
    // staggers neighbours.
    float y = std::fmod(time_ * rise + 0.25f * float(i), 4.0f);
    c->transform().SetLocalPosition({std::cos(a) * r, 0.5f + y, std::sin(a) * r});
  }
}

void RagdollLink::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("maxDistance", maxDistance);
}

void RagdollLink::OnStart() {
  if (RigidBody* t = target.Get()) rest_ = (t->Position() - transform().Position()).Length();
}

void RagdollLink::OnFixedUpdate() {
  RigidBody* self = GetComponent<RigidBody>();
  RigidBody* other = target.Get();
  if (!self || !other) return;
  Vec3 d = transform().Position() - other->Position();
  float len = d.Length();
  float limit = rest_ + maxDistance;
  // Inside the slack the link does nothing; the second test keeps the division below away from
  // zero.
  if (len <= limit || len < 1e-5f) return;
  Vec3 n = d / len;
  // Share the correction by mass: the lighter piece moves more.
  float ms = self->Mass(), mo = other->Mass();
  // With masses 1 and 3 the shares are 0.75 and 0.25, so total momentum is unchanged.
  float wSelf = mo / (ms + mo), wOther = ms / (ms + mo);
  float sep = (self->Velocity() - other->Velocity()).x * n.x +
              (self->Velocity() - other->Velocity()).y * n.y +
              (self->Velocity() - other->Velocity()).z * n.z;
  // Aims to remove half the excess in one step: 0.1 too far at a 0.02 s step gives 2.5.
  float pull = (len - limit) / float(Time::fixedDeltaTime()) * 0.5f;
  // Only separating speed is cancelled; pieces already closing keep their speed and still get the
  // pull.
  float dv = std::max(0.0f, sep) + pull;
  self->SetVelocity(self->Velocity() - n * (dv * wSelf));
  other->SetVelocity(other->Velocity() + n * (dv * wOther));
}

void RideCourse::VisitFields(FieldVisitor& v) {
  v.Field("points", points);
  v.Field("speeds", speeds);
  v.Field("length", length);
}

}  // namespace km::game
