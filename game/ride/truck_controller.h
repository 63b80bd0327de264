#pragma once
// A simple wheeled vehicle described as a list of axles: every frame the named axes give
// the throttle ("Vertical"), the steering ("Horizontal") and the handbrake ("Jump"), applied
// alike to every axle marked for them; the visible wheels follow their colliders. Apart from
// the motorcycle.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/physics/wheel_collider.h"

namespace km::game {

struct Dot_Truck {
  Ref<WheelCollider> leftWheel, rightWheel;
  Ref<Entity> leftWheelMesh, rightWheelMesh;
  bool motor = false;
  bool steering = false;
  bool reverseTurn = false;  // steers the other way (rear-axle steering)
};

class Dot_Truck_Controller : public Component {
 public:
  KM_COMPONENT(Dot_Truck_Controller)
  float maxMotorTorque = 0;    // N·m at full throttle; also the handbrake's torque
  float maxSteeringAngle = 0;  // degrees at full steering
  std::vector<Dot_Truck> truck_Infos;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  // One frame's rule for given axis values (OnUpdate passes the engine's axes).
  void Apply(float vertical, float horizontal, float jump);

 private:
  // The axle list as the entity files write it: one list per field of `Dot_Truck`.
  struct AxleLists {
    std::vector<Ref<WheelCollider>> leftWheel, rightWheel;
    std::vector<Ref<Entity>> leftWheelMesh, rightWheelMesh;
    std::vector<bool> motor, steering, reverseTurn;
  };
  void PackAxles();
  void UnpackAxles(bool report);
  AxleLists file_;
};

}  // namespace km::game
