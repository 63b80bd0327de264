#pragma once
// What a collision callback receives. Seen from the receiving body: "this" is its own side.
#include <vector>

#include "engine/math/vec.h"

namespace km {

class Collider;
class RigidBody;
class Entity;

struct ContactPoint {
  Vec3 point;             // world space, on the other collider's surface
  Vec3 normal;            // world space, from the other collider toward this one
  float separation = 0;   // negative when the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  // Velocity of this body relative to the other at the impact, along the contact normal,
  // from the velocities both had at the start of the step (before the solver resolved the
  // contact). Its length is the closing speed.
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;
  Collider* collider = nullptr;     // the other side's collider (of the first contact)
  RigidBody* rigidbody = nullptr;   // the other side's body; nullptr for static colliders
  Entity* entity = nullptr;         // the entity of that collider (tags are checked on it)
  int ContactCount() const { return int(contacts.size()); }
};

}  // namespace km
