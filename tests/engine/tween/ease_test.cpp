/*
 * Checks each easing curve in a table against sampled values, then its two ends, its answer to
 * progress outside the range, and the lookup of the curve by its name. A single loop does all of
 * this, so a row added to the table gets the full set of checks, and a curve with no row gets
 * none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace km {
namespace {

// One curve with its name as ParseEase takes it. The Back curves dip below 0 or rise above 1
// between their ends, so only the progress is clamped, not the result.
struct EaseCase {
  const char* name;
  Ease ease;
  float at[5];  // values at t = 0.1, 0.25, 0.5, 0.75, 0.9
};

// Reference values from the textbook definitions, worked out independently.
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, {0.100000f, 0.250000f, 0.500000f, 0.750000f, 0.900000f}},
    {"InQuad", Ease::InQuad, {0.010000f, 0.062500f, 0.250000f, 0.562500f, 0.810000f}},
    {"OutQuad", Ease::OutQuad, {0.190000f, 0.437500f, 0.750000f, 0.937500f, 0.990000f}},
    {"InOutQuad", Ease::InOutQuad, {0.020000f, 0.125000f, 0.500000f, 0.875000f, 0.980000f}},
    {"InCubic", Ease::InCubic, {0.001000f, 0.015625f, 0.125000f, 0.421875f, 0.729000f}},
    {"OutCubic", Ease::OutCubic, {0.271000f, 0.578125f, 0.875000f, 0.984375f, 0.999000f}},
    {"InOutCubic", Ease::InOutCubic, {0.004000f, 0.062500f, 0.500000f, 0.937500f, 0.996000f}},
    {"InQuint", Ease::InQuint, {0.000010f, 0.000977f, 0.031250f, 0.237305f, 0.590490f}},
    {"OutQuint", Ease::OutQuint, {0.409510f, 0.762695f, 0.968750f, 0.999023f, 0.999990f}},
    {"InOutQuint", Ease::InOutQuint, {0.000160f, 0.015625f, 0.500000f, 0.984375f, 0.999840f}},
    {"InCirc", Ease::InCirc, {0.005013f, 0.031754f, 0.133975f, 0.338562f, 0.564110f}},
    {"OutCirc", Ease::OutCirc, {0.435890f, 0.661438f, 0.866025f, 0.968246f, 0.994987f}},
    {"InOutCirc", Ease::InOutCirc, {0.010102f, 0.066987f, 0.500000f, 0.933013f, 0.989898f}},
    {"InBack", Ease::InBack, {-0.014314f, -0.064137f, -0.087698f, 0.182590f, 0.591172f}},
    {"OutBack", Ease::OutBack, {0.408828f, 0.817410f, 1.087697f, 1.064137f, 1.014314f}},
    {"InOutBack", Ease::InOutBack, {-0.037519f, -0.099682f, 0.500000f, 1.099682f, 1.037519f}},
    {"InBounce", Ease::InBounce, {0.011875f, 0.027344f, 0.234375f, 0.527344f, 0.924375f}},
    {"OutBounce", Ease::OutBounce, {0.075625f, 0.472656f, 0.765625f, 0.972656f, 0.988125f}},
    {"InOutBounce", Ease::InOutBounce, {0.030000f, 0.117188f, 0.500000f, 0.882812f, 0.970000f}},
    {"InSine", Ease::InSine, {0.012312f, 0.076120f, 0.292893f, 0.617317f, 0.843566f}},
    {"OutSine", Ease::OutSine, {0.156434f, 0.382683f, 0.707107f, 0.923880f, 0.987688f}},
    {"InOutSine", Ease::InOutSine, {0.024472f, 0.146447f, 0.500000f, 0.853553f, 0.975528f}},
};

TEST(Easing, ValuesAtSamplePoints) {
  // Must keep the order of EaseCase::at, since at[i] is expected at ts[i]: InQuad squares its
  // input, so 0.25 gives 0.0625.
  const float ts[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The table is rounded to six decimals, so the comparison allows for that and for float error.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Evaluate(c.ease, ts[i]), c.at[i], 2e-5f) << "t=" << ts[i];
    // Ends are exact, and progress outside [0, 1] (or not a number) is clamped.
    EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 3.0f), 1.0f);
    // NaN fails every ordered comparison, so a clamp has to be written with it in mind to give 0.
    EXPECT_EQ(Evaluate(c.ease, std::nanf("")), 0.0f);
    Ease parsed;
    // Asserted because a failed parse could leave `parsed` unset, and the next line reads it.
    ASSERT_TRUE(ParseEase(c.name, parsed));
    EXPECT_EQ(parsed, c.ease);
  }
  Ease unused;
  EXPECT_FALSE(ParseEase("OutElastic", unused));
  EXPECT_FALSE(ParseEase(nullptr, unused));
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace km
