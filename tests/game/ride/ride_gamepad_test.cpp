// Gamepads in the ride: SDL's game controller API (through a virtual pad, no hardware) feeds
// the input's pads, and the ride's keys component writes the same commands record the
// buttons and keys write; hot-plugging; the pad-to-command rules as a table.
#include <SDL2/SDL.h>

#include "engine/input/sdl_input.h"
#include "game/ride/ride_keyboard.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

TEST(RideFromPad, StickDpadTriggersAndFaceButtons) {
  struct Case {
    const char* name;
    float stickX, rt, lt;
    std::vector<PadButton> held;
    PadRide expect;
  };
  const Case cases[] = {
      {"at rest", 0, 0, 0, {}, {0, 0}},
      {"stick a little left is no steer", -0.4f, 0, 0, {}, {0, 0}},
      {"stick past half left", -0.6f, 0, 0, {}, {-1, 0}},
      {"stick right", 0.9f, 0, 0, {}, {1, 0}},
      {"d-pad left", 0, 0, 0, {PadButton::DpadLeft}, {-1, 0}},
      {"d-pad both ways is no steer", 0, 0, 0, {PadButton::DpadLeft, PadButton::DpadRight}, {0, 0}},
      {"right trigger", 0, 0.8f, 0, {}, {0, 1}},
      {"A", 0, 0, 0, {PadButton::A}, {0, 1}},
      {"left trigger brakes", 0, 0, 0.7f, {}, {0, -1}},
      {"B brakes", 0, 0, 0, {PadButton::B}, {0, -1}},
      {"X brakes", 0, 0, 0, {PadButton::X}, {0, -1}},
      {"gas and brake together: brake", 0, 1, 1, {}, {0, -1}},
      {"steer and gas together", 1, 1, 0, {}, {1, 1}},
  };
  for (const Case& c : cases) {
    Gamepads pads;
    pads.QueueConnected(7);
    pads.QueueAxis(7, PadAxis::LeftX, c.stickX);
    pads.QueueAxis(7, PadAxis::TriggerRight, c.rt);
    pads.QueueAxis(7, PadAxis::TriggerLeft, c.lt);
    for (PadButton b : c.held) pads.QueueButton(7, b, true);
    pads.Update();
    PadRide r = RideFromPad(pads);
    EXPECT_EQ(r.steer, c.expect.steer) << c.name;
    EXPECT_EQ(r.motor, c.expect.motor) << c.name;
  }
}

TEST(Gamepads, TwoPadsCombineAndAnUnpluggedPadLetsGo) {
  Gamepads pads;
  pads.QueueConnected(1);
  pads.QueueConnected(2);
  pads.QueueButton(1, PadButton::A, true);
  pads.QueueAxis(2, PadAxis::LeftX, -0.8f);
  pads.QueueAxis(1, PadAxis::LeftX, 0.3f);
  pads.Update();
  EXPECT_EQ(pads.Count(), 2);
  EXPECT_TRUE(pads.Button(PadButton::A));
  EXPECT_TRUE(pads.ButtonDown(PadButton::A));
  EXPECT_FLOAT_EQ(pads.Axis(PadAxis::LeftX), -0.8f) << "the largest value of any pad";
  pads.Update();
  EXPECT_FALSE(pads.ButtonDown(PadButton::A)) << "a press is one frame";
  pads.QueueRemoved(1);
  pads.QueueAxis(3, PadAxis::LeftX, 1);  // a pad never connected is ignored
  pads.QueueAxis(2, PadAxis::TriggerLeft, std::numeric_limits<float>::quiet_NaN());
  pads.Update();
  EXPECT_FALSE(pads.Button(PadButton::A));
  EXPECT_TRUE(pads.ButtonUp(PadButton::A));
  EXPECT_FLOAT_EQ(pads.Axis(PadAxis::LeftX), -0.8f);
  EXPECT_EQ(pads.Axis(PadAxis::TriggerLeft), 0) << "a non-finite value is dropped";
}

// The ride through SDL: a virtual game controller plugged in, its trigger and stick moved,
// SDL's events handed to the backend as the window loop does.
class RidePad : public RideTest {
 protected:
  void SetUp() override {
    // The input stage first, as the window does, so the ride's key hook reads this frame.
    engine.Service<InputService>().Attach(engine);
    ASSERT_NE(Load("Level1"), nullptr);
    sdl = std::make_unique<SdlInput>(engine.Service<InputService>());
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Pump();
  }
  void TearDown() override {
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    Pump();
    sdl.reset();
  }
  // SDL's pending events to the backend, then one frame.
  void Pump() {
    SDL_Event e;
    SDL_GameControllerUpdate();
    while (SDL_PollEvent(&e)) sdl->Handle(e);
    Frame();
  }
  SDL_Joystick* Joystick() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickIsVirtual(i)) return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    return nullptr;
  }
  std::unique_ptr<SdlInput> sdl;
  int device = -1;
};

TEST_F(RidePad, ATriggerAndTheStickRideTheBikeThroughTheSameRecord) {
  InputService& in = engine.Service<InputService>();
  ASSERT_EQ(in.Pads().Count(), 1) << "the plugged pad is seen";
  SDL_Joystick* joy = Joystick();
  ASSERT_NE(joy, nullptr);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Pump();
  EXPECT_EQ(Commands().motorInput, 1);
  Frames(120);
  EXPECT_GT(bike->Speed, 20) << "the pad's throttle reached the bike";
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Pump();
  EXPECT_EQ(Commands().steerInput, -1);
  EXPECT_EQ(bike->steerInput, -1);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Pump();
  EXPECT_EQ(Commands().steerInput, 0) << "the stick back at rest writes 0 once";
  // A key press after that is not undone by the pad at rest.
  in.QueueKey(Key::Left, true);
  Frames(2);
  EXPECT_EQ(Commands().steerInput, -1);
  in.QueueKey(Key::Left, false);
  Frames(1);
  // Start asks for the pause.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
  Pump();
  Frames(2);
  EXPECT_EQ(engine.time().timeScale, 0) << "the pause dialog stops the ride";
  // Unplugged while the trigger is held: the pad lets go of the throttle.
  SDL_JoystickDetachVirtual(device);
  device = -1;
  Pump();
  EXPECT_EQ(in.Pads().Count(), 0);
  EXPECT_EQ(Commands().motorInput, 0);
}

}  // namespace
}  // namespace km::game::testing
