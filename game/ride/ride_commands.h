#pragma once
// The ride's commands: one plain record per engine that every input device writes (the
// display's touch buttons, the desktop keys, the test autopilot, later a gamepad or a
// replay) and the bike reads once per physics step. Each value holds the last event written:
// a release sets 0 even while another button of the pair is still held, as the display's
// buttons do.
#include "engine/core/engine.h"

namespace km::game {

class KestrelMotorcycleController;
struct RideCommands;

// Something that writes the record right before the bike reads it in a physics step (a
// replay's player), and sees every step the bike takes (a replay's recorder).
struct RideStepSource {
  virtual ~RideStepSource() = default;
  virtual void BeforeStep(RideCommands& commands, KestrelMotorcycleController& bike) = 0;
};

struct RideCommands : public Service {
  float motorInput = 0;  // +1 throttle, -1 brake, 0 none
  float steerInput = 0;  // -1 left, +1 right, 0 none
  // A pause asked for (the display's pause button or a key) and not yet handled. The display
  // takes it: it opens the pause dialog while its pause button is enabled, and the dialog
  // takes it to resume.
  bool pauseRequested = false;
  // Called by the bike before it reads the record in each physics step (not cleared by Clear).
  RideStepSource* stepSource = nullptr;

  // Back to no command (a new ride, a display hidden).
  void Clear() { motorInput = 0, steerInput = 0, pauseRequested = false; }
  // True once, for a pause asked for since the last call.
  bool TakePause() {
    bool asked = pauseRequested;
    pauseRequested = false;
    return asked;
  }

  // The record of `engine` (made on first use).
  static RideCommands& Of(Engine& engine) { return engine.Service<RideCommands>(); }
};

}  // namespace km::game
