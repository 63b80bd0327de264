/*
 * Describes a spherical collider by a centre and radius, both unscaled until BuildShape applies
 * the scale.
 */
#pragma once
#include "engine/physics/collider.h"

namespace km {

class SphereCollider : public Collider {
 public:
  KM_COMPONENT(SphereCollider)
  Vec3 center;
  float radius = 0.5f;
  void VisitFields(FieldVisitor& v) override;
  ColliderShape BuildShape(Vec3 scale) const override;
};

}  // namespace km
