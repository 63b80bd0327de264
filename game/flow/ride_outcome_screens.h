#pragma once
// Turns the ride's events into screens: when a ride ends the display's pause button shows
// but stops taking presses; when its outcome is due the win or the lost panel opens (not
// when one of the two is open already) and the pause button takes presses again. One per
// engine, installed by the ride scenes' scene component.
#include "engine/core/engine.h"

namespace km::game {

class RideOutcomeScreens : public Service {
 public:
  // Makes the engine's one and subscribes it to the ride's events (once).
  static void Install(Engine& engine);

  void OnRideEnded(bool won);
  void OnOutcome(bool won);
};

}  // namespace km::game
