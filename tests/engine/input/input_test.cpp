/*
 * Scripted key, mouse and finger events are fed to an engine and read back through its input
 * service. Events queued on the script take effect at the next Frame, so the tests queue first,
 * run a frame and then assert. A transition such as key down, key up or a touch phase is visible
 * for that one frame, while held state lasts across frames. The last test needs no engine and
 * checks the key name table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

namespace km {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void Frame(double dt = 0.1) { engine.Frame(dt); }
  // Declared first because script and in are both initialized from the engine; members are built
  // in declaration order.
  Engine engine;
  ScriptedInput script{engine};
  InputService& in = engine.Service<InputService>();
};

TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
  script.Press(Key::Space);
  Frame();
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKey(Key::Space));
  Frame();
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKey(Key::Space));
  script.Release(Key::Space);
  Frame();
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_FALSE(in.GetKey(Key::Space));
  Frame();
  EXPECT_FALSE(in.GetKeyUp(Key::Space));
}

// The release is held back one frame, so a tap shorter than a frame still gives a full down, held
// and up sequence.
TEST_F(InputTest, APressAndReleaseInOneFrameIsStillSeen) {
  script.Press(Key::Return);
  script.Release(Key::Return);
  Frame();
  EXPECT_TRUE(in.GetKeyDown(Key::Return));
  EXPECT_TRUE(in.GetKey(Key::Return));
  Frame();
  EXPECT_TRUE(in.GetKeyUp(Key::Return));
  EXPECT_FALSE(in.GetKey(Key::Return));
}

TEST_F(InputTest, AxesSmoothTowardTheKeysAndFallBackWithGravity) {
  // Horizontal: sensitivity and gravity 3 per second, snapping through zero.
  script.Press(Key::Right);
  struct Step {
    double dt;
    float want;
  };
  // The axis moves by 3 * dt: 0.1 s gives 0.3, then 0.6, and the 0.2 s frame would reach 1.2 but
  // is clamped to 1. The raw axis skips smoothing and reads 1 from the first frame.
  for (Step s : {Step{0.1, 0.3f}, Step{0.1, 0.6f}, Step{0.2, 1.0f}, Step{0.1, 1.0f}}) {
    Frame(s.dt);
    EXPECT_NEAR(in.GetAxis("Horizontal"), s.want, 1e-5);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
  }
  // The opposite key snaps through zero at once, then rises the other way.
  script.Release(Key::Right);
  script.Press(Key::A);
  Frame(0.1);
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-5);
  script.Release(Key::A);
  // With no key held, gravity takes 3 * 0.05 = 0.15 off the -0.3.
  Frame(0.05);
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.15f, 1e-5);
  // This frame could move 0.3 but only 0.15 is left, so the axis must stop at exactly 0 instead of
  // crossing it.
  Frame(0.1);
  EXPECT_EQ(in.GetAxis("Horizontal"), 0);
  // Both directions held cancel out.
  script.Press(Key::W);
  script.Press(Key::S);
  Frame(0.1);
  EXPECT_EQ(in.GetAxisRaw("Vertical"), 0);
  EXPECT_EQ(in.GetAxis("Vertical"), 0);
  // Jump jumps.
  script.Press(Key::Space);
  // Going from 0 to 1 within 0.016 s takes a rate of at least 62.5 per second, so this axis acts
  // like a switch.
  Frame(0.016);
  EXPECT_EQ(in.GetAxis("Jump"), 1);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
}

TEST_F(InputTest, UnknownAxesReadZeroAndAreLogged) {
  LogCapture log;
  EXPECT_EQ(in.GetAxis("Throttle"), 0);
  EXPECT_EQ(in.GetAxisRaw("Throttle"), 0);
  EXPECT_TRUE(log.Contains("no axis named 'Throttle'"));
}

TEST_F(InputTest, TheMouseIsOneFingerAndThePointer) {
  script.MouseDown({100, 50});
  Frame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{100, 50}));
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  ASSERT_EQ(in.PointerEvents().size(), 1u);
  EXPECT_EQ(in.PointerEvents()[0].type, PointerEvent::Type::Down);
  // The pointer event from the mouse carries id -1, a separate numbering from the touch fingerId.
  EXPECT_EQ(in.PointerEvents()[0].pointerId, -1);
  EXPECT_EQ(in.PointerEvents()[0].position, (Vec2{100, 50}));
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  script.MouseMove({110, 60});
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{10, 10}));
  script.MouseUp({110, 60});
  Frame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays listed for the frame that reports it and is dropped in the next.
  Frame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(InputTest, ScreenFingersAndTheMouseFingerKeepTheirOwnIds) {
  script.FingerDown(0, {10, 10});
  script.MouseDown({300, 300});
  script.FingerDown(1, {20, 20});
  Frame();
  ASSERT_EQ(in.TouchCount(), 3);
  std::vector<int> ids;
  for (auto& t : in.Touches()) ids.push_back(t.fingerId);
  // Sorted because the test fixes the set of ids, not the order in which touches are listed.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  // A finger lifted in the frame it landed still shows its Began first.
  script.FingerUp(1, {20, 20});
  script.FingerDown(3, {40, 40});
  script.FingerUp(3, {40, 40});
  Frame();
  auto phaseOf = [&](int id) {
    for (auto& t : in.Touches())
      if (t.fingerId == id) return t.phase;
    // A missing finger reads as Canceled, which no check below expects, so its absence fails the
    // test.
    return TouchPhase::Canceled;
  };
  EXPECT_EQ(phaseOf(1), TouchPhase::Ended);
  EXPECT_EQ(phaseOf(3), TouchPhase::Began);
  Frame();
  EXPECT_EQ(phaseOf(3), TouchPhase::Ended);
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
  script.Press(Key::Left);
  script.FingerDown(0, {5, 5});
  script.MouseDown({50, 50});
  Frame();
  // The release is queued like other events, so nothing changes until the next Frame. Keys then
  // report a normal key up, while touches end as Canceled, not Ended.
  in.QueueReleaseAll();
  Frame();
  EXPECT_FALSE(in.GetKey(Key::Left));
  EXPECT_TRUE(in.GetKeyUp(Key::Left));
  EXPECT_FALSE(in.GetMouseButton(0));
  for (auto& t : in.Touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(in.TouchCount(), 0);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
}

TEST(KeyNames, RoundTripAndAliases) {
  // Going from key to name and back fails if a key has no name or shares one with another key.
  for (int k = 1; k < int(Key::Count); ++k) EXPECT_EQ(KeyFromName(KeyName(Key(k))), Key(k));
  EXPECT_EQ(KeyFromName("Enter"), Key::Return);
  EXPECT_EQ(KeyFromName("ESC"), Key::Escape);
  EXPECT_EQ(KeyFromName("nonsense"), Key::None);
}

}  // namespace
}  // namespace km
