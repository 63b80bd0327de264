// The course's rules without a physics world: which contacts and volumes end a ride, how the
// checkpoint passes count, how far the distance counter moves in a frame; and the downshift's
// one target.
#include <gtest/gtest.h>

#include "game/ride/course_referee.h"
#include "game/ride/drivetrain.h"

namespace km::game::ride {
namespace {

TEST(CourseReferee, AContactCrashesWhenHardOrAnObstacleAndOnlyAHardOneIsHeard) {
  struct Case {
    bool contacts;
    float speed;
    bool rootParent, obstacle;
    bool crash, sound;
  } cases[] = {
      {true, 3.0f, false, false, false, false},   // exactly 3 m/s is not hard
      {true, 3.01f, false, false, true, true},
      {false, 9.0f, false, false, false, false},  // no contact points: nothing to judge
      {true, 9.0f, true, false, false, false},    // the bike's own carrier
      {true, 0.5f, false, true, true, false},     // an obstacle at walking pace: silent crash
      {true, 9.0f, false, true, true, true},
      {true, 9.0f, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speed << " m/s, obstacle " << c.obstacle << ", root "
                                      << c.rootParent << ", contacts " << c.contacts);
    ContactVerdict v = JudgeContact({c.contacts, c.speed, c.rootParent, c.obstacle});
    EXPECT_EQ(v.crash, c.crash);
    EXPECT_EQ(v.impactSound, c.sound);
  }
}

TEST(CourseReferee, KillVolumesCrashAndTheLevelsNumberOfPassesFinishes) {
  EXPECT_EQ(JudgeTrigger(true, false, 1, 3), TriggerVerdict::Crash);
  EXPECT_EQ(JudgeTrigger(false, false, 1, 3), TriggerVerdict::None);
  EXPECT_EQ(JudgeTrigger(false, true, 1, 3), TriggerVerdict::Counted);
  EXPECT_EQ(JudgeTrigger(false, true, 3, 3), TriggerVerdict::Finished);
  EXPECT_EQ(JudgeTrigger(false, true, 4, 3), TriggerVerdict::Counted) << "past the number: no second finish";
  EXPECT_EQ(JudgeTrigger(false, true, 1, 1), TriggerVerdict::Finished);
}

TEST(CourseReferee, TheDistanceCountsHalfTheSpeedPerSixtiethOfASecondAtAnyFrameRate) {
  struct Case { float kmh; double frame; float step; } cases[] = {
      {100, 1.0 / 60, 50}, {100, 1.0 / 30, 100}, {100, 1.0 / 144, 50 * 60 / 144.0f},
      {100, 0, 0},        // game time stopped (pause dialog, no focus)
      {100, -0.01, 0},    // never backwards
      {0, 1.0 / 60, 0}};
  for (auto c : cases) EXPECT_NEAR(DistanceStep(c.kmh, c.frame), c.step, 1e-3f) << c.frame;
  // 100 km/h for one second: 3000, one unit of the read-out, at 30, 60 or 144 frames a second.
  for (int fps : {30, 60, 144}) {
    float metre = 0;
    for (int i = 0; i < fps; ++i) metre += DistanceStep(100, 1.0 / fps);
    EXPECT_NEAR(metre, 3000, 0.5f) << fps;
  }
  EXPECT_EQ(DistanceUnits(2999.9f), 0);
  EXPECT_EQ(DistanceUnits(3000), 1);
  EXPECT_EQ(DistanceUnits(8950), 2);
}

TEST(RideDrivetrain, ADownshiftHasOneTargetTheHighestTableSpeedBelowTheSpeed) {
  const std::vector<float> table = {-1, 20, 40, 60};
  struct Case { float kmh; std::optional<int> target; } cases[] = {
      {50, 2}, {40, 1}, {10, 0}, {75, 3}, {-5, std::nullopt}};
  for (auto c : cases) EXPECT_EQ(DownshiftTarget(table, c.kmh), c.target) << c.kmh;
  EXPECT_EQ(DownshiftTarget({}, 80), std::nullopt) << "an empty table never shifts down";
}

}  // namespace
}  // namespace km::game::ride
