#pragma once
// A dynamic (or kinematic) body. Its shape is the compound of the colliders on its entity and
// on descendants without a body of their own. The body moves its entity after every physics
// step; moving the entity (a teleport) moves the body before the next one.
//
// Rotation can be frozen about the body's own axes (the bike's roll), by one hold: after each
// step the orientation is rebuilt with those Euler angles held and the spin is kept to the
// rates of the free ones.
#include <memory>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/quat.h"

class btRigidBody;

namespace km {

class PhysicsWorld;
struct RigidBodyState;

class RigidBody : public Component {
 public:
  KM_COMPONENT(RigidBody)
  RigidBody();
  ~RigidBody() override;

  // Mass in kg; zero, negative or non-finite values are logged and ignored.
  float Mass() const { return mass_; }
  void SetMass(float kg);
  // Linear velocity (m/s) and angular velocity (rad/s), world space. Non-finite values are
  // logged and ignored.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  // The spin is clamped to this (rad/s) after every step.
  float MaxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radPerSecond);
  // Centre of mass in the entity's local frame (unscaled units: the ride passes the marker's
  // position already multiplied by the entity's scale).
  Vec3 CenterOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vec3 local);
  Vec3 WorldCenterOfMass() const;
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  // Linear and angular damping, per second.
  float Drag() const { return drag_; }
  void SetDrag(float d);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  // Freezes rotation about the body's own x (pitch), y (yaw) and z (roll) axes.
  bool FreezeRotationX() const { return freeze_[0]; }
  bool FreezeRotationY() const { return freeze_[1]; }
  bool FreezeRotationZ() const { return freeze_[2]; }
  void SetFreezeRotation(bool x, bool y, bool z);
  // Bullet puts resting bodies to sleep; the player's body should stay awake.
  bool CanSleep() const { return canSleep_; }
  void SetCanSleep(bool on);
  bool IsSleeping() const;
  void WakeUp();

  // Pose of the entity (not of the centre of mass) as the physics holds it. Inside physics
  // steps it is the entity's own; between frames the entity shows the drawn pose, blended
  // between the last two steps (see PhysicsWorld), a fraction of a step behind this one.
  Vec3 Position() const;
  Quat Rotation() const;
  // Conversions between world space and the body's local frame (rotation only for
  // directions; points also use the position).
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
  Vec3 TransformPoint(Vec3 local) const { return Position() + Rotation() * local; }
  Vec3 InverseTransformPoint(Vec3 world) const {
    return Rotation().Inverse() * (world - Position());
  }
  // Velocity of a world point fixed to the body.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Forces last one step; impulses change the velocity at once. Non-finite input is ignored.
  void AddForce(Vec3 force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint);
  void AddTorque(Vec3 torque);
  void AddImpulse(Vec3 impulse);
  void AddImpulseAtPosition(Vec3 impulse, Vec3 worldPoint);

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The Bullet body, or nullptr before the body is in a world.
  btRigidBody* Body() const;
  RigidBodyState& InternalState() const { return *state_; }

 private:
  friend class PhysicsWorld;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7;
  Vec3 centerOfMass_;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool canSleep_ = true;
  bool freeze_[3] = {false, false, false};
  Vec3 velocity_;         // kept while there is no Bullet body
  Vec3 angularVelocity_;
  std::unique_ptr<RigidBodyState> state_;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace km
