/*
 * Wraps each physics step of a ride between two calls: BeforeStep notes the bike and, when
 * playing, hands it the tape's commands, and AfterStep appends the step to the tape or compares it
 * with the tape. Both modes share tape_ and the step counter, and a step counts only if BeforeStep
 * announced it. The first mismatch, or the end of the ride, leads through Finish, which detaches
 * the session from RideCommands and then calls onFinished.
 */
#include "game/replay/replay_session.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/replay/ride_pose.h"
#include "game/replay/ride_state_hash.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game::replay {

ReplaySession::ReplaySession(Engine& engine) : engine_(engine) {
  // The world's own step hook first, so this one sees the state after the step and after
  // its contact callbacks (where a ride ends).
  PhysicsWorld::Of(engine);
  hook_ = engine.AddStageHook(Stage::PhysicsStep, [this] { AfterStep(); });
}

ReplaySession::~ReplaySession() {
  // The hook captures this, so it must not outlive the session.
  engine_.RemoveStageHook(hook_);
  // Cleared only if it still points here, so another source set since then is left alone.
  if (auto* c = engine_.GetService<RideCommands>(); c && c->stepSource == this) c->stepSource = nullptr;
}

ReplaySession& ReplaySession::Of(Engine& engine) {
  if (auto* s = engine.GetService<ReplaySession>()) return *s;
  return engine.EmplaceService<ReplaySession>(engine);
}

void ReplaySession::StartRecording(const std::string& level, int bike, uint64_t seed) {
  // Cleared, not replaced: the room reserved by the last ride is kept for the next one.
  tape_.checks.clear();
  tape_.runs.clear();
  tape_.poses.clear();
  tape_.steps = 0;
  tape_.outcome = Outcome::Unfinished;
  tape_.endHash = 0;
  tape_.programVersion = KM_VERSION;
  tape_.level = level;
  tape_.bike = bike;
  tape_.seed = seed;
  tape_.fixedDelta = engine_.time().fixedDeltaTime;
  // An interval of 0 would make the modulo in AfterStep divide by zero.
  tape_.checkInterval = std::max(1u, checkInterval);
  // Room for a long ride, so recording a step never allocates.
  tape_.runs.reserve(8192);
  tape_.checks.reserve(8192);
  tape_.poses.reserve(kPosesReserved);
  mode_ = Mode::Recording;
  finished_ = false;
  step_ = 0;
  stepPending_ = false;
  RideCommands::Of(engine_).stepSource = this;
}

// Expects what Decode guarantees: at least one run, no run of zero steps and a non-zero check
// interval. BeforeStep and AfterStep use these without testing them.
void ReplaySession::StartPlaying(ReplayFile file) {
  tape_ = std::move(file);
  verdict_ = {};
  mode_ = Mode::Playing;
  finished_ = false;
  step_ = 0;
  runIndex_ = 0;
  runUsed_ = 0;
  stepPending_ = false;
  RideCommands::Of(engine_).stepSource = this;
}

void ReplaySession::Stop() {
  mode_ = Mode::Off;
  stepPending_ = false;
  if (auto* c = engine_.GetService<RideCommands>(); c && c->stepSource == this) c->stepSource = nullptr;
}

void ReplaySession::BeforeStep(RideCommands& commands, KestrelMotorcycleController& bike) {
  if (mode_ == Mode::Off || finished_) return;
  bike_ = &bike;
  // Lets AfterStep ignore physics steps in which no bike asked for commands. The bike must live
  // until that call, which dereferences bike_.
  stepPending_ = true;
  if (mode_ != Mode::Playing) return;
  const InputRun& run = tape_.runs[runIndex_];
  wantMotor_ = run.motor, wantSteer_ = run.steer;
  commands.motorInput = run.motor;
  commands.steerInput = run.steer;
  // With runs of 3 and 2 steps, the third call brings runUsed_ to 3 and moves on to the second run
  // at 0. The index stops at the last run, so it stays within the vector.
  if (++runUsed_ == run.steps && runIndex_ + 1 < tape_.runs.size()) ++runIndex_, runUsed_ = 0;
}

void ReplaySession::AfterStep() {
  if (!stepPending_) return;
  stepPending_ = false;
  KestrelMotorcycleController& bike = *bike_;
  // step is the zero-based index of the step just done, while step_ now counts it too; messages
  // use the first, the interval and length tests the second.
  const uint32_t step = step_++;
  const bool ended = !bike.oyunaktif;
  if (mode_ == Mode::Recording) {
    // Takes the values from the bike, not from RideCommands, so the tape holds what the step used.
    // Motor values 1, 1, 0 with the same steer become a run of 2 and a run of 1.
    if (!tape_.runs.empty() && tape_.runs.back().motor == bike.motorInput &&
        tape_.runs.back().steer == bike.steerInput)
      ++tape_.runs.back().steps;
    else
      tape_.runs.push_back({bike.motorInput, bike.steerInput, 1});
    tape_.steps = step_;
    tape_.poses.push_back(PoseOf(bike));
    if (step_ % tape_.checkInterval == 0) tape_.checks.push_back(RideStateHash(bike));
    if (ended) {
      tape_.outcome = bike.isOver ? Outcome::Won : Outcome::Crashed;
      tape_.endHash = RideStateHash(bike);
      Finish();
    }
    return;
  }
  // Playing.
  if (bike.motorInput != wantMotor_ || bike.steerInput != wantSteer_)
    return Diverged(step, "the bike did not take the recorded commands");
  if (step_ % tape_.checkInterval == 0) {
    // After 100 steps at an interval of 50 this is 1, the second hash.
    size_t i = step_ / tape_.checkInterval - 1;
    if (i < tape_.checks.size() && RideStateHash(bike) != tape_.checks[i])
      return Diverged(step, "the ride's state differs from the recording's");
  }
  // Tested before the length check below, so that a ride cut short is not taken for one still
  // under way.
  if (ended && step_ < tape_.steps)
    return Diverged(step, fmt::format("the ride ended {} steps early", tape_.steps - step_));
  if (step_ < tape_.steps) return;
  if (!ended) return Diverged(step, "the recorded ride ended here, this one goes on");
  Outcome outcome = bike.isOver ? Outcome::Won : Outcome::Crashed;
  uint64_t hash = RideStateHash(bike);
  if (outcome != tape_.outcome)
    return Diverged(step, fmt::format("the ride {} where the recording {}", OutcomeName(outcome),
                                      OutcomeName(tape_.outcome)));
  if (hash != tape_.endHash)
    return Diverged(step, fmt::format("end state hash {:#018x}, recorded {:#018x}", hash, tape_.endHash));
  verdict_.matched = true;
  verdict_.message = fmt::format("replay matched: {} {} after {} steps ({:.2f} s), state hash {:#018x}",
                                 tape_.level, OutcomeName(outcome), step_, tape_.Seconds(), hash);
  Log::Info(verdict_.message);
  Finish();
}

// The step is where the difference was noticed. One found by a check hash may have begun at any
// step since the previous check.
void ReplaySession::Diverged(uint32_t step, const std::string& why) {
  verdict_.matched = false;
  verdict_.divergedAt = step;
  verdict_.message = fmt::format("replay diverged at step {}: {}", step, why);
  Log::Error(verdict_.message);
  Finish();
}

void ReplaySession::Finish() {
  finished_ = true;
  Mode was = mode_;
  // Stop also sets the mode to Off, hence the saved copy. With the mode restored, finished_ is
  // what keeps BeforeStep idle.
  Stop();
  mode_ = was;  // kept, so the owner can tell a finished recording from a finished replay
  if (onFinished) {
    // The copy keeps the callable alive if the callback replaces onFinished. Nothing is written
    // after the call, so the callback may start another ride on this session.
    auto call = onFinished;
    call(*this);
  }
}

}  // namespace km::game::replay
