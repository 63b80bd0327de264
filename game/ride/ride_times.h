#pragma once
// The times of the ride just finished and of its level's best, for the win panel: written by
// the keeper of the best rides when a ride ends, read by the panel when it opens.
#include <optional>

#include "engine/core/engine.h"

namespace km::game {

struct RideTimes : public Service {
  std::optional<double> ride;  // seconds from the bike's first step to the ride's end
  std::optional<double> best;  // seconds: the level's best won ride, this one included
  bool newBest = false;        // this ride set the best

  void Clear() { ride.reset(), best.reset(), newBest = false; }
  static RideTimes& Of(Engine& engine) { return engine.Service<RideTimes>(); }
};

}  // namespace km::game
