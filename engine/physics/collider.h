#pragma once
// Base of the colliders. A collider on an entity with a RigidBody, or on a descendant of one
// (without a nearer body), is part of that body's compound shape; any other collider is
// static and follows its entity when the entity is moved. Triggers report entries and never
// push anything.
#include <memory>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/physics/collision.h"
#include "engine/math/vec.h"

class btCollisionShape;

namespace km {

class RigidBody;
class PhysicsWorld;

// A built Bullet shape and whatever it needs kept alive (mesh buffers).
struct ColliderShape {
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<void> data;
  Vec3 offset;  // shape origin in the collider entity's frame, the entity's scale applied
};

class Collider : public Component {
 public:
  ~Collider() override;
  bool isTrigger = false;

  // The body this collider belongs to, nullptr when static.
  RigidBody* AttachedRigidbody() const { return attached_; }
  // Call after changing shape fields or isTrigger at run time: the collider is rebuilt
  // before the next step or ray cast.
  void MarkShapeChanged();

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Builds the shape for the given world scale. Empty `shape` (logged) for bad data.
  virtual ColliderShape BuildShape(Vec3 scale) const = 0;
  // Concave shapes can only be static.
  virtual bool StaticOnly() const { return false; }

 private:
  friend class PhysicsWorld;
  RigidBody* attached_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace km
