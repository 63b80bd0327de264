/*
 * Checks where looping tweens and sequences stand at chosen moments and how often their callbacks
 * run. Time moves in steps of 0.05 s, and a loop lasts 1 s for the single tweens and 2 s for the
 * sequences, so each expected value follows from the elapsed time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

namespace km {
namespace {

using TweenLoops = testing::TweenTest;

TEST_F(TweenLoops, BackAndForthAndRestart) {
  struct Case {
    const char* what;
    int loops;
    LoopType type;
    // value after 0.5, 1.25, 2.25 and 5 seconds
    float at[4];
    bool activeAtEnd;
  };
  // At 1.25 s a yoyo is a quarter of the way back, at 0.75, while a restart is at 0.25. With two
  // yoyo loops the run is over at 2 s and the value stays at 0.
  const Case cases[] = {
      {"yoyo three times ends at the end", 3, LoopType::Yoyo, {0.5f, 0.75f, 0.25f, 1.0f}, false},
      {"yoyo twice ends back at the start", 2, LoopType::Yoyo, {0.5f, 0.75f, 0.0f, 0.0f}, false},
      {"restart three times", 3, LoopType::Restart, {0.5f, 0.25f, 0.25f, 1.0f}, false},
      {"endless yoyo", kEndless, LoopType::Yoyo, {0.5f, 0.75f, 0.25f, 1.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float v = 0;
    int steps = 0, completes = 0;
    auto t = Linear(v, 1, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
      ++completes;
    });
    const double times[4] = {0.5, 1.25, 2.25, 5.0};
    double now = 0;
    for (int i = 0; i < 4; ++i) {
      // Run takes a span, not a moment, so each call covers only the gap since the last sample.
      Run(times[i] - now, 0.05);
      now = times[i];
      EXPECT_NEAR(v, c.at[i], 1e-3f) << "at " << times[i];
    }
    EXPECT_EQ(t.IsActive(), c.activeAtEnd);
    // The last loop counts as a step too; the endless tween has finished five loops after 5 s.
    EXPECT_EQ(steps, c.loops == kEndless ? 5 : c.loops);
    EXPECT_EQ(completes, c.activeAtEnd ? 0 : 1);
    // The endless tween is still active and would go on writing to v after it leaves scope.
    t.Kill();
  }
}

// A looping sequence replays its members and their callbacks on every loop; played
// backwards, it undoes them in reverse.
TEST_F(TweenLoops, SequencesLoop) {
  Entity* e = engine.CreateEntity("E");
  int calls = 0;
  auto s = Tweens::Sequence();
  s.Append(Tweens::LocalMoveX(e, 10, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .Append(Tweens::LocalMoveY(e, 5, 1).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Restart);
  Run(1.5, 0.05);
  EXPECT_NEAR(e->transform().LocalPosition().x, 10, 1e-3f);
  EXPECT_NEAR(e->transform().LocalPosition().y, 2.5f, 1e-3f);
  Run(1.0, 0.05);  // 0.5 s into the second loop: y back at its start, x half way
  EXPECT_NEAR(e->transform().LocalPosition().x, 5, 1e-3f);
  EXPECT_NEAR(e->transform().LocalPosition().y, 0, 1e-3f);
  // The callback sits 1 s into each 2 s loop, so at 2.5 s it has run once and is next due at 3 s.
  EXPECT_EQ(calls, 1);
  Run(2.0, 0.05);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(e->transform().LocalPosition(), (Vec3{10, 5, 0}));

  e->transform().SetLocalPosition({});
  auto back = Tweens::Sequence();
  back.Append(Tweens::LocalMoveX(e, 10, 1).SetEase(Ease::Linear))
      .Append(Tweens::LocalMoveY(e, 5, 1).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  Run(2.5, 0.05);  // half a second back: y half undone, x still at its end
  EXPECT_NEAR(e->transform().LocalPosition().y, 2.5f, 1e-3f);
  EXPECT_NEAR(e->transform().LocalPosition().x, 10, 1e-3f);
  // At 3.5 s y has been fully undone since 3 s, and x is half way back.
  Run(1.0, 0.05);
  EXPECT_NEAR(e->transform().LocalPosition().y, 0, 1e-3f);
  EXPECT_NEAR(e->transform().LocalPosition().x, 5, 1e-3f);
  Run(1.0, 0.05);
  EXPECT_EQ(e->transform().LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(back.IsActive());
}

}  // namespace
}  // namespace km
