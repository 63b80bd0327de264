#pragma once
// The ride's read-outs for whoever shows or sounds them (the engine sound, later a speed
// dial), per engine: written by the bike every physics step, read by anyone, never written
// by them.
#include "engine/core/engine.h"

namespace km::game {

struct RideGauges : public Service {
  bool running = false;  // a bike is being ridden (its ride has not ended)
  float speedKmh = 0;
  float engineRpm = 0;     // rpm
  float minRpm = 1000;     // rpm: the bike's idle
  float maxRpm = 6000;     // rpm: the bike's limit

  // 0 at idle, 1 at the limit.
  float EngineLoad() const {
    float span = maxRpm - minRpm;
    if (!(span > 0)) return 0;
    float t = (engineRpm - minRpm) / span;
    return t < 0 ? 0 : t > 1 ? 1 : t;
  }

  static RideGauges& Of(Engine& engine) { return engine.Service<RideGauges>(); }
};

}  // namespace km::game
