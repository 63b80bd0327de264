// The cameras in a real ride: switching views with C while riding leaves the ride exactly as
// it would have been (the cameras only look), and the chase camera stays behind the bike.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/ride/camera_rigs.h"
#include "game/ride/chase_camera.h"
#include "game/ride/control_hub.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

struct CameraRide {
  RideResult result;
  int wideFrames = 0, chaseOnlyFrames = 0;
};

// Level1 with the autopilot; with `switching`, C is tapped every 1.5 s of riding.
CameraRide RideLevel1(bool switching) {
  RideWorld w;
  w.Load("Level1");
  CameraRide out;
  Camera* wide = w.engine.Find("WideCam")->GetComponent<Camera>();
  InputService& in = w.engine.Service<InputService>();
  in.Attach(w.engine);
  out.result = RideThrough(w, "Level1", 40, [&](int frame) {
    if (switching && frame % 90 == 45) in.QueueKey(Key::C, true);
    if (switching && frame % 90 == 47) in.QueueKey(Key::C, false);
    (wide->Enabled() ? out.wideFrames : out.chaseOnlyFrames)++;
  });
  return out;
}

TEST(CameraRide, SwitchingViewsWhileRidingKeepsTheRidesOutcome) {
  const CameraRide plain = RideLevel1(false);
  const CameraRide switched = RideLevel1(true);
  ASSERT_TRUE(plain.result.won) << plain.result.Describe();
  EXPECT_EQ(plain.wideFrames, 0);
  EXPECT_GT(switched.wideFrames, 60) << "the wide view was shown";
  EXPECT_GT(switched.chaseOnlyFrames, 60) << "and the chase camera again";
  EXPECT_TRUE(switched.result.won) << switched.result.Describe();
  EXPECT_EQ(switched.result.endHash, plain.result.endHash);
  EXPECT_EQ(switched.result.seconds, plain.result.seconds);
}

TEST_F(RideTest, TheChaseCameraRidesBehindTheBikeAtItsDistance) {
  ASSERT_NE(Load("Level1"), nullptr);
  auto* rig = engine.FindObjectOfType<camSwitcher>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->outsideControls, engine.Find("gameScenario")->GetComponent<controlHub>());
  for (Entity* e : engine.FindAllWithTag("Engel")) Destroy(e);
  Commands().motorInput = 1;
  Seconds(4);
  Transform& cam = rig->transform();
  ASSERT_EQ(rig->cameraTarget->Parent(), &bike->entity()) << "a point over the bike";
  const Vec3 toTarget = rig->cameraTarget->transform().Position() - cam.Position();
  EXPECT_NEAR(std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z), rig->dist, 1e-3f);
  const Vec3 toBike = bike->transform().Position() - cam.Position();
  EXPECT_GT(Dot(toBike, bike->transform().Forward()), 0) << "behind the bike, looking ahead";
  EXPECT_NEAR(cam.EulerAngles().x, rig->height * 10, 0.05f);
}

}  // namespace
}  // namespace km::game::testing
