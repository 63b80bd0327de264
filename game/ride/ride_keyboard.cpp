/*
 * Turns keyboard and gamepad state into writes on the shared commands record. Enabling the
 * component hooks ReadKeys into the input stage and disabling it unhooks. ReadKeys handles the
 * keys first and the pad after them, so a pad change in the same frame overrides a key. A frame
 * without a press, a release or a pad change leaves the record as it was.
 */
#include "game/ride/ride_keyboard.h"

#include "engine/input/input.h"
#include "game/ride/ride_commands.h"

namespace km::game {

KM_REGISTER_COMPONENT(RideKeyboard);

PadRide RideFromPad(const Gamepads& pads) {
  PadRide r;
  float x = pads.Axis(PadAxis::LeftX);
  bool left = pads.Button(PadButton::DpadLeft) || x < -0.5f;
  bool right = pads.Button(PadButton::DpadRight) || x > 0.5f;
  // Left and right held together cancel out and leave steer at its default 0.
  if (left != right) r.steer = left ? -1 : 1;
  bool gas = pads.Axis(PadAxis::TriggerRight) > 0.5f || pads.Button(PadButton::A);
  bool brake = pads.Axis(PadAxis::TriggerLeft) > 0.5f || pads.Button(PadButton::B) ||
               pads.Button(PadButton::X);
  // Both held: the brake wins, as a rider's hand on the lever would.
  if (brake) r.motor = -1;
  else if (gas) r.motor = 1;
  return r;
}

void RideKeyboard::VisitFields(FieldVisitor&) {}

void RideKeyboard::OnEnable() {
  // A nonzero id means the hook is already in place, so a repeated enable does not add a second
  // one.
  if (hook_ == 0) hook_ = engine().AddStageHook(Stage::Input, [this] { ReadKeys(); });
}

void RideKeyboard::OnDisable() {
  if (hook_ != 0) engine().RemoveStageHook(hook_);
  // With the last pad state back at zero, a stick still held at the next enable counts as a change
  // and is written again.
  lastPad_ = {};
  hook_ = 0;
}

void RideKeyboard::ReadKeys() {
  if (!input_) input_ = engine().GetService<InputService>();
  InputService* in = input_;
  if (!in) return;
  if (!commands_) commands_ = &RideCommands::Of(engine());
  RideCommands& commands = *commands_;
  auto down = [in](Key a, Key b) { return in->GetKeyDown(a) || in->GetKeyDown(b); };
  // Released only when neither key of the pair is still held.
  auto up = [in](Key a, Key b) {
    return (in->GetKeyUp(a) || in->GetKeyUp(b)) && !in->GetKey(a) && !in->GetKey(b);
  };
  auto drive = [&](float& command, Key a, Key b, float pressed) {
    if (down(a, b)) command = pressed;
    else if (up(a, b)) command = 0;
  };
  // Later calls win on a shared command: Left and Right pressed in the same frame leave steerInput
  // at 1.
  drive(commands.steerInput, Key::Left, Key::A, -1);
  drive(commands.steerInput, Key::Right, Key::D, 1);
  drive(commands.motorInput, Key::Up, Key::W, 1);
  drive(commands.motorInput, Key::Down, Key::S, -1);
  if (down(Key::Escape, Key::P)) commands.pauseRequested = true;

  const Gamepads& pads = in->Pads();
  PadRide pad = RideFromPad(pads);
  // Steer and motor are compared separately, so moving the stick does not overwrite a motor
  // command set by a key.
  if (pad.steer != lastPad_.steer) commands.steerInput = pad.steer;
  if (pad.motor != lastPad_.motor) commands.motorInput = pad.motor;
  lastPad_ = pad;
  if (pads.ButtonDown(PadButton::Start)) commands.pauseRequested = true;
}

}  // namespace km::game
