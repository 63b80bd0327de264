#pragma once
// The scene component of every ride scene ("GameScene" and the levels): the display is up
// before anything of the scene starts, and the publisher hears of the ride screen a second
// after the scene started.
#include "engine/assets/registry.h"

namespace km::game {

class GameScene : public Component {
 public:
  KM_COMPONENT(GameScene)
  void OnCreate() override;
  void OnStart() override;
  void ShowAd();
};

}  // namespace km::game
