#pragma once
// Queries on the physics world of the current engine.
#include <optional>

#include "engine/math/vec.h"
#include "engine/physics/layers.h"

namespace km {

class Collider;
class RigidBody;
class Entity;

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // the collider's body, nullptr for static colliders
  Entity* entity() const;          // the collider's entity
};

enum class TriggerQuery { Ignore, Collide };

class Physics {
 public:
  // The nearest hit along the ray within `maxDistance` on the layers of `layerMask`; triggers
  // only with TriggerQuery::Collide. Nothing for a zero or non-finite direction.
  static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           int layerMask = Layers::kDefaultRaycast,
                                           TriggerQuery triggers = TriggerQuery::Ignore);
  static Vec3 Gravity();
  static void SetGravity(Vec3 g);
};

}  // namespace km
