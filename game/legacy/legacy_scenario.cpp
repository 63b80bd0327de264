// Scenario commands of the older level menu's rides: the steering the ride's commands hold.
#include <fmt/format.h>

#include <cmath>

#include "engine/core/scenario.h"
#include "game/ride/ride_commands.h"

namespace km::game {
namespace {

const ScenarioRegistrar kExpectSteer{
    "expect-ride-steer", "expect-ride-steer VALUE (the steering the ride's commands hold: -1, 0, 1)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 1, 1, "expect-ride-steer VALUE");
      const double want = ScenarioContext::Number(a[0], "VALUE");
      const float got = RideCommands::Of(ctx.engine()).steerInput;
      if (std::fabs(got - want) > 1e-6)
        ScenarioContext::Fail(fmt::format("the ride steers {}, not {}", got, want));
    }};

}  // namespace
}  // namespace km::game
