// The drivetrain's rules at their boundaries, without a physics world.
#include <gtest/gtest.h>

#include "game/ride/drivetrain.h"

namespace km::game::ride {
namespace {

// The lock falls in proportion to speed until the reference speed of 80, then stays at the low
// value: at 20 it is 40 - (40 - 5) x 20 / 80 = 31.25, and at 120 the fall has stopped at 5 instead
// of going negative.
TEST(RideDrivetrain, SteerLockFallsLinearlyWithSpeedAndHoldsAboveTheReferenceSpeed) {
  struct Case { float speed, lock; } cases[] = {
      {0, 40}, {40, 22.5f}, {80, 5}, {120, 5}, {20, 31.25f}};
  for (auto c : cases) EXPECT_FLOAT_EQ(SteerLock(40, 5, 80, c.speed), c.lock) << c.speed;
}

// Gears count from zero, so the divisor is gear + 1, and clamping to 1000..6000 comes last. Taking
// each wheel's absolute value before summing would turn the first row's 1000 into 3000.
TEST(RideDrivetrain, EngineRpmSumsTheWheelsBeforeTheAbsoluteValueAndDividesTheIdleBaseToo) {
  struct Case { float front, rear; int gear; float rpm; } cases[] = {
      {100, -100, 0, 1000},    // opposite wheels cancel: only the idle base
      {100, 100, 0, 3000},     // 1000 + 10 x 200
      {200, 200, 1, 2500},     // (1000 + 4000) / 2: the base is divided as well
      {-200, -200, 1, 2500},   // rolling backwards counts by magnitude
      {1000, 1000, 0, 6000},   // clamped to the top
      {10, 10, 3, 1000},       // (1000 + 200) / 4 = 300, clamped to the idle
  };
  for (auto c : cases)
    EXPECT_FLOAT_EQ(EngineRpm(1000, 6000, 10, c.front, c.rear, c.gear), c.rpm)
        << c.front << " " << c.rear << " gear " << c.gear;
}

TEST(RideDrivetrain, DriveTorqueFollowsSpeedLimitGearChangeAndReversing) {
  DriveInput base;  // the defaults: maxSpeed 180, torque 1500, full factor
  struct Case {
    const char* what;
    float speed, motor;
    bool reversing, changing;
    // Empty means the caller gets no new torque to apply, which differs from 0, an explicit cut of
    // the drive.
    std::optional<float> torque;
  } cases[] = {
      {"full throttle", 50, 1, false, false, 1500.0f},
      {"exactly at the speed cap still drives", 180, 1, false, false, 1500.0f},
      {"above the speed cap", 180.01f, 1, false, false, 0.0f},
      {"brake held gives no drive", 50, -1, false, false, 0.0f},
      {"a gear change keeps the last torque", 50, 1, false, true, std::nullopt},
      {"reversing slowly", 9.99f, -1, true, false, -300.0f},
      {"reversing at exactly 10 km/h", 10, -1, true, false, 0.0f},
      {"reversing overrides a gear change", 5, -1, true, true, -300.0f},
      {"reversing above the cap", 200, -1, true, false, 0.0f},
  };
  for (auto& c : cases) {
    // Each row starts from a fresh copy of the defaults, so no setting carries over from the row
    // before.
    DriveInput in = base;
    in.speedKmh = c.speed;
    in.motorInput = c.motor;
    in.reversing = c.reversing;
    in.changingGear = c.changing;
    EXPECT_EQ(RearMotorTorque(in), c.torque) << c.what;
  }
  // Half throttle and a factor of 0.3 multiply to 225. The dereference below needs a value, so
  // these inputs must not describe a gear change.
  DriveInput curve = base;
  curve.motorInput = 0.5f;
  curve.curveFactor = 0.3f;
  EXPECT_FLOAT_EQ(*RearMotorTorque(curve), 1500 * 0.5f * 0.3f) << "the gear's curve scales it";
}

// Input within 0.05 of zero gives a light 100 on both wheels. Beyond it, braking scales with the
// input: -0.06 gives the rear 2500 x 0.06 = 150 and the front a fifth of that, 30.
TEST(RideDrivetrain, BrakeTableIdlesAtSmallInputAndSplitsOneToFiveUnderBraking) {
  struct Case {
    float motor;
    bool reversing;
    bool braking;
    float front, rear;
  } cases[] = {
      {0, false, false, 100, 100},
      {0.05f, false, false, 100, 100},     // exactly 0.05 counts as no command
      {-0.05f, false, false, 100, 100},
      {-0.06f, false, true, 0.06f / 5 * 2500, 2500 * 0.06f},
      {-1, false, true, 500, 2500},
      {-1, true, false, 0, 0},             // reversing: the brake button drives backwards
      {1, false, false, 0, 0},
  };
  for (auto c : cases) {
    BrakeOutput b = BrakeTorques(c.motor, c.reversing, 2500);
    EXPECT_EQ(b.brakingNow, c.braking) << c.motor;
    EXPECT_FLOAT_EQ(b.front, c.front) << c.motor;
    EXPECT_FLOAT_EQ(b.rear, c.rear) << c.motor;
  }
}

// The shift point lies 500 below the maximum of 6000 passed in, and must be exceeded. With 6 gears
// the top index is 5. A standing rear wheel still passes; only a negative speed refuses.
TEST(RideDrivetrain, UpshiftNeedsMoreThanTheShiftPointAForwardWheelAndAGearLeft) {
  struct Case { const char* what; int gear; bool changing; float rpm, rear; bool up; } cases[] = {
      {"just above the shift point", 0, false, 5500.5f, 100, true},
      {"exactly at the shift point", 0, false, 5500, 100, false},
      {"rear wheel turning backwards", 0, false, 6000, -1, false},
      {"rear wheel standing", 0, false, 6000, 0, true},
      {"top gear", 5, false, 6000, 100, false},
      {"a change in progress", 2, true, 6000, 100, false},
  };
  for (auto c : cases)
    EXPECT_EQ(ShouldUpshift(c.gear, 6, c.changing, c.rpm, 6000, c.rear), c.up) << c.what;
}

TEST(RideDrivetrain, DownshiftIsTestedOnlyFromGearOneBelowTheIdleMargin) {
  EXPECT_FALSE(ShouldTestDownshift(0, false, 1000, 1000)) << "gear 0 never shifts down";
  // The rpm here is low enough to pass, so the gear alone refuses.
  EXPECT_TRUE(ShouldTestDownshift(1, false, 1499, 1000));
  // The margin is 500 above the idle of 1000, and the bound itself is excluded: 1499 passes, 1500
  // does not.
  EXPECT_FALSE(ShouldTestDownshift(1, false, 1500, 1000));
  EXPECT_FALSE(ShouldTestDownshift(3, true, 1000, 1000));
}

}  // namespace
}  // namespace km::game::ride
