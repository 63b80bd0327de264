/*
 * Hands WatchForReward the messages in both languages and a callback that adds the energy first,
 * then has the main panel, if there is one, redraw it.
 */
#include "game/panels/brawn_panel.h"

#include "game/panels/main_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(BrawnPanel);

void BrawnPanel::GetBrawn() {
  WatchForReward({kPanelName, "Brawns", "恭喜成功领取10体力!",
                  "Congratulations on successfully get 10 brawns!", "领取体力失败!",
                  "Failed to collect brawns!", [] {
                    BrawnManager::Instance().AddBrawns(10);  // a reward: past the cap
                    if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) main->ChangeBrawn();
                  }});
}

}  // namespace km::game
