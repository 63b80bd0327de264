#pragma once
// Recording the autopilot's ride of a level and playing a recording back on an engine of its
// own, as the program's --replay does.
#include "game/replay/replay_session.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {

// Loads `scene` with the session armed before the bike's first step.
inline void LoadArmed(RideWorld& w, const std::string& scene, const std::function<void()>& arm) {
  w.engine.LoadScene(scene);
  arm();
  w.engine.ApplyPendingSceneLoad();
  w.Frame();
  w.bike = w.engine.FindObjectOfType<KestrelMotorcycleController>();
  w.display = UIManager::Instance().GetPanel<GamePanel>();
}

// The autopilot's ride of `scene`, recorded.
inline replay::ReplayFile RecordAutopilot(const std::string& scene, double limit) {
  RideWorld w;
  auto& session = replay::ReplaySession::Of(w.engine);
  LoadArmed(w, scene, [&] { session.StartRecording(scene, 0, 1); });
  RideResult r = RideThrough(w, scene, limit);
  EXPECT_TRUE(session.Finished()) << r.Describe();
  return session.Recorded();
}

struct PlayOutcome {
  bool finished = false;
  replay::ReplaySession::Verdict verdict;
};

// Plays `file` at `frameTime` seconds a frame and `timeScale`, until it ends or `limit`
// seconds of game time pass.
inline PlayOutcome Play(const replay::ReplayFile& file, double frameTime = 1.0 / 60,
                        double timeScale = 1, double limit = 120) {
  RideWorld w;
  auto& session = replay::ReplaySession::Of(w.engine);
  LoadArmed(w, file.level, [&] { session.StartPlaying(file); });
  w.engine.time().timeScale = timeScale;
  for (double t = 0; t < limit && !session.Finished(); t += frameTime * timeScale)
    w.engine.Frame(frameTime);
  return {session.Finished(), session.Result()};
}

}  // namespace km::game::testing
