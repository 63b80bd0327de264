#pragma once
// A wheel under a RigidBody (on the body's entity or a descendant): a suspension ray and a
// tyre. It is not a rigid body of its own; it pushes the body with impulses every physics
// step. The game writes motorTorque, brakeTorque and steerAngle and reads rpm(), isGrounded()
// and the ground hit.
#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/physics/wheel_model.h"

namespace km {

class RigidBody;
class Collider;

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;   // longitudinal tyre direction on the ground
  Vec3 sidewaysDir;  // lateral tyre direction on the ground
  float force = 0;   // suspension force (N), the tyre load
  // Driving negative, braking positive.
  float forwardSlip = 0;
  // The slip angle (radians), positive when the contact slides toward the wheel's right.
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  KM_COMPONENT(WheelCollider)
  ~WheelCollider() override;

  // Wheel centre in the entity's frame at the top of the suspension travel (fully
  // compressed); the wheel hangs `suspensionDistance` below it when fully extended.
  Vec3 center;
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  float spring = 35000;      // N/m
  float damper = 4500;       // N·s/m
  float targetPosition = 0.5f;  // rest compression as a fraction of the distance
  float mass = 20;           // kg, the wheel's spin inertia is ½ m r²
  float rollingResistance = 0.01f;  // rolling-resistance coefficient
  float wheelDampingRate = 0.2f;    // bearing damping of the spin, per second
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // Inputs, read every physics step. Non-finite values are logged and taken as 0.
  float motorTorque = 0;   // N·m
  float brakeTorque = 0;   // N·m, negative taken as 0
  float steerAngle = 0;    // degrees about the body's up axis

  // Outputs of the last physics step.
  float rpm() const;  // + rolling forward
  bool isGrounded() const { return state_.grounded; }
  // False (hit left untouched) when the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // The wheel centre and rotation (with steer and spin) in world space.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  RigidBody* AttachedRigidbody() const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Used by the physics world.
  WheelParams& Params() { return params_; }
  WheelState& State() { return state_; }
  // Copies the fields into the model's parameters (sanitised, logged once per bad value).
  void SyncParams();

 private:
  WheelParams params_;
  WheelState state_;
  bool warnedInput_ = false;
};

}  // namespace km
