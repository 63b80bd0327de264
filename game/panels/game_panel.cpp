#include "game/panels/game_panel.h"

#include "game/audio/bk_music.h"
#include "game/panels/pause_panel.h"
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

void GamePanel::Init() {
  // Each value holds the last event: a release zeroes it even while the other button of
  // the pair is still held.
  if (TouchButton* b = leftBtn.Get()) {
    b->onPointerDown.AddListener([this] { steerInput = -1; });
    b->onPointerUp.AddListener([this] { steerInput = 0; });
  }
  if (TouchButton* b = rightBtn.Get()) {
    b->onPointerDown.AddListener([this] { steerInput = 1; });
    b->onPointerUp.AddListener([this] { steerInput = 0; });
  }
  if (TouchButton* b = accelBtn.Get()) {
    b->onPointerDown.AddListener([this] { motorInput = 1; });
    b->onPointerUp.AddListener([this] { motorInput = 0; });
  }
  if (TouchButton* b = barkeBtn.Get()) {
    b->onPointerDown.AddListener([this] { motorInput = -1; });
    b->onPointerUp.AddListener([this] { motorInput = 0; });
  }
  if (TouchButton* b = pauseBtn.Get()) {
    b->onPointerUp.AddListener([] {
      UIManager::Instance().ShowPanel<PausePanel>();
      if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
    });
  }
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
