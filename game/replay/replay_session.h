#pragma once
// One engine's replay work: records the commands of the next ride step by step, or plays a
// recorded ride's commands into it and checks that it goes the same way. It sits between the
// ride's commands record and the bike (RideStepSource), so it sees exactly the commands each
// physics step used, whatever the frame rate or time scale.
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "game/replay/replay_file.h"
#include "game/ride/ride_commands.h"

namespace km::game::replay {

class ReplaySession : public Service, public RideStepSource {
 public:
  enum class Mode { Off, Recording, Playing };

  explicit ReplaySession(Engine& engine);
  ~ReplaySession() override;
  static ReplaySession& Of(Engine& engine);

  // The next ride's steps are recorded, from the bike's first step to the ride's end.
  void StartRecording(const std::string& level, int bike, uint64_t seed);
  // The next ride gets `file`'s commands, step by step, and is checked against its hashes.
  void StartPlaying(ReplayFile file);
  void Stop();
  Mode mode() const { return mode_; }
  // The ride has ended (or, playing, the recording has run out or diverged).
  bool Finished() const { return finished_; }

  // Recording: what has been recorded so far (whole once Finished); playing: the file played.
  const ReplayFile& Recorded() const { return tape_; }

  // Playing: how the replay went.
  struct Verdict {
    bool matched = false;  // same commands, same checks, same end, same hash
    uint32_t divergedAt = 0;
    std::string message;  // "replay diverged at step N: ..." or "replay matched: ..."
  };
  const Verdict& Result() const { return verdict_; }
  uint32_t StepsTaken() const { return step_; }

  // Recording: a check hash after every this many steps (a smaller interval finds a
  // divergence closer to where it starts, in a larger file).
  uint32_t checkInterval = 50;
  // Poses of a ride of three minutes at 50 steps a second: recording them allocates nothing.
  static constexpr size_t kPosesReserved = 9000;

  // Called once when Finished becomes true.
  std::function<void(ReplaySession&)> onFinished;

  void BeforeStep(RideCommands& commands, KestrelMotorcycleController& bike) override;
  // After each physics step (the session's own hook; public for the benchmark): records the
  // step, or checks it against the recording.
  void AfterStep();

 private:
  void Finish();
  void Diverged(uint32_t step, const std::string& why);

  Engine& engine_;
  Engine::HookId hook_ = 0;
  Mode mode_ = Mode::Off;
  bool finished_ = false;
  ReplayFile tape_;
  Verdict verdict_;
  KestrelMotorcycleController* bike_ = nullptr;  // set in the step under way only
  bool stepPending_ = false;
  uint32_t step_ = 0;  // steps done
  // Playing: where the tape is.
  size_t runIndex_ = 0;
  uint32_t runUsed_ = 0;
  float wantMotor_ = 0, wantSteer_ = 0;
};

}  // namespace km::game::replay
