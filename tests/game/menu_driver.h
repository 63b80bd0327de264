#pragma once
// Drives the game's menus on a headless engine as a player's finger does: frames that run
// the menu, a panel opened through the UI manager and played in, and presses on buttons
// through the UI's pointer routing. A test fixture takes it as a base, naming the engine it
// drives, and says what one menu frame is (some move a wall clock of their own with it).
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/ui_manager.h"

namespace km::game::testing {

class MenuDriver {
 public:
  virtual ~MenuDriver() = default;

 protected:
  // `engine` may be a member of the fixture not made yet: it is only used once a test runs.
  explicit MenuDriver(Engine& engine, int finger = 31) : driven_(engine), finger_(finger) {}

  // One frame of the menu, 1/60 s.
  virtual void MenuFrame() { driven_.Frame(1.0 / 60.0); }
  // Something to do right before a press, such as laying out a UI made since the last frame.
  virtual void BeforePress() {}

  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) MenuFrame();
  }

  // Opens the panel and plays a second of frames: its Init has run, the opening and any
  // pop-in of its buttons have played, the SDK stand-in has answered what it asked.
  template <class T>
  T* Shown(int frames = 60) {
    T* p = UIManager::Instance().ShowPanel<T>();
    EXPECT_NE(p, nullptr) << T::kPanelName;
    Tick(frames);
    return p;
  }

  // A finger on the button's centre. The button must be on screen and interactable, as a
  // player sees it; the press itself still goes through the pointer routing, so a button
  // covered by another or out of place is not pressed.
  void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->entity().ActiveInHierarchy()) << b->entity().Name() << " is not on screen";
    ASSERT_TRUE(b->IsInteractable()) << b->entity().Name() << " is not interactable";
    BeforePress();
    Press(b->GetComponent<UiRect>()->ScreenCenter());
  }

  // As Click, with the finger near the lower-left corner of the button rather than at its
  // centre, so that only a button shown at its full size takes it (not one still popping in).
  void ClickAtFullSize(Button* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsInteractable()) << b->entity().Name() << " is not interactable";
    TapAtFullSize(b->entity());
  }
  // The same finger on any element on screen that takes a press (a ride's touch button).
  void TapAtFullSize(Entity& e) {
    ASSERT_TRUE(e.ActiveInHierarchy()) << e.Name() << " is not on screen";
    BeforePress();
    const UiRect& r = *e.GetComponent<UiRect>();
    Press(r.toScreen.Apply(r.localSize * 0.15f));
  }

  // A finger where the button stands, whether it is shown and interactable or not: for the
  // tests that show that a hidden, covered or not yet offered button does nothing.
  void ClickEvenIfNotOffered(Button* b) {
    ASSERT_NE(b, nullptr);
    BeforePress();
    Press(b->GetComponent<UiRect>()->ScreenCenter());
  }

  // A press and a release at a screen point, a menu frame after each.
  void Press(Vec2 at) {
    auto& ui = driven_.Service<UiEventSystem>();
    ui.PointerDown(finger_, at);
    MenuFrame();
    ui.PointerUp(finger_, at);
    MenuFrame();
  }

 private:
  Engine& driven_;
  int finger_;
};

}  // namespace km::game::testing
