#include <gtest/gtest.h>

#include "engine/math/curve.h"

#include <cmath>
#include <limits>
#include "engine/math/quat.h"

namespace km {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << ToString(a) << " vs " << ToString(b);
  EXPECT_NEAR(a.y, b.y, eps) << ToString(a) << " vs " << ToString(b);
  EXPECT_NEAR(a.z, b.z, eps) << ToString(a) << " vs " << ToString(b);
}

// The rotation conventions: positive about y turns z toward x, about x turns y toward z,
// about z turns x toward y; Euler applies z, then x, then y.
TEST(Quat, EulerConventionTable) {
  struct Case {
    Vec3 euler, in, out;
  } cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},
      {{0, -90, 0}, Vec3::Forward(), Vec3::Left()},
      {{90, 0, 0}, Vec3::Up(), Vec3::Forward()},
      {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},
      {{0, 0, 90}, Vec3::Up(), Vec3::Left()},
      {{0, 180, 0}, Vec3::Forward(), Vec3::Back()},
      // z first, then x, then y: right -> up (z 90) -> forward (x 90) -> right (y 90)
      {{90, 90, 90}, Vec3::Right(), Vec3::Right()},
      // x 90 takes forward to down, y 90 leaves down alone
      {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},
      // z 90 takes right to up, y 90 leaves it
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.euler));
    ExpectNear(Quat::Euler(c.euler) * c.in, c.out);
  }
}

TEST(Quat, EulerAnglesRoundTripInZeroTo360) {
  const Vec3 table[] = {{10, 20, 30},
                        {350, 45, 0},
                        {0, 270, 15},
                        {-30, -60, -90},
                        {80, 190, 359},
                        {120, 0, 0},
                        {200, 30, 60},
                        // at x = +-90 (and just short of it) y and z turn about one axis
                        {90, 30, 20},
                        {270, 10, 40},
                        {-90, 0, 0},
                        {89.9f, 15, 25}};
  for (Vec3 e : table) {
    Quat q = Quat::Euler(e);
    Vec3 back = q.EulerAngles();
    SCOPED_TRACE(ToString(e) + " -> " + ToString(back));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Same rotation (the angles may differ by an equivalent triple).
    EXPECT_LT(Angle(Quat::Euler(back), q), 0.05f);
  }
  Vec3 simple = Quat::Euler(-30, -60, -90).EulerAngles();
  ExpectNear(simple, {330, 300, 270}, 1e-2f);
}

TEST(Quat, LookRotationSlerpAngleAxis) {
  Quat look = Quat::LookRotation(Vec3::Right());
  ExpectNear(look * Vec3::Forward(), Vec3::Right());
  ExpectNear(look * Vec3::Up(), Vec3::Up());
  Quat half = Slerp(Quat::Identity(), Quat::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.EulerAngles().y, 45.0f, 1e-3f);
  EXPECT_EQ(Slerp(Quat::Identity(), Quat::Euler(0, 90, 0), 7.0f).EulerAngles().y,
            Quat::Euler(0, 90, 0).EulerAngles().y);  // t clamped
  ExpectNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
  EXPECT_NEAR(Angle(Quat::Identity(), Quat::Euler(0, 0, 30)), 30.0f, 1e-3f);
}

TEST(Mathf, LerpAndAngles) {
  EXPECT_FLOAT_EQ(Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Lerp(0, 10, -1), 0);
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Clamp01(2), 1);
  EXPECT_FLOAT_EQ(Repeat(370, 360), 10);
}

TEST(Curve, HermiteBetweenKeysAndFlatOutside) {
  Curve line = Curve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(line.Evaluate(1), 2);
  EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(line.Evaluate(5), 4);
  // Flat tangents make a smoothstep: 0.5 at the middle, below linear at a quarter.
  Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_FLOAT_EQ(Curve().Evaluate(3), 0);
}

// Any time, and keys whose times are not numbers, give a value of the curve: never a read
// outside its keys (the sanitizer tree sees one).
TEST(Curve, AnyInputStaysWithinTheKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Curve torque({{0, 10, 0, 0}, {1000, 50, 0, 0}, {6000, 20, 0, 0}});
  EXPECT_FLOAT_EQ(torque.Evaluate(nan), 10) << "NaN holds the first key";
  EXPECT_FLOAT_EQ(torque.Evaluate(inf), 20);
  EXPECT_FLOAT_EQ(torque.Evaluate(-inf), 10);
  Curve withNanKey({{0, 1, 0, 0}, {nan, 99, 0, 0}, {2, 3, 0, 0}});
  ASSERT_EQ(withNanKey.Keys().size(), 2u) << "a key at a NaN time has no place";
  EXPECT_FLOAT_EQ(withNanKey.Evaluate(1), 2);
  withNanKey.AddKey({nan, 5, 0, 0});
  EXPECT_EQ(withNanKey.Keys().size(), 2u);
  // Keys put out of order by hand still give one of their values.
  Curve shuffled({{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}});
  shuffled.MutableKeys()[1].time = 5;
  for (float t : {0.5f, 1.5f, 1.99f, nan}) {
    float v = shuffled.Evaluate(t);
    EXPECT_TRUE(std::isfinite(v)) << t;
  }
}

}  // namespace
}  // namespace km
