/*
 * Declares a box collider with a centre and a size, a unit cube by default.
 */
#pragma once
#include "engine/physics/collider.h"

namespace km {

class BoxCollider : public Collider {
 public:
  KM_COMPONENT(BoxCollider)
  Vec3 center;
  Vec3 size{1, 1, 1};
  void VisitFields(FieldVisitor& v) override;
  ColliderShape BuildShape(Vec3 scale) const override;
};

}  // namespace km
