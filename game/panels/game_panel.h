#pragma once
// The display over the ride: four touch buttons that write the ride's commands record (the
// bike reads it every physics step) and the pause button. `steerInput` and `motorInput` are
// the display's own last button events, which it writes into the record as they happen.
// It also plays the engine sound, bound to the throttle command, and takes the pause asked
// for by a key: the pause dialog opens while the pause button
// is enabled, and a second ask resumes. Along the top it reads out the ride: the level's
// name and number, the checkpoints passed of those needed, the speed and the distance
// (texts in ride_readout.h), each text set again only when what it shows changes.
#include "engine/ui/text.h"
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
  Ref<Text> levelText;       // "Level 3 · Sunset Coast"
  Ref<Text> checkpointText;  // "Checkpoints 1/3"
  Ref<Text> speedText;       // "42 km/h"
  Ref<Text> distanceText;    // "120 m"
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
  void UpdateReadout();
  Ref<class KestrelMotorcycleController> bike_;
  // What the texts show now; -1 until first shown, so the first update writes them all.
  struct Shown {
    long long speed = -1, metres = -1;
    int passed = -1, needed = -1, level = -1, lang = -1;
  } shown_;
};

}  // namespace km::game
