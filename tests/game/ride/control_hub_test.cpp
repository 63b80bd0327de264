// The control hub's feeders: the keyboard rules (scaled forward throttle, key 2, the weight
// shifts, the toggles) and the on-screen sticks' half-screen rule.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/ride/control_hub.h"

namespace km::game {
namespace {

// The constructor runs one frame so that the components have started before a test body begins.
// GoogleTest builds a new fixture for each test, so held keys and axis values never carry over
// between tests.
class KeyboardHub : public ::testing::Test {
 protected:
  KeyboardHub() {
    engine.Service<InputService>().Attach(engine);
    // The entity name matters: without a gameScenario object keyboardControls logs an error and
    // disables itself, as KeyboardHubStart shows, so this object is in place before the first
    // frame.
    hub = engine.CreateEntity("gameScenario")->AddComponent<controlHub>();
    engine.CreateEntity("Keys")->AddComponent<keyboardControls>();
    engine.Frame(1.0 / 60);
  }
  // A key stays down until its release is queued, and a queued change shows in the hub only once a
  // frame has run.
  void Hold(Key k, bool down) { engine.Service<InputService>().QueueKey(k, down); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  Engine engine;
  controlHub* hub;
};

TEST_F(KeyboardHub, ForwardThrottleIsScaledDownAndKeyTwoGivesFull) {
  Hold(Key::Up, true);
  Frames(60);  // the axis reaches 1
  EXPECT_NEAR(hub->Vertical, 1 / 1.112f, 1e-4) << "about 0.899";
  // Up is still held here, so key 2 has to lift the same axis from 0.899 to exactly 1 within one
  // frame.
  Hold(Key::Digit2, true);
  Frames(1);
  EXPECT_EQ(hub->Vertical, 1);
  Hold(Key::Digit2, false);
  Hold(Key::Up, false);
  Hold(Key::Down, true);
  Frames(60);
  EXPECT_NEAR(hub->Vertical, -1, 1e-4) << "backward passes unscaled";
  Hold(Key::Right, true);
  Frames(60);
  EXPECT_NEAR(hub->Horizontal, 1, 1e-4);
}

TEST_F(KeyboardHub, WeightShiftsStepAndStopAtTheEndsAndReturnToZero) {
  struct Case { Key key; float controlHub::*value; int frames; float expect; };
  // A shift moves by 0.1 a frame: 3 frames give 0.3, while 15 would give 1.5 and stop at 1.
  const Case cases[] = {
      {Key::F, &controlHub::VerticalMassShift, 3, 0.3f},
      {Key::F, &controlHub::VerticalMassShift, 15, 1},
      {Key::V, &controlHub::VerticalMassShift, 15, -1},
      {Key::E, &controlHub::HorizontalMassShift, 5, 0.5f},
      {Key::Q, &controlHub::HorizontalMassShift, 15, -1},
  };
  for (const Case& c : cases) {
    Hold(c.key, true);
    Frames(c.frames);
    EXPECT_NEAR(hub->*c.value, c.expect, 1e-4) << KeyName(c.key) << " " << c.frames;
    Hold(c.key, false);
    // One released frame clears the shift completely, so the second F case starts from 0 and not
    // from 0.3.
    Frames(1);
    EXPECT_EQ(hub->*c.value, 0) << KeyName(c.key);
  }
}

TEST_F(KeyboardHub, TogglesAndHeldFlags) {
  Hold(Key::Z, true);
  Frames(3);
  EXPECT_TRUE(hub->ESPMode) << "toggled once for one press";
  Hold(Key::Z, false);
  Hold(Key::X, true);
  Hold(Key::C, true);
  Frames(1);
  EXPECT_TRUE(hub->rearBrakeOn);
  EXPECT_TRUE(hub->reverse);
  Frames(1);
  EXPECT_FALSE(hub->reverse) << "only the frame of the press";
  EXPECT_TRUE(hub->rearBrakeOn);
}

TEST(KeyboardHubStart, WithoutTheScenarioObjectItCannotStart) {
  Engine engine;
  LogCapture log;
  auto* keys = engine.CreateEntity("Keys")->AddComponent<keyboardControls>();
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(keys->Enabled());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "gameScenario"));
}

TEST(MobileSticks, HalfTheScreenWidthMovesNeitherStickAndTheRightStickSteers) {
  Engine engine;
  UiSystem::Get().SetScreenSize(1000, 600);
  auto* hub = engine.CreateEntity("gameScenario")->AddComponent<controlHub>();
  Entity* canvas = engine.CreateEntity("Canvas");
  canvas->AddComponent<Canvas>();
  Entity* bg = engine.CreateEntity("Right", canvas);
  auto* r = bg->AddComponent<UiRect>();
  // Pivot on the right edge, as the stick rule (2 p.x + 1) expects.
  r->anchorMin = r->anchorMax = {0, 0};
  r->pivot = {1, 0};
  r->anchoredPosition = {1800, 0};  // canvas units: the right half of the screen
  r->sizeDelta = {200, 200};
  Entity* knob = engine.CreateEntity("Knob", bg);
  knob->AddComponent<UiRect>();
  knob->AddComponent<Image>();
  auto* sticks = canvas->AddComponent<mobileControls>();
  sticks->bgImgJoyRight = Ref<UiRect>(r);
  engine.Frame(1.0 / 60);
  // The corner to drag to is taken from screenRect below, so the layout has to be computed first.
  UiSystem::Get().LayoutAll();
  // 500 is exactly half of the 1000 wide screen, and the boundary itself belongs to neither stick.
  sticks->Drag({500, 100});
  EXPECT_EQ(hub->Vertical, 0);
  EXPECT_EQ(hub->Horizontal, 0);
  const UiBox px = r->screenRect;
  // The stick rule gives x = 2 * 0 + 1 = 1; with y = 1 as well the vector has length 1.414, and
  // normalising makes each part 0.7071. The knob then moves 0.7071 * 100 units, 100 being half the
  // stick's size of 200.
  sticks->Drag({px.x + px.w, px.y + px.h});  // the top right corner: p = (0, 1)
  EXPECT_NEAR(sticks->inputVector.x, 0.7071f, 1e-3) << "normalised";
  EXPECT_NEAR(hub->Vertical, 0.7071f, 1e-3);
  EXPECT_NEAR(knob->GetComponent<UiRect>()->anchoredPosition.x, 70.7f, 0.1) << "in the stick's units";
  sticks->OnPointerUp({});
  EXPECT_EQ(hub->Vertical, 0);
  EXPECT_EQ(knob->GetComponent<UiRect>()->anchoredPosition.x, 0);
}

}  // namespace
}  // namespace km::game
