#pragma once
// The starters of the two operate events: each event template carries one, and when the
// event object starts it shows its panel (the random props or the lucky-bag rain). The panel
// removes the event object (tagged "FD" or "FDY") when it closes.
#include "engine/assets/registry.h"

namespace km::game {

class FDScene : public Component {
 public:
  KM_COMPONENT(FDScene)
  void OnStart() override;
};

class FDYScene : public Component {
 public:
  KM_COMPONENT(FDYScene)
  void OnStart() override;
};

}  // namespace km::game
