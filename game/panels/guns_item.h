#pragma once
// One gun of the gun shop: its names, price, owned state and the five ratings its bars show
// (0 to 1). The component sits on the gun's picture in the shop's layout, which the shop
// shows for the gun chosen and hides for the others.
#include <string>

#include "engine/assets/registry.h"

namespace km::game {

class GunsItem : public Component {
 public:
  KM_COMPONENT(GunsItem)
  int id = 0;
  std::string name;    // English
  std::string nameCh;  // Chinese
  int price = 0;       // coins
  int state = 0;       // 1: owned
  float Damage = 0, Accuracy = 0, FireRate = 0, Portablity = 0, Bullets = 0;

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace km::game
