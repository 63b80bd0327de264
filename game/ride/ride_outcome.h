#pragma once
// What the ride tells the rest of the game, per engine: the ride has ended (raised by the
// end handling, the frame after the crash or the finish) and, two seconds of game time
// later, its outcome. The flow side listens and turns them into screens (the display's pause
// button, the win or lost panel); the ride itself never reaches up into panels.
#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace km::game {

struct RideOutcomeEvents : public Service {
  Event<bool> ended;    // won: true after a finish, false after a crash
  Event<bool> outcome;  // the same, two seconds later: time for the outcome panel

  static RideOutcomeEvents& Of(Engine& engine) { return engine.Service<RideOutcomeEvents>(); }
};

}  // namespace km::game
