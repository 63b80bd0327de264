#pragma once
// Which ride scene the loading scene goes on to: "GameScene" for a free ride (mode 0),
// "Level" + the level id for level mode. A choice that names no scene of the build (a level
// outside 1..MaxLevel, an unknown mode) gives nullopt, so the caller can go back to the
// menu instead of waiting on the loading scene for ever.
#include <optional>
#include <string>

namespace km::game {

std::optional<std::string> RideSceneFor(int modeId, int levelId);

}  // namespace km::game
