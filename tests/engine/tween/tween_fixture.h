#pragma once
// An engine whose frames drive the tweens, in small steps of game time.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace km::testing {

class TweenTest : public ::testing::Test {
 protected:
  // Frames of `step` seconds until `seconds` have passed.
  void Run(double seconds, double step = 0.01) {
    for (double t = 0; t < seconds - 1e-9; t += step) engine.Frame(step);
  }
  // A linear tween of `v` to `to`.
  Tween Linear(float& v, float to, float seconds) {
    return Tweens::To<float>([&v] { return v; }, [&v](const float& x) { v = x; }, to, seconds)
        .SetEase(Ease::Linear);
  }
  Engine engine;
};

}  // namespace km::testing
