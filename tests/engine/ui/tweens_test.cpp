/*
 * Runs the fade and slide tweens on a small canvas with the time scale at 0, so they move only
 * because SetUnscaled puts them on real time. Frames are stepped by hand, which makes each
 * expected value follow from the number of frames run before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

using UiTweens = uitest::UiFixture;

TEST_F(UiTweens, AlphaFadeOnRealTimeAndSliderValueWithNotifications) {
  auto* group = Box("Group", {500, 500}, {100, 100})->AddComponent<AlphaGroup>();
  Entity* se = Box("Slider", {500, 300}, {400, 40});
  auto* slider = se->AddComponent<Slider>();
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  Time::SetTimeScale(0);
  bool faded = false;
  FadeAlpha(group, 0, 0.5f).SetUnscaled().SetEase(Ease::Linear).OnComplete([&] { faded = true; });
  SlideValue(slider, 10, 0.5f).SetUnscaled().SetEase(Ease::Linear);
  // 25 frames of 0.01 s make 0.25 s, half of the 0.5 s tweens; with linear easing the slider
  // stands at 5 of 10.
  for (int i = 0; i < 25; ++i) engine.Frame(0.01);
  EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
  EXPECT_NEAR(slider->Value(), 5, 0.1f);
  // 0.55 s in all, past the end of both.
  for (int i = 0; i < 30; ++i) engine.Frame(0.01);
  EXPECT_TRUE(faded);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FLOAT_EQ(slider->Value(), 10);
  ASSERT_GT(seen.size(), 10u) << "a change notice on every step";
  EXPECT_FLOAT_EQ(seen.back(), 10);

  // Bound to its component: a fade of a destroyed group ends without its callback.
  bool called = false;
  FadeAlpha(group, 1, 0.2f).SetUnscaled().OnComplete([&] { called = true; });
  Destroy(&group->entity());
  for (int i = 0; i < 30; ++i) engine.Frame(0.01);
  EXPECT_FALSE(called);
  Time::SetTimeScale(1);
}

}  // namespace
}  // namespace km
