#include "game/ride/truck_controller.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/input/input.h"

namespace km::game {

KM_REGISTER_COMPONENT(Dot_Truck_Controller);

// The axle list is built by the scene's code (the entity files have no record lists).
void Dot_Truck_Controller::VisitFields(FieldVisitor& v) {
  v.Field("maxMotorTorque", maxMotorTorque);
  v.Field("maxSteeringAngle", maxSteeringAngle);
}

void Dot_Truck_Controller::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  if (!in) return;
  Apply(in->GetAxis("Vertical"), in->GetAxis("Horizontal"), in->GetAxis("Jump"));
}

void Dot_Truck_Controller::Apply(float vertical, float horizontal, float jump) {
  float motor = maxMotorTorque * vertical;
  const float steering = maxSteeringAngle * horizontal;
  float brake = 0;
  if (std::fabs(jump) > 0.001f) brake = maxMotorTorque, motor = 0;
  for (Dot_Truck& axle : truck_Infos) {
    for (WheelCollider* w : {axle.leftWheel.Get(), axle.rightWheel.Get()}) {
      if (!w) continue;
      if (axle.steering) w->steerAngle = steering * (axle.reverseTurn ? -1.f : 1.f);
      if (axle.motor) w->motorTorque = motor;
      w->brakeTorque = brake;
    }
    auto follow = [](WheelCollider* w, Entity* mesh) {
      if (!w || !mesh) return;
      Vec3 p;
      Quat q;
      w->GetWorldPose(p, q);
      mesh->transform().SetPosition(p);
      mesh->transform().SetRotation(q);
    };
    follow(axle.leftWheel.Get(), axle.leftWheelMesh.Get());
    follow(axle.rightWheel.Get(), axle.rightWheelMesh.Get());
  }
}

}  // namespace km::game
