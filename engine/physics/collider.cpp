/*
 * Ties a collider to its physics world: enabling it adds it there, and disabling or destroying it
 * takes it out, while without a world removal and change marks do nothing.
 */
#include "engine/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/registry.h"
#include "engine/physics/physics_world.h"

namespace km {

Collider::~Collider() {
  if (world_) world_->Remove(this);
}

void Collider::VisitFields(FieldVisitor& v) { v.Field("isTrigger", isTrigger); }

void Collider::OnEnable() { PhysicsWorld::Of(engine()).Add(this); }

void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

void Collider::MarkShapeChanged() {
  if (world_) world_->MarkShapeChanged(this);
}

}  // namespace km
