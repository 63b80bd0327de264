#include "game/ui/ui_sound.h"

namespace km::game {

// Filled in once the audio manager and the bridge's placements are in the tree.
void PlayButtonSound() {}
void PanelPlacement(PanelAd) {}

}  // namespace km::game
