#pragma once
// The scene component of every ride scene ("GameScene" and the levels): the audio manager
// and the display are up before anything of the scene starts, the ride's outcome is turned
// into its panels, and the publisher hears of the ride screen a second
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
