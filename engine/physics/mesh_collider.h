#pragma once
// A static triangle mesh: `vertices` in the entity's frame, `indices` three per triangle.
// Triangles with an index out of range or no area are dropped (counted in one log line).
#include <vector>

#include "engine/physics/collider.h"

namespace km {

class MeshCollider : public Collider {
 public:
  KM_COMPONENT(MeshCollider)
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  void VisitFields(FieldVisitor& v) override;
  ColliderShape BuildShape(Vec3 scale) const override;
  bool StaticOnly() const override { return true; }
};

}  // namespace km
