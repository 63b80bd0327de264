#pragma once
// A shop card: the item's price tag and its buy button (not owned), use button (owned) or
// in-use mark. The card reaches its shop through the panel manager by the shop's name
// (`shop`, set in the layout), so one card type serves the bike shop and the character shop.
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/assets/registry.h"

namespace km::game {

// What a card's buttons call on the shop that owns it.
class ItemShop {
 public:
  virtual ~ItemShop() = default;
  virtual void Buy(int id) = 0;
  virtual void Use(int id) = 0;
  virtual void BuyWear(int) {}
  virtual void UseWear(int) {}
};

class SkinItem : public Component {
 public:
  KM_COMPONENT(SkinItem)
  int id = 0;
  int price = 0;
  int state = 0;
  std::string shop = "SkinShopPanel";  // the panel its buttons reach
  Ref<Entity> priceObj;
  Ref<Text> priceText;
  Ref<Button> buyBtn, UseBtn;
  Ref<Button> UsedBtn;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  // Shows the controls of state `s` (0 not owned, 1 owned, 2 in use); other values change
  // nothing.
  void UpdateState(int s);

 protected:
  ItemShop* Shop() const;
  virtual void OnBuy();
  virtual void OnUse();

 private:
  bool bound_ = false;
};

}  // namespace km::game
