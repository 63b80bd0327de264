/*
 * Picks a ride's scene name by mode first, so mode 0 ignores the level id.
 */
#include "game/flow/ride_target.h"

#include "game/progress/brawn_manager.h"

namespace km::game {

std::optional<std::string> RideSceneFor(int modeId, int levelId) {
  if (modeId == 0) return std::string("GameScene");
  if (modeId != 1) return std::nullopt;
  if (levelId < 1 || levelId > BrawnManager::MaxLevel) return std::nullopt;
  return "Level" + std::to_string(levelId);
}

}  // namespace km::game
