#pragma once
// The desktop's keys for the display's buttons: arrows or WASD press and release the left,
// right, accelerate and brake buttons, Escape or P taps pause. Each key goes through the UI
// event system at its button's centre, as a finger of its own, so the buttons see exactly
// what a touch would give them.
#include "engine/assets/registry.h"
#include "game/ride/touch_button.h"

namespace km::game {

class RideKeyboard : public Component {
 public:
  KM_COMPONENT(RideKeyboard)
  Ref<TouchButton> leftBtn, rightBtn, accelBtn, brakeBtn, pauseBtn;
  // Pointer ids used for the keys (well above any real finger).
  static constexpr int kFirstPointer = 900;

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Drive(int slot, TouchButton* button, bool down, bool up);
  bool held_[4] = {};
};

}  // namespace km::game
