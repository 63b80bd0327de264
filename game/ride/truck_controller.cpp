#include "game/ride/truck_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace km::game {

KM_REGISTER_COMPONENT(Dot_Truck_Controller);

// The entity files have no lists of records: the axle list is written as one list per
// field, "truck_Infos.leftWheel", "truck_Infos.motor" and so on, item i of each being axle i.
// The lists live in the component (references in them are filled in after the whole file is
// read) and become the axles at once and again at start. Lists of unequal length are an
// authoring fault: the axles are the longest list, the missing items empty, and it is logged.
void Dot_Truck_Controller::VisitFields(FieldVisitor& v) {
  v.Field("maxMotorTorque", maxMotorTorque);
  v.Field("maxSteeringAngle", maxSteeringAngle);
  PackAxles();
  v.Field("truck_Infos.leftWheel", file_.leftWheel);
  v.Field("truck_Infos.rightWheel", file_.rightWheel);
  v.Field("truck_Infos.leftWheelMesh", file_.leftWheelMesh);
  v.Field("truck_Infos.rightWheelMesh", file_.rightWheelMesh);
  v.Field("truck_Infos.motor", file_.motor);
  v.Field("truck_Infos.steering", file_.steering);
  v.Field("truck_Infos.reverseTurn", file_.reverseTurn);
  UnpackAxles(false);
}

void Dot_Truck_Controller::OnStart() { UnpackAxles(true); }

void Dot_Truck_Controller::PackAxles() {
  file_ = {};
  for (const Dot_Truck& a : truck_Infos) {
    file_.leftWheel.push_back(a.leftWheel), file_.rightWheel.push_back(a.rightWheel);
    file_.leftWheelMesh.push_back(a.leftWheelMesh), file_.rightWheelMesh.push_back(a.rightWheelMesh);
    file_.motor.push_back(a.motor), file_.steering.push_back(a.steering);
    file_.reverseTurn.push_back(a.reverseTurn);
  }
}

void Dot_Truck_Controller::UnpackAxles(bool report) {
  const AxleLists& f = file_;
  const size_t sizes[] = {f.leftWheel.size(), f.rightWheel.size(), f.leftWheelMesh.size(),
                          f.rightWheelMesh.size(), f.motor.size(), f.steering.size(),
                          f.reverseTurn.size()};
  const size_t n = *std::max_element(std::begin(sizes), std::end(sizes));
  if (n == 0 && !truck_Infos.empty()) return;  // axles set in code, no lists read
  if (report && *std::min_element(std::begin(sizes), std::end(sizes)) != n)
    Log::Error(fmt::format("Dot_Truck_Controller on '{}': the truck_Infos lists differ in length; "
                           "{} axles, the missing items empty",
                           entity().Path(), n));
  truck_Infos.assign(n, Dot_Truck{});
  for (size_t i = 0; i < n; ++i) {
    Dot_Truck& a = truck_Infos[i];
    if (i < f.leftWheel.size()) a.leftWheel = f.leftWheel[i];
    if (i < f.rightWheel.size()) a.rightWheel = f.rightWheel[i];
    if (i < f.leftWheelMesh.size()) a.leftWheelMesh = f.leftWheelMesh[i];
    if (i < f.rightWheelMesh.size()) a.rightWheelMesh = f.rightWheelMesh[i];
    a.motor = i < f.motor.size() && f.motor[i];
    a.steering = i < f.steering.size() && f.steering[i];
    a.reverseTurn = i < f.reverseTurn.size() && f.reverseTurn[i];
  }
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
