#pragma once
// Bound to buttons in scenes: loads the scene at a build position.
#include "engine/assets/registry.h"

namespace km::game {

class Navigator : public Component {
 public:
  KM_COMPONENT(Navigator)
  void NavigateTo(int level);
};

}  // namespace km::game
