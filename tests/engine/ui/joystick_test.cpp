// The on-screen stick under fingers and the mouse, fixed and floating.
#include <gtest/gtest.h>

#include "engine/ui/joystick.h"
#include "tests/engine/ui/ui_fixture.h"

namespace km {
namespace {

// Builds a stick and gives its ring's centre and radius in screen pixels. The tests aim their
// fingers by these two, so a press at half the radius means 0.5 wherever the ring is and however
// the canvas is scaled.
class JoystickTest : public uitest::UiFixture {
 protected:
  // An area with the ring in its middle and the knob in the ring's.
  Joystick* Make(JoystickMode mode, Vec2 areaCentre, Vec2 areaSize) {
    Entity* area = ImageBox("Area", areaCentre, areaSize);
    Entity* ring = engine.CreateEntity("Ring", area);
    auto* r = ring->AddComponent<UiRect>();
    r->sizeDelta = {200, 200};
    // Ring and knob take no hits, so a press on them lands on the area, which carries the
    // Joystick.
    ring->AddComponent<Image>()->raycastTarget = false;
    Entity* knob = engine.CreateEntity("Knob", ring);
    auto* k = knob->AddComponent<UiRect>();
    k->sizeDelta = {80, 80};
    knob->AddComponent<Image>()->raycastTarget = false;
    auto* j = area->AddComponent<Joystick>();
    j->mode = mode;
    j->background = Ref<UiRect>(r);
    j->handle = Ref<UiRect>(k);
    // The ring's corners come from layout, so a frame must pass before RingCentre and RingRadius
    // are read.
    Frame();
    return j;
  }
  Vec2 RingCentre(Joystick* j) { return j->background->ScreenCenter(); }
  float RingRadius(Joystick* j) {
    // Half the length of one side of the ring, taken between two neighbouring corners.
    return 0.5f * (j->background->corners[3] - j->background->corners[0]).Length();
  }
  UiEventSystem& Events() { return engine.Service<UiEventSystem>(); }
};

TEST_F(JoystickTest, AFingerOrTheMouseSetsTheValueFromTheRingsCentre) {
  // Finger and mouse must give the same results, so the whole press, move and release is run once
  // for each.
  for (int pointer : {0, kMousePointer}) {
    Joystick* j = Make(JoystickMode::Fixed, {400, 400}, {300, 300});
    Vec2 c = RingCentre(j);
    float r = RingRadius(j);
    Events().PointerDown(pointer, c + Vec2{r * 0.5f, 0});
    Frame();
    EXPECT_TRUE(j->Held());
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-3f) << pointer;
    EXPECT_NEAR(j->Vertical(), 0, 1e-3f);
    // Three radii up: the value is cut to length 1 while the direction stays. The knob stops at
    // 100, half of the ring's side of 200.
    Events().PointerMove(pointer, c + Vec2{0, r * 3});  // far past the ring's edge
    Frame();
    EXPECT_NEAR(j->Vertical(), 1, 1e-3f) << "no further than the edge";
    EXPECT_NEAR(j->Horizontal(), 0, 1e-3f);
    EXPECT_NEAR(j->handle->anchoredPosition.y, 100, 0.5f) << "the knob at the ring's edge";
    Events().PointerUp(pointer, c + Vec2{0, r * 3});
    Frame();
    EXPECT_FALSE(j->Held());
    EXPECT_EQ(j->Direction(), Vec2{});
    EXPECT_EQ(j->handle->anchoredPosition, Vec2{});
    // Removed before the next round, so the next pointer meets only its own new stick at this
    // place.
    engine.DestroyNow(&j->entity());
    Frame();
  }
}

TEST_F(JoystickTest, OneFingerAtATime) {
  Joystick* j = Make(JoystickMode::Fixed, {400, 400}, {300, 300});
  Vec2 c = RingCentre(j);
  float r = RingRadius(j);
  // The first finger pushes fully left. The second then presses, moves and lifts on the right, and
  // none of that may change the value or end the hold.
  Events().PointerDown(0, c + Vec2{-r, 0});
  Frame();
  Events().PointerDown(1, c + Vec2{r, 0});  // a second finger on the same stick
  Events().PointerMove(1, c + Vec2{r, r});
  Frame();
  EXPECT_NEAR(j->Horizontal(), -1, 1e-3f) << "the first finger keeps it";
  Events().PointerUp(1, c + Vec2{r, r});
  Frame();
  EXPECT_TRUE(j->Held()) << "the other finger's release is not this one's";
  Events().PointerUp(0, c);
  Frame();
  EXPECT_FALSE(j->Held());
}

TEST_F(JoystickTest, SnappedAxesAndTheDeadZone) {
  // A snapped axis reads -1, 0 or 1: 0.3 goes to 0, 0.8 to 1 and -0.7 to -1, while an axis without
  // snapping keeps its 0.2. Inside the dead zone both axes read 0, and this wins over snapping:
  // 0.6 with a dead zone of 0.7 gives 0 although snapX is on.
  struct Case {
    Vec2 at;  // of the radius
    bool snapX, snapY;
    float dead;
    Vec2 expected;
  } cases[] = {
      {{0.3f, 0.3f}, false, false, 0, {0.3f, 0.3f}},
      {{0.3f, 0.8f}, true, true, 0, {0, 1}},
      {{-0.7f, 0.2f}, true, false, 0, {-1, 0.2f}},
      {{0.1f, 0.05f}, false, false, 0.2f, {0, 0}},
      {{0.6f, 0}, true, false, 0.7f, {0, 0}},
  };
  for (const Case& k : cases) {
    Joystick* j = Make(JoystickMode::Fixed, {400, 400}, {300, 300});
    // Set before the press, so the value is worked out with this case's settings from the start.
    j->snapX = k.snapX, j->snapY = k.snapY, j->deadZone = k.dead;
    Vec2 c = RingCentre(j);
    Events().PointerDown(0, c + k.at * RingRadius(j));
    Frame();
    EXPECT_NEAR(j->Horizontal(), k.expected.x, 1e-3f) << k.at.x << "," << k.at.y;
    EXPECT_NEAR(j->Vertical(), k.expected.y, 1e-3f) << k.at.x << "," << k.at.y;
    Events().PointerUp(0, c);
    Frame();
    engine.DestroyNow(&j->entity());
    Frame();
  }
}

TEST_F(JoystickTest, AFloatingRingComesToThePressAndGoesBackOnRelease) {
  Joystick* j = Make(JoystickMode::Floating, {600, 500}, {1000, 800});
  Vec2 rest = RingCentre(j);
  // The area spans 100 to 1100 by 100 to 900, so this point, (350, 320), is inside it but far
  // outside the resting ring.
  Vec2 press = rest + Vec2{-250, -180};
  Events().PointerDown(0, press);
  Frame();
  EXPECT_NEAR((RingCentre(j) - press).Length(), 0, 1.0f) << "the ring under the finger";
  EXPECT_EQ(j->Direction(), Vec2{}) << "a press alone does not push";
  float r = RingRadius(j);
  // The offset counts from the press, where the ring now is. Counted from the resting place it
  // would read as a full push to the lower left.
  Events().PointerMove(0, press + Vec2{r * 0.4f, -r * 0.3f});
  Frame();
  EXPECT_NEAR(j->Horizontal(), 0.4f, 1e-3f);
  EXPECT_NEAR(j->Vertical(), -0.3f, 1e-3f);
  Events().PointerUp(0, press);
  Frame();
  EXPECT_NEAR((RingCentre(j) - rest).Length(), 0, 1.0f) << "back in its place";
  EXPECT_EQ(j->Direction(), Vec2{});
}

TEST_F(JoystickTest, HidingTheStickLetsGo) {
  Joystick* j = Make(JoystickMode::Fixed, {400, 400}, {300, 300});
  Events().PointerDown(0, RingCentre(j) + Vec2{RingRadius(j), 0});
  Frame();
  ASSERT_NEAR(j->Horizontal(), 1, 1e-3f);
  // No release is sent and no frame is run: the stick must let go within SetActive itself.
  j->entity().SetActive(false);
  EXPECT_FALSE(j->Held());
  EXPECT_EQ(j->Direction(), Vec2{});
}

}  // namespace
}  // namespace km
