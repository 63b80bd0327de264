// Scenario commands for the ride choice the menu records before a ride scene loads.
#include <fmt/format.h>

#include "engine/core/scenario.h"
#include "game/progress/brawn_manager.h"

namespace km::game {
namespace {

// Sets the same two fields of the store that the menu sets, without loading a scene. Neither is
// written to Prefs, so the choice lasts as long as the engine's store. The level is not compared
// with Levels(), so one that is still locked can be chosen.
ScenarioRegistrar rideChoice{
    "ride-choice",
    "ride-choice LEVEL MODE (the level id 1..10 and mode, 0 free ride or 1 level mode, as the "
    "menu records them)",
    [](ScenarioContext&, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 2, 2, "ride-choice LEVEL MODE");
      long long level = ScenarioContext::Integer(a[0], "LEVEL");
      long long mode = ScenarioContext::Integer(a[1], "MODE");
      // Checked while still 64 bits wide: 4294967297 cut down to int first would typically pass as
      // level 1.
      if (level < 1 || level > BrawnManager::MaxLevel)
        ScenarioContext::Fail(fmt::format("LEVEL must be 1 to {}, got {}", BrawnManager::MaxLevel,
                                          level));
      if (mode != 0 && mode != 1) ScenarioContext::Fail(fmt::format("MODE must be 0 or 1, got {}", mode));
      BrawnManager& store = BrawnManager::Instance();
      store.tempLevelId = int(level);
      store.tempModeId = int(mode);
    }};

}  // namespace
}  // namespace km::game
