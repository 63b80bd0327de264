#pragma once
// The pose of an entity relative to its parent, and its world pose through the parents.
#include <cstdint>

#include "engine/math/quat.h"

namespace km {

class Entity;
enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(Entity& owner) : entity_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Entity& entity() const { return *entity_; }
  // The parent entity's transform (kept here by the entity, so a world pose walks the
  // transforms alone).
  Transform* Parent() const { return parent_; }

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }
  // Puts back a local pose read earlier from LocalPosition() and LocalRotation(), bit for
  // bit (no normalisation): the physics swaps a body's drawn and simulated poses with it.
  void RestoreLocalPose(Vec3 position, Quat rotation) {
    localPosition_ = position;
    localRotation_ = rotation;
    ++changes_;
  }

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  // The product of the scales up the parent chain (exact without skew).
  Vec3 LossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }

  // Local point (scale, rotation, position through every parent) to world, and back.
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return Rotation().Inverse() * d; }
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;

  void Translate(Vec3 d, Space space = Space::Self);
  void Rotate(Vec3 eulerDeg, Space space = Space::Self);
  void Rotate(Vec3 axis, float deg, Space space = Space::Self);
  void LookAt(Vec3 target, Vec3 up = Vec3::Up());

  // Grows by one on every change of this transform's local pose (not its parents').
  uint32_t ChangeCount() const { return changes_; }

 private:
  friend class Entity;
  friend class Engine;
  Entity* entity_;
  Transform* parent_ = nullptr;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint32_t changes_ = 0;
};

}  // namespace km
