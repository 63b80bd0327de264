#pragma once
// The menu scene's component: game time running, the main menu, and half a second later
// the publisher hears of the menu screen ("onReqOperate" 1), unless the scene is left
// first. `bikeItems` lists the garage's bikes in display order (set in the scene); the
// backdrop's turning stand shows the one in use.
#include <vector>

#include "engine/assets/registry.h"
#include "game/panels/bike_showcase.h"

namespace km::game {

class MenuScene : public Component {
 public:
  KM_COMPONENT(MenuScene)
  std::vector<Ref<BikeItem>> bikeItems;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void ShowAd();

  // The menu scene of the active scene, or nullptr.
  static MenuScene* Find();
};

}  // namespace km::game
