/*
 * Checks how a sequence lays tweens, gaps and callbacks on one timeline and plays them back frame
 * by frame. A test builds the sequence, moves game time on with Run or a single engine.Frame, then
 * reads the entities' transforms and a counter or log that the callbacks fill. Those callbacks
 * capture locals by reference, so the locals must stay alive for as long as frames are run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

namespace km {
namespace {

class TweenSequences : public testing::TweenTest {
 protected:
  Entity* form = engine.CreateEntity("Form");
};

// The panel opening's pop: 1.5 over 0.1 s, 0.8 over 0.12 s, 1 over 0.1 s.
TEST_F(TweenSequences, PanelPopStepsThroughItsThreeScales) {
  int completed = 0;
  auto pop = Tweens::Sequence();
  pop.Append(Tweens::Scale(form, 1.5f, 0.1f))
      .Append(Tweens::Scale(form, 0.8f, 0.12f))
      .Append(Tweens::Scale(form, 1.0f, 0.1f))
      .OnComplete([&] { ++completed; });
  // Appended steps add up: 0.1 + 0.12 + 0.1.
  EXPECT_NEAR(pop.Duration(), 0.32f, 1e-6f);

  struct Point {
    double at;
    float scale;
  };
  // Default ease OutQuad inside each step: 1 - (1 - p)^2.
  const Point points[] = {
      {0.05, 1.0f + 0.5f * 0.75f},    // half of the first step
      {0.10, 1.5f},                   // first step done
      {0.16, 1.5f - 0.7f * 0.75f},    // half of the second
      {0.22, 0.8f},
      {0.27, 0.8f + 0.2f * 0.75f},
  };
  double now = 0;
  for (const Point& p : points) {
    // The times are counted from the start of the sequence, so only the gap since the last point
    // is run: 0.05, 0.05, then 0.06.
    Run(p.at - now);
    now = p.at;
    EXPECT_NEAR(form->transform().LocalScale().x, p.scale, 2e-3f) << "at " << p.at;
    EXPECT_EQ(form->transform().LocalScale().x, form->transform().LocalScale().z);
    EXPECT_EQ(completed, 0);
  }
  // 0.05 s is left after the last point. The extra 0.005 makes Run take a sixth frame of 0.01, so
  // rounding cannot stop the sequence just short of its end.
  Run(0.32 - now + 0.005);
  EXPECT_EQ(form->transform().LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(pop.IsActive());
  // Frames after the end must not complete it a second time.
  Run(0.5);
  EXPECT_EQ(completed, 1);
}

// A frame that jumps over a whole step still reads the next step's start where the
// previous one ended.
TEST_F(TweenSequences, LongFrameSkipsStepsButKeepsTheirEnds) {
  auto pop = Tweens::Sequence();
  std::vector<std::string> order;
  pop.Append(Tweens::Scale(form, 1.5f, 0.1f).OnComplete([&] { order.push_back("a"); }))
      .Append(Tweens::Scale(form, 0.8f, 0.12f).OnComplete([&] { order.push_back("b"); }))
      .Append(Tweens::Scale(form, 1.0f, 0.1f).SetEase(Ease::Linear));
  // The first two steps end at 0.1 and 0.22, so this single frame passes both ends and lands 0.05
  // into the last 0.1.
  engine.Frame(0.27);  // into the third step: half way from 0.8 to 1
  EXPECT_NEAR(form->transform().LocalScale().y, 0.9f, 1e-4f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TweenSequences, JoinInsertIntervalAndCallbacks) {
  Entity* other = engine.CreateEntity("Other");
  std::vector<std::string> order;
  auto s = Tweens::Sequence();
  // Join starts with the tween appended before it, at 0. The interval moves the end from 1 to 1.5,
  // where the appended callback sits. The inserted move runs from 0.5 to 1 and so adds nothing to
  // the length.
  s.Append(Tweens::LocalMoveX(form, 10, 1).SetEase(Ease::Linear))
      .Join(Tweens::LocalMoveY(other, 4, 0.5f).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback([&] { order.push_back("after interval"); })
      .InsertCallback(0.25f, [&] { order.push_back("quarter"); })
      .Insert(0.5f, Tweens::LocalMoveZ(other, 2, 0.5f).SetEase(Ease::Linear))
      .OnComplete([&] { order.push_back("done"); });
  EXPECT_NEAR(s.Duration(), 1.5f, 1e-6f);

  Run(0.25);
  EXPECT_NEAR(form->transform().LocalPosition().x, 2.5f, 1e-3f);
  EXPECT_NEAR(other->transform().LocalPosition().y, 2.0f, 1e-3f);  // joined: same start
  EXPECT_EQ(other->transform().LocalPosition().z, 0.0f);
  // Now at 0.75, half way through the inserted move.
  Run(0.5);
  EXPECT_NEAR(other->transform().LocalPosition().z, 1.0f, 1e-3f);
  EXPECT_EQ(order, (std::vector<std::string>{"quarter"}));
  Run(0.5);
  EXPECT_EQ(form->transform().LocalPosition(), (Vec3{10, 0, 0}));
  EXPECT_EQ(other->transform().LocalPosition(), (Vec3{0, 4, 2}));
  // Now past 1.5: the callback at the very end still comes before OnComplete.
  Run(0.3);
  EXPECT_EQ(order, (std::vector<std::string>{"quarter", "after interval", "done"}));
}

}  // namespace
}  // namespace km
