#pragma once
// The bike shop the main menu's shop button opens: one card per motorcycle with its price and
// a buy, use or in-use control. Its states are the garage's (game/progress/item_states.h), so
// a bike bought or chosen here is owned or in use in the garage and in the ride.
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/panels/skin_item.h"
#include "game/progress/item_states.h"
#include "game/ui/base_panel.h"

namespace km::game {

class SkinShopPanel : public BasePanel, public ItemShop {
 public:
  KM_PANEL(SkinShopPanel)
  Ref<Text> coins;
  Ref<Button> closeBtn, getCoinsBtn;
  std::vector<Ref<SkinItem>> skinItems;  // the card with id i at index i

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  void Buy(int id) override;
  void Use(int id) override;
  void ChangeCoins();
  void RefItem();
};

// The buy and use steps every coin shop shares, on the cards of one kind of item.
// Buy: the button sound; too few coins opens the coin offer and spends nothing; else the
// coins go, the item is owned, the coin labels and the cards refresh.
void BuyItem(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items, int id,
             const std::function<void()>& refresh);
void UseItem(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items, int id,
             const std::function<void()>& refresh);
// Every card shows its stored state.
void RefreshCards(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items);

}  // namespace km::game
