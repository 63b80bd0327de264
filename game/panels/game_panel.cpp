#include "game/panels/game_panel.h"

#include "game/audio/bk_music.h"
#include "game/panels/pause_panel.h"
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
