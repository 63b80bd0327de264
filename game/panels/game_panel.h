#pragma once
// The display over the ride: four touch buttons that write the ride's commands record (the
// bike reads it every physics step) and the pause button. `steerInput` and `motorInput` are
// the display's own last button events, which it writes into the record as they happen.
// It also plays the engine sound, bound to the throttle command, and takes the pause asked
// for by a key: the pause dialog opens while the pause button
// is enabled, and a second ask resumes.
#include "game/panels/motor_sound.h"
#include "game/ride/touch_button.h"
#include "game/ui/base_panel.h"

namespace km::game {

class GamePanel : public BasePanel {
 public:
  KM_PANEL(GamePanel)
  Ref<TouchButton> pauseBtn;
  Ref<TouchButton> leftBtn;
  Ref<TouchButton> rightBtn;
  Ref<TouchButton> accelBtn;
  Ref<TouchButton> barkeBtn;
  float steerInput = 0;  // -1 left, 1 right, 0 none
  float motorInput = 0;  // 1 throttle, -1 brake, 0 none

  void VisitFields(FieldVisitor& v) override;
  void Init() override;
  void OnUpdate() override;
  void OnDisable() override;
  // Only activates the panel: the display appears at once, with no opening animation.
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;
  bool CheckLayout() override;
  // The looping engine sound for the current throttle. The display plays it while a ride
  // runs, swapping the loops as the throttle changes (motor_sound.h).
  void PlayMotorSound();
  const MotorSound& Motor() const { return motor_; }

 private:
  void SetSteer(float value);
  void SetMotor(float value);
  void OpenPause();
  void TakePause(RideCommands& commands);
  MotorSound motor_;
  RideCommands* commands_ = nullptr;  // the engine's records, found once
  RideGauges* gauges_ = nullptr;
  RideCommands& Commands();
};

}  // namespace km::game
