/*
 * Builds a Bullet capsule along one of three local axes from the radius, height and scale, with an
 * offset for its centre. A bad direction falls back to y, while a bad size leaves the shape unset.
 */
#include "engine/physics/capsule_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/registry.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
}

ColliderShape CapsuleCollider::BuildShape(Vec3 scale) const {
  ColliderShape out;
  int axis = direction;
  if (axis < 0 || axis > 2) {
    Log::Warning("capsule collider on '" + entity().Name() + "': direction " +
                 std::to_string(direction) + " is not 0, 1 or 2; using 1 (y)");
    axis = 1;
  }
  Vec3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  float along = a[axis];
  // The larger of the two cross scales keeps the section round. Radius 0.5 and height 2 along y at
  // scale (1, 2, 3) give r = 1.5 and h = 4, so the cylinder is 1 long.
  float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
  float r = radius * across;
  float h = height * along;
  if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) {
    Log::Error("capsule collider on '" + entity().Name() + "' has a bad size; it is left out");
    return out;
  }
  // A capsule shorter than its two caps is a sphere.
  float cylinder = std::max(0.0f, h - 2 * r);
  btCollisionShape* s = nullptr;
  // Bullet takes the length between the cap centres, not the full height.
  if (axis == 0) s = new btCapsuleShapeX(r, cylinder);
  else if (axis == 1) s = new btCapsuleShape(r, cylinder);
  else s = new btCapsuleShapeZ(r, cylinder);
  out.shape.reset(s);
  out.offset = Scale(center, scale);
  return out;
}

}  // namespace km
