// `GameButton` on raw screen fingers, driven by the scenario's finger commands: down, drag
// and up for fingers whose topmost UI element is the button (by name), nothing for a finger
// on a button covered by something else; and the finger commands' own errors.
#include <gtest/gtest.h>

#include "engine/core/scenario.h"
#include "engine/input/input.h"
#include "game/ride/game_button.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km::game {
namespace {

class GameButtonFingers : public uitest::UiFixture {
 protected:
  GameButtonFingers() {
    InputService& input = engine.Service<InputService>();
    input.Attach(engine);
    // The fingers drive the UI's pointers, as in the program.
    input.OnPointer().AddListener([this](const PointerEvent& p) {
      using K = PointerInput::Kind;
      engine.Service<UiEventSystem>().Push(
          {p.type == PointerEvent::Type::Down ? K::Down : p.type == PointerEvent::Type::Up ? K::Up : K::Move,
           p.pointerId, p.position});
    });
    Entity* e = Box("Fire", {300, 300}, {200, 200});  // no image: one is added at start
    button = e->AddComponent<GameButton>();
    button->onTouchDown.AddListener([this] { ++down; });
    button->onTouchDrag.AddListener([this] { ++drag; });
    button->onTouchUp.AddListener([this] { ++up; });
    button->onPointerDown.AddListener([this] { ++pointerDown; });
    Frame();
  }
  ScenarioResult Run(const std::string& script) {
    return RunScenario(script, "test.txt", engine, [this] { Frame(); });
  }
  GameButton* button;
  int down = 0, drag = 0, up = 0, pointerDown = 0;
};

TEST_F(GameButtonFingers, AFingerOnTheButtonGoesDownDragsAndUp) {
  ASSERT_NE(button->image, nullptr);
  EXPECT_EQ(button->GetComponent<Image>(), button->image) << "added to the button itself";
  auto r = Run("finger-down 4 Canvas/Fire\nframes 3\nfinger-move 4 310,310\nfinger-up 4\nframes 2\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(down, 1);
  EXPECT_EQ(drag, 4) << "three resting frames and one moving";
  EXPECT_EQ(up, 1);
  EXPECT_EQ(pointerDown, 1) << "the pointer path hears the same finger";
}

TEST_F(GameButtonFingers, TwoFingersAtOnceEachCount) {
  auto r = Run("finger-down 1 Canvas/Fire 2 320,320\nfinger-up 1 2\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(down, 2);
  EXPECT_EQ(up, 2);
}

TEST_F(GameButtonFingers, AFingerOnACoveredButtonPressesNothingUnlessTheCoverHasItsName) {
  Entity* cover = ImageBox("Curtain", {300, 300}, {100, 100});
  auto r = Run("finger-down 1 Canvas/Fire\nfinger-up 1\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(down + drag + up, 0);
  cover->SetName("Fire");  // the rule compares names: a same-named cover passes the finger
  r = Run("finger-down 1 Canvas/Fire\nfinger-up 1\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(down, 1);
  EXPECT_EQ(up, 1);
}

TEST_F(GameButtonFingers, FingerCommandsRefuseWhatCannotHappen) {
  struct Case { const char* script; const char* message; };
  const Case cases[] = {
      {"finger-down 1", "usage: finger-down"},
      {"finger-down 10 Canvas/Fire", "a finger is numbered 0 to 9"},
      {"finger-down 1 Canvas/Nowhere", "no entity at 'Canvas/Nowhere'"},
      {"finger-down 1 Canvas/Fire 1 10,10", "finger 1 is named twice"},
      {"finger-down 1 Canvas/Fire\nfinger-down 1 Canvas/Fire", "finger 1 is already down"},
      {"finger-up 3", "finger 3 is not down"},
      {"finger-move 3 10,10", "finger 3 is not down"},
      {"finger-down 2 x,10", "X"},
  };
  for (const Case& c : cases) {
    auto r = Run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << ": " << r.message;
    engine.Service<InputService>().QueueReleaseAll();
    Frame();
    Frame();
  }
}

}  // namespace
}  // namespace km::game
