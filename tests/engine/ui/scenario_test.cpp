/*
 * Checks the script language that drives the interface by entity paths: taps, presses, releases
 * and expectations. A script runs against a small canvas, and the test reads the result's ok flag
 * and message along with a click counter, so both what a command does and how it fails are
 * covered.
 */
#include <gtest/gtest.h>

#include "engine/core/scenario.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

class UiScenario : public uitest::UiFixture {
 protected:
  // The script gets the fixture's Frame as its way to let time pass, so its input goes through the
  // same frames as in the other tests.
  ScenarioResult Run(const std::string& script) {
    return RunScenario(script, "test.txt", engine, [this] { Frame(); });
  }
};

TEST_F(UiScenario, TapPressReleaseAndExpectations) {
  int clicks = 0;
  Button* ok = ButtonBox("Ok", {500, 500}, {200, 100}, &clicks);
  Entity* label = Box("Label", {100, 50}, {200, 100}, &ok->entity());
  label->AddComponent<Text>()->SetText("确定");
  label->GetComponent<Text>()->raycastTarget = false;
  Entity* hidden = Box("Hidden", {0, 0}, {10, 10});
  hidden->SetActive(false);

  // The tap is one click and the press with its release another. The text is found on the Label
  // child although the path names the button. A path that leads nowhere counts as not active.
  auto r = Run(
      "tap Canvas/Ok\n"
      "press Canvas/Ok\n"
      "release Canvas/Ok\n"
      "expect-text Canvas/Ok \"确定\"\n"
      "expect-active Canvas/Ok true\n"
      "expect-active Canvas/Hidden false\n"
      "expect-active Canvas/Nowhere false\n");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(clicks, 2);

  struct Case {
    const char* script;
    const char* message;
  } failures[] = {
      {"tap Canvas/Nowhere", "no entity at 'Canvas/Nowhere'"},
      {"tap Canvas/Hidden", "'Canvas/Hidden' is not active"},
      {"expect-text Canvas/Ok \"取消\"", "expected text '取消' at 'Canvas/Ok', saw '确定'"},
      {"expect-active Canvas/Ok false", "expected 'Canvas/Ok' not active, saw it active"},
      {"expect-active Canvas/Ok maybe", "wants true or false"},
  };
  for (const auto& f : failures) {
    auto res = Run(f.script);
    EXPECT_FALSE(res.ok) << f.script;
    // Only part of the message is compared, so it may carry more around it.
    EXPECT_NE(res.message.find(f.message), std::string::npos) << res.message;
  }
}

TEST_F(UiScenario, TapOnACoveredEntityFails) {
  int clicks = 0;
  ButtonBox("Ok", {500, 500}, {200, 100}, &clicks);
  ImageBox("Cover", {500, 500}, {400, 400});
  // The tap must fail with the name of the cover, not click through it.
  auto r = Run("tap Canvas/Ok");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("covered by 'Canvas/Cover'"), std::string::npos) << r.message;
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace km
