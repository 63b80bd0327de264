// The ride as drawn: the bike and the chase camera move on every frame, evenly, at 30, 60
// and 144 frames a second (the physics steps at 50 a second whatever the frame rate).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ride/chase_camera.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game {
namespace {

using testing::RideWorld;

class DrawnMotion : public ::testing::Test, public RideWorld {};

// Horizontal movement along the heading the thing had on the frame before.
float ForwardMove(Vec3 from, Vec3 to, Vec3 forward) {
  Vec3 f{forward.x, 0, forward.z};
  return Dot(to - from, f.Normalized());
}

TEST_F(DrawnMotion, BikeAndCameraMoveEvenlyOnEveryFrame) {
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(std::to_string(int(fps)) + " fps");
    // From a standstill at the start, throttle held, for 4 s.
    ASSERT_NE(Load("Level1"), nullptr);
    for (Entity* e : engine.FindAllWithTag("Engel")) Destroy(e);  // the crate on the straight
    auto* camera = engine.FindObjectOfType<camSwitcher>();
    ASSERT_NE(camera, nullptr);
    Commands().motorInput = 1;  // the throttle held
    Commands().steerInput = 0;
    Transform& bt = bike->transform();
    Transform& ct = camera->transform();
    std::vector<float> bikeMoves, camMoves;
    Vec3 lastBike = bt.Position(), lastCam = ct.Position();
    for (int i = 0; i < int(4 * fps); ++i) {
      Vec3 heading = bt.Forward();
      engine.Frame(1 / fps);
      const float bikeMove = ForwardMove(lastBike, bt.Position(), heading);
      const float camMove = ForwardMove(lastCam, ct.Position(), heading);
      lastBike = bt.Position(), lastCam = ct.Position();
      if (bike->Speed < 15) continue;  // pulling away
      ASSERT_GT(bikeMove, 0) << "frame " << i << ": the bike stood still while riding";
      ASSERT_GT(camMove, 0) << "frame " << i << ": the camera stood still while riding";
      bikeMoves.push_back(bikeMove);
      camMoves.push_back(camMove);
    }
    ASSERT_GT(bikeMoves.size(), size_t(2 * fps)) << "the bike should be riding above 15 km/h";
    // Even: each frame's movement is the mean of its neighbours' (what the acceleration
    // allows) within a few percent; a frame that stands still or jumps is 50 % or more off.
    auto worst = [](const std::vector<float>& m) {
      float w = 0;
      for (size_t i = 1; i + 1 < m.size(); ++i)
        w = std::max(w, std::fabs(m[i] / (0.5f * (m[i - 1] + m[i + 1])) - 1));
      return w;
    };
    const float worstBike = worst(bikeMoves), worstCam = worst(camMoves);
    EXPECT_LT(worstBike, 0.03f);
    EXPECT_LT(worstCam, 0.03f);
    std::printf("%g fps: worst unevenness bike %.4f camera %.4f\n", fps, worstBike, worstCam);
  }
}

}  // namespace
}  // namespace km::game
