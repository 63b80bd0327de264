#pragma once
// The desktop's keys for the ride: arrows or WASD write the ride's commands record as the
// display's buttons do (a press sets the command, the release of the last key of the pair
// sets 0), Escape or P asks for the pause (the display opens the dialog, or resumes it).
// The keys are read right after the input stage, so a key reaches the bike in the physics
// steps of the same frame. It lives on the display's layout: hidden display, no keys.
#include "engine/assets/registry.h"
#include "engine/core/engine.h"

namespace km {
class InputService;
}

namespace km::game {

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
};

}  // namespace km::game
