#pragma once
// The bindings of the older level menu's buttons: a button names the MenuControl operation
// it calls, and a level button the scene it sends the player to.
#include <string>

#include "engine/assets/registry.h"
#include "game/legacy/menu_control.h"

namespace km::game {

// Calls `menu`'s operation `operation` ("TapToPlay_But", "MarketBuy" ...) on each click of
// the button on this entity.
class MenuControlButton : public Component {
 public:
  KM_COMPONENT(MenuControlButton)
  Ref<MenuControl> menu;
  std::string operation;
  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
};

// A level button of the grid: a click calls `menu`'s levelgonder with `leveladi`.
class LegacyLevelButton : public Component {
 public:
  KM_COMPONENT(LegacyLevelButton)
  Ref<MenuControl> menu;
  std::string leveladi;
  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace km::game
