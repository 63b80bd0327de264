#include "game/ride/ride_links.h"

#include "engine/store/prefs.h"
#include "game/audio/bk_music.h"
#include "game/panels/game_panel.h"
#include "game/panels/lost_panel.h"
#include "game/panels/win_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game::ride {

void ReadDisplayInputs(float& motorInput, float& steerInput) {
  if (GamePanel* display = UIManager::Instance().GetPanel<GamePanel>()) {
    motorInput = display->motorInput;
    steerInput = display->steerInput;
  }
}

TouchButton* DisplayPauseButton() {
  GamePanel* display = UIManager::Instance().GetPanel<GamePanel>();
  return display ? display->pauseBtn.Get() : nullptr;
}

int CurrentBikeNumber() { return Prefs::GetInt("CurrentBikeNum", 0); }

void PlayImpactSound() {
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Impact1");
}

bool OutcomePanelOpen() {
  UIManager& ui = UIManager::Instance();
  LostPanel* lost = ui.GetPanel<LostPanel>();
  WinPanel* win = ui.GetPanel<WinPanel>();
  return (lost && lost->entity().ActiveSelf()) || (win && win->entity().ActiveSelf());
}

void ShowWinPanel() { UIManager::Instance().ShowPanel<WinPanel>(); }
void ShowLostPanel() { UIManager::Instance().ShowPanel<LostPanel>(); }

}  // namespace km::game::ride
