/*
 * Checks single tweens of a plain value, a transform and a component property: where they start,
 * what they pass through and where they end. Each test starts a tween, runs frames through the
 * fixture's Run and compares the value part way, at the end or both, with linear easing where the
 * part-way value matters.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"
#include "engine/ui/alpha_group.h"

namespace km {
namespace {

class Tweening : public testing::TweenTest {
 protected:
  Entity* box = engine.CreateEntity("Box");
};

TEST_F(Tweening, ValueTweenReadsItsStartWhenItStarts) {
  float v = 2;
  auto t = Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 10.0f, 1.0f)
               .SetEase(Ease::Linear)
               .SetDelay(0.5f);
  // Still inside the delay of 0.5. After the second Run 1.0 s has passed, so the tween is half way
  // from 4 to 10, at 7.
  Run(0.3);
  v = 4;  // changed during the delay: the tween starts from here
  Run(0.7);
  EXPECT_NEAR(v, 4 + 6 * 0.5f, 1e-3f);
  Run(0.6);
  EXPECT_EQ(v, 10.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweening, TransformTweensReachTheirEnds) {
  Entity* child = engine.CreateEntity("Child", box);
  box->transform().SetLocalPosition({10, 0, 0});
  // The goal is in world space while the parent turns and grows in the same frames, so the child
  // must end there whatever its parent does.
  Tweens::Move(child, {0, 0, 5}, 0.5f);
  Tweens::LocalRotate(box, Quat::Euler(0, 90, 0), 0.5f);
  Tweens::Scale(box, 2.0f, 0.5f);
  Run(0.6);
  EXPECT_NEAR(Distance(child->transform().Position(), {0, 0, 5}), 0, 1e-4f);
  EXPECT_NEAR(Angle(box->transform().LocalRotation(), Quat::Euler(0, 90, 0)), 0, 0.05f);
  EXPECT_EQ(box->transform().LocalScale(), (Vec3{2, 2, 2}));
}

TEST_F(Tweening, RotateByTurnsMoreThanHalfAWay) {
  Tweens::RotateBy(box, Vec3::Up(), 270, 1).SetEase(Ease::Linear);
  // A shortest-way blend to 270 would turn 90 degrees backwards and show 315 here, not 135.
  Run(0.5);
  EXPECT_NEAR(box->transform().LocalEulerAngles().y, 135, 0.1f);
  Run(0.6);
  EXPECT_NEAR(box->transform().LocalEulerAngles().y, 270, 0.1f);
}

TEST_F(Tweening, MemberFunctionTweenOfAComponent) {
  auto* group = box->AddComponent<AlphaGroup>();
  group->SetAlpha(0);
  Tweens::To(group, &AlphaGroup::Alpha, &AlphaGroup::SetAlpha, 1.0f, 0.3f).SetEase(Ease::Linear);
  Run(0.15);
  EXPECT_NEAR(group->Alpha(), 0.5f, 1e-3f);
  Run(0.2);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

}  // namespace
}  // namespace km
