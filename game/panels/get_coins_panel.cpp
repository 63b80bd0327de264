#include "game/panels/get_coins_panel.h"

#include "game/panels/garage_panel.h"
#include "game/panels/main_panel.h"
#include "game/panels/shop_panel.h"
#include "game/panels/skin_shop_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GetCoinsPanel);

void GetCoinsPanel::GetCoins() {
  WatchForReward({kPanelName, "Coins", "恭喜成功领取5000金币!",
                  "Congratulations on successfully get 5000 coins!", "领取金币失败!",
                  "Failed to collect coins!", [] {
                    BrawnManager::Instance().AddCoins(5000);
                    UIManager& ui = UIManager::Instance();
                    if (auto* main = ui.GetPanel<MainPanel>()) main->ChangeCoins();
                    // The open shops and the garage show the new balance too (Find: a
                    // panel not made yet is not made for this).
                    if (auto* p = dynamic_cast<SkinShopPanel*>(ui.Find(SkinShopPanel::kPanelName))) p->ChangeCoins();
                    if (auto* p = dynamic_cast<ShopPanel*>(ui.Find(ShopPanel::kPanelName))) p->ChangeCoins();
                    if (auto* p = dynamic_cast<GaragePanel*>(ui.Find(GaragePanel::kPanelName))) p->ChangeCoins();
                  }});
}

}  // namespace km::game
