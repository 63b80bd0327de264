/*
 * Runs the finish screen and its three buttons. ShowPanel writes the times, plays the win sound
 * and opens the next level in BrawnManager; Next later moves tempLevelId on, so the unlock still
 * compares the level just ridden. The times come from RideTimes, which BestRides fills when a
 * recorded ride finishes.
 */
#include "game/panels/win_panel.h"

#include "engine/core/engine.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/ride_actions.h"
#include "game/panels/ride_readout.h"
#include "game/ride/ride_times.h"
#include "game/ui/language_manager.h"
#include "game/progress/brawn_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(WinPanel);

void WinPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("nextBtn", nextBtn);
  v.Field("restartBtn", restartBtn);
  v.Field("homeBtn", homeBtn);
  v.Field("rideTimeText", rideTimeText);
  v.Field("bestTimeText", bestTimeText);
}

// Require stands to the left of && so that it runs for the later buttons even when an earlier one
// is missing. The two time labels are not required, as ShowTimes copes without them.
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
  ShowTimes();
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Win");
  BrawnManager& store = BrawnManager::Instance();
  // Winning level 3 while 3 levels are open opens the fourth; winning level 2 again after that
  // changes nothing.
  if (store.tempLevelId >= store.Levels()) store.NextLevel();
  AdShow::AdWin();
  ClientIdeSystem::Control("onReqOperate", 3);
}

void WinPanel::ShowTimes() {
  const RideTimes& times = RideTimes::Of(engine());
  const Language lang = LanguageManager::mLanguage;
  if (Text* t = rideTimeText.Get()) {
    t->entity().SetActive(bool(times.ride));
    if (times.ride) t->SetText(ride::RideTimeText(*times.ride, lang));
  }
  if (Text* t = bestTimeText.Get()) {
    t->entity().SetActive(bool(times.best));
    if (times.best) t->SetText(ride::BestTimeText(*times.best, times.newBest, lang));
  }
}

void WinPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdInGame();
}

void WinPanel::Next() {
  // Set before the energy check, so time runs at normal speed even when no ride starts.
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
