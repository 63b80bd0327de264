// Scenario commands for checking a ride without reading logs: the ride choice the store holds
// (the level and mode the next ride loads). See docs/automation.md.
#include <fmt/format.h>

#include "engine/core/scenario.h"
#include "game/progress/brawn_manager.h"

namespace km::game {
namespace {

ScenarioRegistrar expectRideChoice{
    "expect-ride-choice",
    "expect-ride-choice LEVEL MODE (the level id and mode the next ride loads: 0 free ride, 1 level)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 2, 2, "expect-ride-choice LEVEL MODE");
      long long level = ScenarioContext::Integer(a[0], "LEVEL");
      long long mode = ScenarioContext::Integer(a[1], "MODE");
      const BrawnManager& store = BrawnManager::Of(ctx.engine());
      if (store.tempLevelId != level || store.tempModeId != mode)
        ScenarioContext::Fail(fmt::format("expected the ride choice level {} mode {}, saw level {} mode {}",
                                          level, mode, store.tempLevelId, store.tempModeId));
    }};

}  // namespace
}  // namespace km::game
