#pragma once
// The on-foot mode's gun shop: one gun shown at a time with its name, its price or "Owned",
// five rating bars that fill up from empty, and a buy button; the coin balance with the way
// to the coin offer, and a close button. A gun bought is kept as "QuorrelGun" + id = 1; the
// first gun (id 0) is the player's from the first time the shop shows it.
#include <array>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/panels/guns_item.h"
#include "game/ui/base_panel.h"

namespace km::game {

class GunShopPanel : public BasePanel {
 public:
  KM_PANEL(GunShopPanel)
  std::vector<Ref<GunsItem>> gunsItems;
  Ref<Button> buyBtn;
  Ref<Text> GunName, GunPrice;
  Ref<Image> damageBar, accuracyBar, fireRateBar, portablityBar, bulletsBar;
  Ref<Text> coins;
  Ref<Button> coinsBtn, closeBtn;
  // Optional: buttons that show the previous and the next gun (the layout's arrows).
  Ref<Button> prevBtn, nextBtn;
  std::string saveGunName = "QuorrelGun";
  int selectGunId = 0;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

  // Selects gun `id` and shows it, its name, price or owned state and its bars.
  void GetGun(int id);
  // Buys gun `id` when the coins suffice; else opens the coin offer.
  void BuyGun(int id);
  void ChangeCoins();
  // Fills `img` from empty to `amount` by 0.01 every 0.01 s of real time.
  void SetFiller(Image* img, float amount);

  GunsItem* Gun(int id) const;  // null (logged) for an id no gun has
  std::string KeyOf(int id) const { return saveGunName + std::to_string(id); }

 private:
  Routine Fill(Image* img, float amount);
  // The fill routine running on each bar, stopped when another gun is chosen.
  std::vector<std::pair<Image*, RoutineId>> fills_;
};

}  // namespace km::game
