#include "game/panels/game_panel.h"

#include <cmath>

#include "game/audio/bk_music.h"
#include "game/panels/pause_panel.h"
#include "game/panels/ride_readout.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ui/language_manager.h"
#include "game/ride/ride_commands.h"
#include "game/ride/touch_button_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GamePanel);

void GamePanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("pauseBtn", pauseBtn);
  v.Field("leftBtn", leftBtn);
  v.Field("rightBtn", rightBtn);
  v.Field("accelBtn", accelBtn);
  v.Field("barkeBtn", barkeBtn);
  v.Field("levelText", levelText);
  v.Field("checkpointText", checkpointText);
  v.Field("speedText", speedText);
  v.Field("distanceText", distanceText);
  v.Field("steerInput", steerInput);
  v.Field("motorInput", motorInput);
}

bool GamePanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(pauseBtn), "pauseBtn") && ok;
  ok = Require(bool(leftBtn), "leftBtn") && ok;
  ok = Require(bool(rightBtn), "rightBtn") && ok;
  ok = Require(bool(accelBtn), "accelBtn") && ok;
  ok = Require(bool(barkeBtn), "barkeBtn") && ok;
  ok = Require(bool(levelText), "levelText") && ok;
  ok = Require(bool(checkpointText), "checkpointText") && ok;
  ok = Require(bool(speedText), "speedText") && ok;
  ok = Require(bool(distanceText), "distanceText") && ok;
  return ok;
}

RideCommands& GamePanel::Commands() {
  if (!commands_) commands_ = &RideCommands::Of(engine());
  return *commands_;
}

void GamePanel::SetSteer(float value) {
  steerInput = value;
  Commands().steerInput = value;
}

void GamePanel::SetMotor(float value) {
  motorInput = value;
  Commands().motorInput = value;
}

void GamePanel::OpenPause() {
  UIManager::Instance().ShowPanel<PausePanel>();
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
}

void GamePanel::Init() {
  // Each value holds the last event: a release zeroes it even while the other button of
  // the pair is still held.
  if (TouchButton* b = leftBtn.Get()) {
    b->onPointerDown.AddListener([this] { SetSteer(-1); });
    b->onPointerUp.AddListener([this] { SetSteer(0); });
  }
  if (TouchButton* b = rightBtn.Get()) {
    b->onPointerDown.AddListener([this] { SetSteer(1); });
    b->onPointerUp.AddListener([this] { SetSteer(0); });
  }
  if (TouchButton* b = accelBtn.Get()) {
    b->onPointerDown.AddListener([this] { SetMotor(1); });
    b->onPointerUp.AddListener([this] { SetMotor(0); });
  }
  if (TouchButton* b = barkeBtn.Get()) {
    b->onPointerDown.AddListener([this] { SetMotor(-1); });
    b->onPointerUp.AddListener([this] { SetMotor(0); });
  }
  if (TouchButton* b = pauseBtn.Get()) b->onPointerUp.AddListener([this] { OpenPause(); });
  // The screen's fingers: each held button shows its pressed colour, one finger per button,
  // a finger on a covered button takes nothing. The commands come from the pointer path.
  if (!GetComponent<TouchButtonManager>()) {
    auto* manager = entity().AddComponent<TouchButtonManager>();
    for (auto* ref : {&leftBtn, &rightBtn, &accelBtn, &barkeBtn, &pauseBtn})
      if (TouchButton* b = ref->Get()) manager->touchButtons.push_back(Ref<TouchButton>(b));
  }
}

void GamePanel::OnUpdate() {
  RideCommands& commands = Commands();
  if (!gauges_) gauges_ = &RideGauges::Of(engine());
  // The display's values follow the ride's commands, whichever device wrote them.
  motorInput = commands.motorInput;
  steerInput = commands.steerInput;
  const bool timeStopped = engine().time().timeScale <= 0;
  motor_.Update(BKMusic::Instance(), commands, *gauges_, timeStopped,
                [this] { PlayMotorSound(); });
  TakePause(commands);
  UpdateReadout();
}

void GamePanel::UpdateReadout() {
  // The bike of the scene, found once per ride (the reference empties with its scene); a
  // display without one reads a standing start.
  if (!bike_) bike_ = engine().FindObjectOfType<KestrelMotorcycleController>();
  const KestrelMotorcycleController* bike = bike_.Get();
  const Language lang = LanguageManager::mLanguage;
  const int langId = int(lang);
  const long long speed = bike ? (long long)std::lround(std::fabs(bike->Speed)) : 0;
  const float counter = bike ? bike->metre : 0;
  const long long metres = ride::MetresRidden(counter);
  const int passed = bike ? bike->gecilenpointSayisi : 0;
  const int needed = bike ? bike->pointSayisi : 0;
  const bool langChanged = langId != shown_.lang;
  // The level is the scene's own ("Level3"), whatever ride choice was recorded before it.
  const int level = ride::LevelOfScene(engine().ActiveScene().Name());
  if (Text* t = levelText.Get(); t && (langChanged || level != shown_.level)) {
    t->SetText(ride::LevelTitle(level, level > 0 ? 1 : 0, lang));
    shown_.level = level;
  }
  if (Text* t = checkpointText.Get();
      t && (langChanged || passed != shown_.passed || needed != shown_.needed)) {
    t->SetText(ride::CheckpointText(passed, needed, lang));
    shown_.passed = passed;
    shown_.needed = needed;
  }
  if (Text* t = speedText.Get(); t && speed != shown_.speed) {
    t->SetText(ride::SpeedText(float(speed)));
    shown_.speed = speed;
  }
  if (Text* t = distanceText.Get(); t && (langChanged || metres != shown_.metres)) {
    t->SetText(ride::DistanceText(counter, lang));
    shown_.metres = metres;
  }
  shown_.lang = langId;
}

void GamePanel::TakePause(RideCommands& commands) {
  if (!commands.TakePause()) return;
  // A pause asked for by a key: the dialog's own keys resume it; otherwise the pause button
  // decides, as a finger on it would (not while the ride's end has it disabled).
  BasePanel* open = UIManager::Instance().Find(PausePanel::kPanelName);
  if (auto* dialog = dynamic_cast<PausePanel*>(open); dialog && dialog->entity().ActiveSelf()) {
    dialog->Resume();
    return;
  }
  TouchButton* b = pauseBtn.Get();
  if (b && b->isEnabled && b->GetBtnActiveFlag()) OpenPause();
}

void GamePanel::OnDisable() {
  BasePanel::OnDisable();
  // A hidden display leaves no command held.
  if (auto* commands = engine().GetService<RideCommands>()) commands->Clear();
  steerInput = motorInput = 0;
  motor_.Stop(BKMusic::Instance());
}

void GamePanel::ShowPanel() { entity().SetActive(true); }

void GamePanel::HidePanel(std::function<void()> cellBack) {
  entity().SetActive(false);
  BasePanel::HidePanel(std::move(cellBack));
}

void GamePanel::PlayMotorSound() {
  if (BKMusic* m = BKMusic::Instance())
    m->PlayLoopingSound(motorInput > 0 ? "Sounds/BikeLoop" : "Sounds/Bosta");
}

}  // namespace km::game
