/*
 * Connects the ride's two events to the pause button and the outcome panels. The service keeps no
 * panel pointers: each event looks them up again in UIManager, so it acts on the panels present at
 * that moment.
 */
#include "game/flow/ride_outcome_screens.h"

#include "engine/core/log.h"
#include "game/panels/game_panel.h"
#include "game/panels/lost_panel.h"
#include "game/panels/win_panel.h"
#include "game/ride/ride_outcome.h"
#include "game/ui/ui_manager.h"

namespace km::game {

void RideOutcomeScreens::Install(Engine& engine) {
  // A second install stops here; otherwise each event would run its handler twice.
  if (engine.GetService<RideOutcomeScreens>()) return;
  RideOutcomeScreens& screens = engine.EmplaceService<RideOutcomeScreens>();
  RideOutcomeEvents& events = RideOutcomeEvents::Of(engine);
  // Both listeners hold a reference to the service, so it has to live as long as these events can
  // fire.
  events.ended.AddListener([&screens](bool won) { screens.OnRideEnded(won); });
  events.outcome.AddListener([&screens](bool won) { screens.OnOutcome(won); });
}

namespace {
void SetPauseButton(bool enabled) {
  // The display is shown by every ride scene; a ride without it has no pause button to set.
  auto* display = dynamic_cast<GamePanel*>(UIManager::Instance().Find(GamePanel::kPanelName));
  if (TouchButton* pause = display ? display->pauseBtn.Get() : nullptr)
    pause->ButtonShowHideAndEnabled(true, enabled);
}

bool OutcomePanelOpen() {
  UIManager& ui = UIManager::Instance();
  LostPanel* lost = ui.GetPanel<LostPanel>();
  WinPanel* win = ui.GetPanel<WinPanel>();
  // A panel that exists but is hidden does not count as open.
  return (lost && lost->entity().ActiveSelf()) || (win && win->entity().ActiveSelf());
}
}  // namespace

void RideOutcomeScreens::OnRideEnded(bool) { SetPauseButton(false); }

void RideOutcomeScreens::OnOutcome(bool won) {
  if (OutcomePanelOpen()) return;
  Log::Info(won ? "游戏胜利" : "游戏失败");
  if (won) UIManager::Instance().ShowPanel<WinPanel>();
  else UIManager::Instance().ShowPanel<LostPanel>();
  SetPauseButton(true);
}

}  // namespace km::game
