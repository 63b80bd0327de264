// The axle-list vehicle's rule per frame: drive, steer (and reversed steer), handbrake; its
// axle list read from an entity file; and the truck test scene driven with the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/prefs.h"
#include "game/ride/truck_controller.h"

namespace km::game {
namespace {

// Calls Apply directly with no frame in between, so the wheel values read are exactly what the
// rule wrote and no physics or input takes part.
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
  // The 7 is a marker. The driven axles overwrite it on the first Apply, while the front axle must
  // still hold it after all four cases.
  for (auto& a : c->truck_Infos) a.leftWheel.Get()->motorTorque = 7;  // kept where not driven

  struct Case { float v, h, jump; float frontSteer, rearSteer, drive, brake; };
  // Second row: drive is 0.5 * 400 = 200, front steer 1 * 30 = 30, and the rear gets the opposite
  // sign, -30. Third row: steer is -0.5 * 30 = -15 in front and 15 at the rear, and the handbrake
  // turns the full throttle into drive 0 and brake 400.
  const Case cases[] = {
      {1, 0, 0, 0, 0, 400, 0},
      {0.5f, 1, 0, 30, -30, 200, 0},
      {1, -0.5f, 0.002f, -15, 15, 0, 400},   // any handbrake above 0.001
      {1, 0, 0.0005f, 0, 0, 400, 0},          // below it: no handbrake
  };
  // The cases share one controller, so order counts: the last row, coming after the handbrake row,
  // also shows that the brake goes back to 0 and the drive returns to 400.
  for (const Case& k : cases) {
    c->Apply(k.v, k.h, k.jump);
    const auto& f = c->truck_Infos[0];
    const auto& m = c->truck_Infos[1];
    const auto& r = c->truck_Infos[2];
    // Steering and drive are each read from a right wheel on one axle and a left wheel on another,
    // so a rule that reached only one side of an axle would fail.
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

// Fixture that loads the real truck scene with its input attached. A missing truck leaves `truck`
// null, which each test asserts on before using it.
class TruckScene : public ::testing::Test {
 protected:
  TruckScene() {
    Prefs::UseMemory();
    // Asset roots, build list and scene builder have to be in place before LoadScene, which
    // depends on them.
    Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    engine.Service<InputService>().Attach(engine);
    engine.LoadScene("TruckScene");
    // Carries out the load at once; otherwise it would wait for the end of a frame.
    engine.ApplyPendingSceneLoad();
    Seconds(1);  // settled on its springs
    truck = engine.FindObjectOfType<Dot_Truck_Controller>();
  }
  // Rounds to whole frames, so 1.5 s is 90 frames; plain truncation could drop one when the
  // product falls just under a whole number.
  void Seconds(double s) {
    for (int i = 0; i < int(std::lround(s * 60)); ++i) engine.Frame(1.0 / 60);
  }
  // A queued press holds until its release is queued, which lets the drive test keep W down while
  // it steers with D.
  void Key(km::Key k, bool down) { engine.Service<InputService>().QueueKey(k, down); }
  Engine engine;
  // Constructed before the fixture's constructor body runs, so it also captures what the scene
  // load logs. The check for truck_Infos errors needs that.
  LogCapture log;
  Dot_Truck_Controller* truck = nullptr;
};

TEST_F(TruckScene, TheAxleListComesFromTheSceneFile) {
  ASSERT_NE(truck, nullptr);
  // Stops the test here on a wrong size, because the next lines index both axles.
  ASSERT_EQ(truck->truck_Infos.size(), 2u);
  const Dot_Truck& front = truck->truck_Infos[0];
  const Dot_Truck& rear = truck->truck_Infos[1];
  EXPECT_TRUE(front.steering && !front.motor && !front.reverseTurn);
  EXPECT_TRUE(rear.motor && !rear.steering);
  for (const Dot_Truck* a : {&front, &rear}) {
    EXPECT_NE(a->leftWheel.Get(), nullptr);
    EXPECT_NE(a->rightWheel.Get(), nullptr);
    // Catches left and right references that both resolve to the same wheel.
    EXPECT_NE(a->leftWheel.Get(), a->rightWheel.Get());
    EXPECT_NE(a->leftWheelMesh.Get(), nullptr);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "truck_Infos"));
}

TEST_F(TruckScene, TheKeysDriveSteerAndHoldTheTruck) {
  ASSERT_NE(truck, nullptr);
  Transform& t = truck->transform();
  const Vec3 start = t.Position();
  Key(km::Key::W, true);
  Seconds(3);
  const Vec3 ahead = t.Position();
  // Projecting on the forward axis counts only travel in that direction, so sideways drift or
  // bouncing on the springs cannot pass as driving.
  EXPECT_GT(Dot(ahead - start, Vec3::Forward()), 5) << "driven forward";
  // The visible wheels stand where their colliders are.
  Vec3 p;
  Quat q;
  truck->truck_Infos[0].leftWheel->GetWorldPose(p, q);
  EXPECT_NEAR((truck->truck_Infos[0].leftWheelMesh->transform().Position() - p).Length(), 0, 1e-3f);
  const float heading = t.EulerAngles().y;
  Key(km::Key::D, true);
  Seconds(1.5);
  Key(km::Key::D, false);
  // The remainder wraps the difference into -180 to 180 degrees. A turn from 350 to 20 gives -330,
  // which becomes 30 instead of failing the check.
  const float turned = std::remainder(t.EulerAngles().y - heading, 360.f);
  EXPECT_GT(turned, 10) << "D steers right";
  Key(km::Key::W, false);
  Key(km::Key::Space, true);
  // Gives the truck time to come to rest, so the next second measures holding and not braking
  // distance.
  Seconds(3);
  const Vec3 held = t.Position();
  Seconds(1);
  EXPECT_LT((t.Position() - held).Length(), 0.05f) << "the handbrake holds it";
  // W is already up, so the released key and the handbrake both call for zero here. The cut under
  // full throttle is covered by the table in the first test.
  EXPECT_EQ(truck->truck_Infos[1].leftWheel->motorTorque, 0);
}

}  // namespace
}  // namespace km::game
