/*
 * Ties the time scale to the pause dialog: 0 when it is shown, 1 when it is hidden. Resume only
 * closes the dialog through the manager and leaves the time scale to HidePanel. Restart and home
 * go to the shared ride actions, which set the scale to 1 themselves.
 */
#include "game/panels/pause_panel.h"

#include "engine/core/engine.h"
#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(PausePanel);

void PausePanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("restartBtn", restartBtn);
  v.Field("homeBtn", homeBtn);
  v.Field("resumeBtn", resumeBtn);
}

bool PausePanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(restartBtn), "restartBtn") && ok;
  ok = Require(bool(homeBtn), "homeBtn") && ok;
  ok = Require(bool(resumeBtn), "resumeBtn") && ok;
  return ok;
}

void PausePanel::Init() {
  BindWithSound(restartBtn.Get(), [this] { Restart(); });
  BindWithSound(homeBtn.Get(), [this] { GoHome(); });
  BindWithSound(resumeBtn.Get(), [this] { Resume(); });
}

void PausePanel::ShowPanel() {
  BasePanel::ShowPanel();
  Time::SetTimeScale(0);
  AdShow::AdPause();
}

void PausePanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  // Not tied to cellBack: game time runs again as soon as the base call returns.
  Time::SetTimeScale(1);
  AdShow::AdInGame();
}

void PausePanel::Resume() { UIManager::Instance().HidePanel<PausePanel>(); }

void PausePanel::Restart() { RestartRideFromPanel(); }

void PausePanel::GoHome() { GoHomeFromPanel(); }

}  // namespace km::game
