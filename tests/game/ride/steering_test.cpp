// Steering at speed: a tap of left or right at any speed a player reaches turns the bike by
// a few degrees and it holds its new line once the key is let go, with the throttle held
// (as every player rides) or not. The ride runs on a wide flat ground so only the bike's
// own handling shows. The table is printed for the notes of a tuning change.
#include <cstdio>

#include "engine/physics/box_collider.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

struct TapCase {
  float kmh;
  double tap;  // seconds the button is held
  bool throttle;
  int side;  // -1 left, +1 right
};

struct TapResult {
  float atRelease = 0, after1 = 0, after2 = 0;  // degrees turned since the tap began
  float yawRate = 0;                            // rad/s two seconds after the release
  float speedAtTap = 0;
};

class SteeringTable : public RideTest {
 protected:
  void Flatten() {
    for (const char* name : {"Props", "KillVolume", "Terrain", "Course"})
      if (Entity* e = engine.Find(name, true)) Destroy(e);
    Entity* ground = engine.CreateEntity("FlatGround");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->transform().SetLocalScale({8000, 1, 8000});
    ground->AddComponent<BoxCollider>();
    Frames(30);
  }
  float Heading() const { return bike->transform().EulerAngles().y; }

  TapResult Ride(const TapCase& c) {
    TapResult r;
    if (!Load("Level1")) return r;
    Flatten();
    Commands().motorInput = 1;
    for (int i = 0; i < 1500 && bike->Speed < c.kmh; ++i) Frame();
    r.speedAtTap = bike->Speed;
    if (!c.throttle) Commands().motorInput = 0;
    const float start = Heading();
    Commands().steerInput = float(c.side);
    Seconds(c.tap);
    Commands().steerInput = 0;
    r.atRelease = DeltaAngle(start, Heading());
    Seconds(1);
    r.after1 = DeltaAngle(start, Heading());
    Seconds(1);
    r.after2 = DeltaAngle(start, Heading());
    r.yawRate = bike->rigid->AngularVelocity().y;
    Commands().Clear();
    return r;
  }
};

TEST_F(SteeringTable, ATapTurnsTheBikeAFewDegreesAndItHoldsItsNewLineAtEverySpeed) {
  std::vector<TapCase> cases;
  for (float kmh : {40.0f, 60.0f, 80.0f, 100.0f, 120.0f, 140.0f})
    for (double tap : {0.1, 0.2, 0.5})
      for (bool throttle : {true, false})
        for (int side : {-1, 1}) cases.push_back({kmh, tap, throttle, side});
  std::printf("%6s %5s %-8s %5s | %8s %8s %8s %8s\n", "km/h", "tap s", "throttle", "side",
              "release", "+1 s", "+2 s", "yaw r/s");
  for (const TapCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kmh << " km/h, tap " << c.tap << " s, "
                                      << (c.throttle ? "throttle held" : "coasting") << ", "
                                      << (c.side < 0 ? "left" : "right"));
    TapResult r = Ride(c);
    std::printf("%6.0f %5.1f %-8s %5s | %8.1f %8.1f %8.1f %8.3f\n", c.kmh, c.tap,
                c.throttle ? "held" : "off", c.side < 0 ? "left" : "right", r.atRelease, r.after1,
                r.after2, r.yawRate);
    ASSERT_GE(r.speedAtTap, c.kmh) << "the bike reached the speed";
    // The turn goes the way of the button, by a few degrees, not round.
    EXPECT_GT(r.after2 * float(c.side), 0.5f);
    EXPECT_LT(std::fabs(r.after2), 30.0f);
    // Once the button is let go the heading settles within a few degrees and stays.
    EXPECT_LT(std::fabs(r.after1 - r.atRelease), 3.0f);
    EXPECT_LT(std::fabs(r.after2 - r.after1), 0.5f);
    EXPECT_LT(std::fabs(r.yawRate), 0.02f);
  }
}

}  // namespace
}  // namespace km::game::testing
