#pragma once
// The start scene's component: game time running, the background music, the start panel
// with its loading bar (which then enters the menu scene).
#include "engine/assets/registry.h"

namespace km::game {

class StartScene : public Component {
 public:
  KM_COMPONENT(StartScene)
  void OnStart() override;
};

}  // namespace km::game
