// The touch button's pointer path, its gate and its show/hide operation, through the real
// UI event system.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/ride/touch_button.h"

namespace km::game {
namespace {

// Fixture with one 200 by 200 button on a canvas. Each pointer event the button forwards appends a
// word and a space to `log`, so a single string comparison checks both which events came through
// and in what order.
class TouchButtonTest : public ::testing::Test {
 protected:
  TouchButtonTest() {
    Entity* canvas = engine.CreateEntity("Canvas");
    canvas->AddComponent<Canvas>();
    Entity* e = engine.CreateEntity("Btn", canvas);
    auto* r = e->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = {300, 300};
    r->sizeDelta = {200, 200};
    e->AddComponent<Image>();
    button = e->AddComponent<TouchButton>();
    button->onPointerDown.AddListener([this] { log += "down "; });
    button->onPointerUp.AddListener([this] { log += "up "; });
    button->onPointerEnter.AddListener([this] { log += "enter "; });
    // This first frame starts the button. The last test reads buttonTransform without running a
    // frame of its own, so it depends on this one.
    Frame();
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  Vec2 Centre() { return button->GetComponent<UiRect>()->ScreenCenter(); }
  // Press and Release must name the same pointer, here 3, for the event system to see one touch
  // going down and up.
  void Press() {
    engine.Service<UiEventSystem>().PointerDown(3, Centre());
    Frame();
  }
  void Release() {
    engine.Service<UiEventSystem>().PointerUp(3, Centre());
    Frame();
  }

  Engine engine;
  TouchButton* button;
  std::string log;
};

TEST_F(TouchButtonTest, ForwardsPointerEventsWhileEnabled) {
  Press();
  Release();
  EXPECT_EQ(log, "enter down up ");
}

TEST_F(TouchButtonTest, DisabledButtonIgnoresDownAndUpSoAHeldCommandStays) {
  Press();
  button->isEnabled = false;
  Release();
  // The second press while disabled adds nothing, so `log` still ends in the first "down ". The
  // release after re-enabling then adds its "up " without a fresh press.
  Press();
  EXPECT_EQ(log, "enter down ") << "neither the release nor a new press got through";
  button->isEnabled = true;
  Release();
  EXPECT_EQ(log, "enter down up ");
}

TEST_F(TouchButtonTest, ShownButDisabledReportsActiveAndIgnoresPresses) {
  button->ButtonShowHideAndEnabled(false, true);
  EXPECT_FALSE(button->GetBtnActiveFlag());
  EXPECT_FALSE(button->entity().ActiveSelf());
  button->ButtonShowHideAndEnabled(true, false);
  EXPECT_TRUE(button->GetBtnActiveFlag());
  Frame();
  Press();
  Release();
  // Only "down" is ruled out; an "enter" in the log would not fail the test.
  EXPECT_EQ(log.find("down"), std::string::npos);
}

TEST_F(TouchButtonTest, UnsetAreaBecomesTheOwnRectangleAtStartAndAnotherAreaCanBeHidden) {
  EXPECT_EQ(button->buttonTransform.Get(), button->GetComponent<UiRect>());
  // Parent() returns a pointer, so `&...[0]` is that same pointer. The area therefore becomes a
  // sibling of the button under the canvas, and hiding it leaves the button's own entity active.
  Entity* area = engine.CreateEntity("Area", &button->entity().Parent()[0]);
  area->AddComponent<UiRect>();
  button->buttonTransform = Ref<UiRect>(area->GetComponent<UiRect>());
  button->ButtonShowHideAndEnabled(false, true);
  EXPECT_FALSE(area->ActiveSelf());
  EXPECT_TRUE(button->entity().ActiveSelf()) << "only the area object is hidden";
  EXPECT_FALSE(button->GetBtnActiveFlag());
}

}  // namespace
}  // namespace km::game
