#include "game/panels/win_panel.h"

#include "engine/core/engine.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(WinPanel);

void WinPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("nextBtn", nextBtn);
  v.Field("restartBtn", restartBtn);
  v.Field("homeBtn", homeBtn);
}

bool WinPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(nextBtn), "nextBtn") && ok;
  ok = Require(bool(restartBtn), "restartBtn") && ok;
  ok = Require(bool(homeBtn), "homeBtn") && ok;
  return ok;
}

void WinPanel::Init() {
  BindWithSound(nextBtn.Get(), [this] { Next(); });
  BindWithSound(restartBtn.Get(), [this] { Restart(); });
  BindWithSound(homeBtn.Get(), [this] { GoHome(); });
}

void WinPanel::ShowPanel() {
  BasePanel::ShowPanel();
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Win");
  BrawnManager& store = BrawnManager::Instance();
  if (store.tempLevelId >= store.Levels()) store.NextLevel();
  AdShow::AdWin();
  ClientIdeSystem::Control("onReqOperate", 3);
}

void WinPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdInGame();
}

void WinPanel::Next() {
  Time::SetTimeScale(1);
  // The loading scene reads the level when it starts, after this frame: advancing it once
  // the ride is sure to start keeps the level when energy is short.
  if (!EnterRideFromPanel()) return;
  BrawnManager& store = BrawnManager::Instance();
  store.tempLevelId = NextLevelId(store.tempLevelId);
  AdShow::AdInGame();
}

void WinPanel::Restart() { RestartRideFromPanel(); }

void WinPanel::GoHome() { GoHomeFromPanel(); }

}  // namespace km::game
