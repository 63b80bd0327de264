#pragma once
// The desktop's keys for the ride: arrows or WASD write the ride's commands record as the
// display's buttons do (a press sets the command, the release of the last key of the pair
// sets 0), Escape or P asks for the pause (the display opens the dialog, or resumes it).
// The keys are read right after the input stage, so a key reaches the bike in the physics
// steps of the same frame. It lives on the display's layout: hidden display, no keys.
//
// Gamepads write the same record in the same place: the left stick or the d-pad steers, the
// right trigger or A accelerates, the left trigger, B or X brakes, Start asks for the pause.
// The pad writes only when its own command changes (a stick back at rest writes 0 once), so
// keys, buttons and a pad at rest do not fight: the record holds the last change written.
#include "engine/input/gamepad.h"
#include "engine/assets/registry.h"
#include "engine/core/engine.h"

namespace km {
class InputService;
}

namespace km::game {

// The steering and drive a pad's state asks for (-1, 0, +1 each); the stick counts past half.
struct PadRide {
  float steer = 0, motor = 0;
  bool operator==(const PadRide&) const = default;
};
PadRide RideFromPad(const Gamepads& pads);

class RideKeyboard : public Component {
 public:
  KM_COMPONENT(RideKeyboard)

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  // Reads this frame's keys into the commands record (called from the input stage).
  void ReadKeys();

 private:
  Engine::HookId hook_ = 0;
  InputService* input_ = nullptr;    // found once: services live as long as the engine
  struct RideCommands* commands_ = nullptr;
  PadRide lastPad_;
};

}  // namespace km::game
