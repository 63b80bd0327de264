// Start-up of the replays: the folder of the kept best rides, and --replay, which plays a
// recorded ride in its level and ends the run with its verdict (0 matched, 1 diverged; a file
// that cannot be played stops the start with 2).
#include <fmt/format.h>

#include "app/boot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/progress/brawn_manager.h"
#include "game/replay/best_rides.h"
#include "game/replay/replay_session.h"

namespace km::app {
namespace {

using game::replay::ReplaySession;

const BootStep kReplayFile{
    25, "replays", [](BootContext& ctx) {
      auto& best = game::replay::BestRides::Of(ctx.engine);
      best.SetFolder(ctx.dataDir + "/replays");
      best.SetSeed(ctx.options.seed);
      if (ctx.options.replay.empty()) return true;
      game::replay::DecodeResult r = game::replay::LoadReplay(ctx.options.replay);
      if (!r.file) {
        Log::Error("cannot play the replay: " + r.error);
        ctx.exitCode = 2;
        return false;
      }
      if (r.file->programVersion != KM_VERSION)
        Log::Warning(fmt::format("the replay was recorded by version {}, this is {}",
                                 r.file->programVersion, KM_VERSION));
      ReplaySession::Of(ctx.engine).StartPlaying(std::move(*r.file));
      return true;
    }};

// After the first scene: the replay's level, entered as from the level menu.
const BootStep kReplayLevel{
    95, "the replay's level", [](BootContext& ctx) {
      if (ctx.options.replay.empty()) return true;
      Engine& engine = ctx.engine;
      ReplaySession& session = ReplaySession::Of(engine);
      const std::string level = session.Recorded().level;
      if (!engine.LoadScene(level)) {
        Log::Error("cannot play the replay: its level '" + level + "' is not in this build");
        ctx.exitCode = 2;
        return false;
      }
      auto& store = game::BrawnManager::Instance();
      store.tempModeId = 1;
      if (level.rfind("Level", 0) == 0) store.tempLevelId = std::atoi(level.c_str() + 5);
      engine.ApplyPendingSceneLoad();
      Log::Info(fmt::format("replaying {} ({:.2f} s, {})", level, session.Recorded().Seconds(),
                            game::replay::OutcomeName(session.Recorded().outcome)));
      // The verdict ends the run: at once headless, after the outcome has been seen in a
      // window. A ride that stops stepping (a level without a bike) ends it too.
      const bool headless = ctx.options.headless;
      const double limit = session.Recorded().Seconds() + 30;
      engine.AddStageHook(Stage::EndOfFrame, [&engine, &session, headless, limit, done = -1.0]() mutable {
        double now = engine.time().unscaledTime;
        if (!session.Finished()) {
          if (engine.time().fixedTime <= limit && (!headless || now <= limit * 4)) return;
          Log::Error(fmt::format("replay diverged at step {}: the ride stopped before its end",
                                 session.StepsTaken()));
          return engine.RequestQuit(1);
        }
        if (done < 0) done = now;
        if (headless || now - done >= 3) engine.RequestQuit(session.Result().matched ? 0 : 1);
      });
      return true;
    }};

}  // namespace
}  // namespace km::app
