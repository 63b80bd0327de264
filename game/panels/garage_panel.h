#pragma once
// The garage: the bikes of the menu scene one at a time on the backdrop's turning stand, the
// arrows flipping through them, and for the bike shown its price and a buy button (not
// owned), a use button (owned) or the in-use mark. The states live in the store, shared with
// the bike shop and the ride (game/progress/item_states.h); the `BikeItem`s hold a copy.
#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/panels/bike_showcase.h"
#include "game/ui/base_panel.h"

namespace km::game {

class MenuScene;

class GaragePanel : public BasePanel {
 public:
  KM_PANEL(GaragePanel)
  Ref<Text> coins;
  Ref<Button> getCoinsBtn;
  Ref<Text> price;
  Ref<Entity> priceObj;
  Ref<Button> backBtn;
  Ref<Button> prevBtn, nextBtn;
  Ref<Button> buyBtn;
  Ref<Button> useBtn;
  Ref<Image> usedBtn;
  int pageIndex = 0;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  // Back to the first bike; the backdrop shows the bike in use again.
  void HidePanel(std::function<void()> cellBack) override;

  void InitBike();
  void ChangeCoins();
  void ChangeState(CarState state);
  void BuyBike();
  void UseBike();
  void PagePrev();
  void PageNext();

  // The bike at `pageIndex`, or nullptr when the menu scene has none.
  BikeItem* Shown();
  MenuScene* menuScene();

 private:
  void ShowPage();
  Ref<MenuScene> menuScene_;
};

}  // namespace km::game
