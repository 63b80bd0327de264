/*
 * Records level rides, keeps the fastest win of each level on disk and fills RideTimes.
 * RideEntered clears the last ride's results, starts the recording and loads the kept best, both
 * as the step count to beat and as a ghost. When the session finishes, RideFinished compares the
 * new ride with that count and then with the file.
 */
#include "game/replay/best_rides.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/replay/ghost_ride.h"
#include "game/replay/replay_session.h"
#include "game/ride/ride_times.h"

namespace km::game::replay {

// The constructor needs the engine, so the service is created here with that argument on first
// use.
BestRides& BestRides::Of(Engine& engine) {
  if (auto* b = engine.GetService<BestRides>()) return *b;
  return engine.EmplaceService<BestRides>(engine);
}

std::string BestRides::PathOf(const std::string& level) const {
  return folder_ + "/" + level + ".kmreplay";
}

void BestRides::RideEntered(const std::string& level, bool levelMode) {
  ReplaySession& session = ReplaySession::Of(engine_);
  // A replay still under way owns the session: starting a recording or stopping it here would cut
  // the playback off.
  if (session.mode() == ReplaySession::Mode::Playing && !session.Finished()) return;
  lastSeconds_.reset();
  RideTimes::Of(engine_).Clear();
  bestSteps_.reset();
  if (!levelMode) return session.Stop();
  session.StartRecording(level, Prefs::GetInt("CurrentBikeNum", 0), seed_);
  session.onFinished = [this](ReplaySession& s) {
    // The end of a playback is ignored, so a replayed ride is not stored as a new one.
    if (s.mode() == ReplaySession::Mode::Recording) RideFinished(s.Recorded());
  };
  std::optional<ReplayFile> best = Best(level);
  if (!best || best->outcome != Outcome::Won) return;
  // Taken before the ghost's conditions, so the best time is known even when no ghost rides along.
  bestSteps_ = best->steps;
  if (!ghosts_ || best->poses.empty()) return;
  // Poses are stored per physics step: 500 steps at 0.02 s last 10 s, but at 0.01 s they would
  // pass in 5.
  if (best->fixedDelta != engine_.time().fixedDeltaTime) {
    Log::Warning(fmt::format("the best ride of {} went at {} s a step, this ride at {}: no ghost", level,
                             best->fixedDelta, engine_.time().fixedDeltaTime));
    return;
  }
  Entity* ghost = engine_.CreateEntity("GhostRide");
  ghost->AddComponent<GhostRide>()->SetRide(std::move(*best));
}

std::optional<ReplayFile> BestRides::Best(const std::string& level) const {
  if (folder_.empty() || !std::filesystem::exists(PathOf(level))) return std::nullopt;
  DecodeResult r = LoadReplay(PathOf(level));
  if (!r.file) {
    Log::Warning("the kept best ride is not readable and will be replaced by the next win: " + r.error);
    return std::nullopt;
  }
  return r.file;
}

void BestRides::RideFinished(const ReplayFile& ride) {
  lastSeconds_ = ride.Seconds();
  lastWon_ = ride.outcome == Outcome::Won;
  RideTimes& times = RideTimes::Of(engine_);
  times.ride = ride.Seconds();
  if (lastWon_) {
    // Fewer steps are needed: against a best of 1500, a ride of 1499 is new and one of 1500 is
    // not.
    times.newBest = !bestSteps_ || ride.steps < *bestSteps_;
    if (times.newBest) bestSteps_ = ride.steps;
  }
  if (bestSteps_) times.best = *bestSteps_ * ride.fixedDelta;
  if (!lastWon_ || folder_.empty()) return;
  // Compared with the file and not with bestSteps_, which already holds this ride's count if it
  // was a new best and would make it look like a tie.
  std::optional<ReplayFile> best = Best(ride.level);
  if (best && best->outcome == Outcome::Won && best->steps <= ride.steps) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::string error;
  if (!SaveReplay(PathOf(ride.level), ride, error))
    return Log::Error("the best ride could not be kept: " + error);
  Log::Info(fmt::format("best ride of {} kept: {:.2f} s", ride.level, ride.Seconds()));
}

}  // namespace km::game::replay
