// The axle-list vehicle's rule per frame: drive, steer (and reversed steer), handbrake.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "game/ride/truck_controller.h"

namespace km::game {
namespace {

TEST(TruckController, AxlesTakeTheirMarkedCommandsAndTheHandbrakeCutsTheDrive) {
  Engine engine;
  Entity* truck = engine.CreateEntity("Truck");
  auto* c = truck->AddComponent<Dot_Truck_Controller>();
  c->maxMotorTorque = 400;
  c->maxSteeringAngle = 30;
  auto wheel = [&](const char* n) {
    return Ref<WheelCollider>(engine.CreateEntity(n, truck)->AddComponent<WheelCollider>());
  };
  // Front: steers. Middle: driven. Rear: driven, steers the other way.
  c->truck_Infos = {{wheel("FL"), wheel("FR"), {}, {}, false, true, false},
                    {wheel("ML"), wheel("MR"), {}, {}, true, false, false},
                    {wheel("RL"), wheel("RR"), {}, {}, true, true, true}};
  for (auto& a : c->truck_Infos) a.leftWheel.Get()->motorTorque = 7;  // kept where not driven

  struct Case { float v, h, jump; float frontSteer, rearSteer, drive, brake; };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 400, 0},
      {0.5f, 1, 0, 30, -30, 200, 0},
      {1, -0.5f, 0.002f, -15, 15, 0, 400},   // any handbrake above 0.001
      {1, 0, 0.0005f, 0, 0, 400, 0},          // below it: no handbrake
  };
  for (const Case& k : cases) {
    c->Apply(k.v, k.h, k.jump);
    const auto& f = c->truck_Infos[0];
    const auto& m = c->truck_Infos[1];
    const auto& r = c->truck_Infos[2];
    EXPECT_FLOAT_EQ(f.rightWheel.Get()->steerAngle, k.frontSteer);
    EXPECT_FLOAT_EQ(r.leftWheel.Get()->steerAngle, k.rearSteer);
    EXPECT_EQ(m.leftWheel.Get()->steerAngle, 0) << "an axle without steering keeps its angle";
    EXPECT_FLOAT_EQ(m.rightWheel.Get()->motorTorque, k.drive);
    EXPECT_FLOAT_EQ(r.leftWheel.Get()->motorTorque, k.drive);
    EXPECT_EQ(f.leftWheel.Get()->motorTorque, 7) << "an axle without motor keeps its torque";
    for (const auto& a : c->truck_Infos)
      EXPECT_FLOAT_EQ(a.rightWheel.Get()->brakeTorque, k.brake) << "every axle brakes";
  }
}

}  // namespace
}  // namespace km::game
