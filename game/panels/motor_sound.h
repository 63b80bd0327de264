#pragma once
// The ride's engine sound, bound to the throttle: the display starts it through its
// `PlayMotorSound` (the loop "Sounds/BikeLoop" while the throttle is held, the idle loop
// "Sounds/Bosta" otherwise), swaps the loops as the throttle command changes, and sets the
// engine loop's pitch from the engine speed every frame. Quiet while game time stands still
// (pause dialog, lost focus), gone once the ride has ended or the display is hidden.
#include <string>

#include "engine/audio/audio_source.h"
#include "game/ride/ride_commands.h"
#include "game/ride/ride_gauges.h"

namespace km::game {

class BKMusic;

class MotorSound {
 public:
  // The engine loop's pitch: 0.8 at idle rising to 1.8 at the engine's limit.
  static float EnginePitch(float load) { return 0.8f + load; }
  static constexpr const char* kEngineLoop = "Sounds/BikeLoop";
  static constexpr const char* kIdleLoop = "Sounds/Bosta";

  // One frame. `start` plays the loop for the current throttle through the display.
  template <class Start>
  void Update(BKMusic* music, const RideCommands& commands, const RideGauges& gauges,
              bool timeStopped, Start&& start) {
    if (!music || !gauges.running) {
      Stop(music);
      return;
    }
    const bool throttle = commands.motorInput > 0;
    // A scene load removes the manager's loops with the scene: start again in the new one.
    const bool lost = attached_ && !source_;
    if (!playing_ || throttle != throttle_ || lost) {
      Stop(music);
      start();
      Attach(music, throttle ? kEngineLoop : kIdleLoop);
      throttle_ = throttle;
      playing_ = true;
    }
    Follow(gauges, timeStopped);
  }
  void Stop(BKMusic* music);
  // The loop playing now, or null.
  AudioSource* Source() const { return source_.Get(); }
  bool ThrottleLoop() const { return playing_ && throttle_; }

 private:
  void Attach(BKMusic* music, const char* res);
  void Follow(const RideGauges& gauges, bool timeStopped);
  Ref<AudioSource> source_;
  const char* res_ = nullptr;
  bool playing_ = false;
  bool throttle_ = false;
  bool attached_ = false;  // the loop's source was found (a clip that fails to load is not)
};

}  // namespace km::game
