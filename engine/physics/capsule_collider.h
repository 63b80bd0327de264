#pragma once
#include "engine/physics/collider.h"

namespace km {

// A capsule along one local axis (`direction` 0 x, 1 y, 2 z); `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  KM_COMPONENT(CapsuleCollider)
  Vec3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  void VisitFields(FieldVisitor& v) override;
  ColliderShape BuildShape(Vec3 scale) const override;
};

}  // namespace km
