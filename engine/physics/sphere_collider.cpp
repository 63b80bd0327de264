/*
 * Builds a Bullet sphere from the collider's fields and the given scale, or no shape if the radius
 * is unusable.
 */
#include "engine/physics/sphere_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/registry.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("radius", radius);
}

ColliderShape SphereCollider::BuildShape(Vec3 scale) const {
  ColliderShape out;
  // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, -2, 1) gives 1.
  float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  float r = radius * s;
  if (!std::isfinite(r) || r <= 0) {
    Log::Error("sphere collider on '" + entity().Name() + "' has a bad radius; it is left out");
    return out;
  }
  out.shape.reset(new btSphereShape(r));
  out.offset = Scale(center, scale);
  return out;
}

}  // namespace km
