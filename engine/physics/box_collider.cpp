/*
 * Turns a box's size and centre, under the entity's scale, into a Bullet box shape with an offset.
 * A size that is not finite or is zero on some axis is logged and gives a result with no shape
 * set.
 */
#include "engine/physics/box_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/registry.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("size", size);
}

ColliderShape BoxCollider::BuildShape(Vec3 scale) const {
  ColliderShape out;
  Vec3 half = Scale(size, scale) * 0.5f;
  // A mirrored scale still gives a solid box: size 1 at scale -2 has half extent -1, taken as 1.
  half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  if (!half.IsFinite() || half.x <= 0 || half.y <= 0 || half.z <= 0) {
    Log::Error("box collider on '" + entity().Name() + "' has a bad size " + ToString(size) +
               "; it is left out");
    return out;
  }
  auto* box = new btBoxShape(btVector3(half.x, half.y, half.z));
  // A margin larger than the box would round it off.
  float m = std::min({half.x, half.y, half.z, 0.04f});
  box->setMargin(m);
  out.shape.reset(box);
  out.offset = Scale(center, scale);
  return out;
}

}  // namespace km
