#pragma once
// The character shop: two tabs, the rider's suits (`SkinItem` cards) and the four wearables
// (`WearItem` cards), bought with coins and put in use like the bikes. The rider in the
// menu's showroom and in the ride wears the choice (game/panels/wear_equip.h).
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/panels/skin_item.h"
#include "game/ui/base_panel.h"

namespace km::game {

// A wearable's card: a `SkinItem` whose buttons reach the character shop's BuyWear and
// UseWear.
class WearItem : public SkinItem {
 public:
  KM_COMPONENT(WearItem)

 protected:
  void OnBuy() override;
  void OnUse() override;
};

class ShopPanel : public BasePanel, public ItemShop {
 public:
  KM_PANEL(ShopPanel)
  Ref<Text> coins;
  Ref<Button> CloseBtn, RoleBtn, WearBtn, GetCoinsBtn;
  Ref<Entity> RoleForm, WearForm;
  std::vector<Ref<SkinItem>> skinItems;
  std::vector<Ref<SkinItem>> wearItems;  // WearItem cards

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  void ChangeRoleForm();
  void ChangeWearForm();
  void ChangeCoins();
  void Buy(int id) override;
  void Use(int id) override;
  void BuyWear(int id) override;
  void UseWear(int id) override;
  void RefItem();
  void RefWearItem();
};

}  // namespace km::game
