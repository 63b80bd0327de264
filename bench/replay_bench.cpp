// Replays and ghosts: recording one physics step of a ride, one frame of a ghost, and a whole
// headless replay of the longest level's ride (scene load included, as --replay runs it).
// The rides are ridden by a pilot of the racing line (the test autopilot's rule) on Level10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/replay/ghost_ride.h"
#include "game/replay/replay_session.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ride/ride_commands.h"
#include "game/ride/ride_effects.h"

namespace km::game {
namespace {

constexpr const char* kLevel = "Level10";

struct Run {
  Run() {
    Prefs::UseMemory();
    Resources::SetRoots({KM_ASSET_DIR});
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
  }
  // Loads the level with `arm` run before its first frame.
  template <class Arm>
  void Load(Arm&& arm) {
    engine.LoadScene(kLevel);
    arm();
    engine.ApplyPendingSceneLoad();
    engine.Frame(1.0 / 60);
    bike = engine.FindObjectOfType<KestrelMotorcycleController>();
    course = engine.FindObjectOfType<RideCourse>();
  }
  // The racing line's pilot: steers on the yaw rate for a point ahead, keeps the line's speed.
  void Pilot() {
    Vec3 p = bike->transform().Position();
    auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
    const auto& pts = course->points;
    size_t best = index;
    float bestD = 1e9f;
    for (size_t i = index; i < std::min(pts.size(), index + 30); ++i)
      if (float d = flat(pts[i] - p).Length(); d < bestD) bestD = d, best = i;
    index = best;
    float look = std::max(5.0f, bike->Speed / 3.6f * 0.55f);
    size_t target = index;
    while (target + 1 < pts.size() && flat(pts[target] - p).Length() < look) ++target;
    Vec3 to = bike->transform().InverseTransformDirection(flat(pts[target] - p));
    float wanted = std::clamp(std::atan2(to.x, to.z) * 2.5f, -1.2f, 1.2f);
    float rate = bike->rigid->AngularVelocity().y;
    RideCommands& c = RideCommands::Of(engine);
    c.steerInput = rate < wanted - 0.08f ? 1.f : rate > wanted + 0.08f ? -1.f : 0.f;
    float want = course->speeds[std::min(target, course->speeds.size() - 1)];
    c.motorInput = bike->Speed < want - 2 ? 1.f : bike->Speed > want + 8 ? -1.f : 0.f;
  }
  Engine engine;
  LogCapture quiet;
  KestrelMotorcycleController* bike = nullptr;
  RideCourse* course = nullptr;
  size_t index = 0;
};

// The level's ride, recorded once for the program.
const replay::ReplayFile& RecordedRide() {
  static replay::ReplayFile file = [] {
    Run run;
    auto& session = replay::ReplaySession::Of(run.engine);
    run.Load([&] { session.StartRecording(kLevel, 0, 1); });
    for (int i = 0; i < 60 * 120 && !session.Finished(); ++i) {
      run.Pilot();
      run.engine.Frame(1.0 / 60);
    }
    return session.Recorded();
  }();
  return file;
}

void BM_ReplayRecordStep(benchmark::State& state) {
  Run run;
  auto& session = replay::ReplaySession::Of(run.engine);
  run.Load([] {});
  RideCommands& commands = RideCommands::Of(run.engine);
  session.StartRecording(kLevel, 0, 1);
  commands.motorInput = 1;
  uint32_t step = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    // The commands of a ride change every few steps (a run of the recording each time).
    commands.steerInput = float(int(step / 7 % 3) - 1);
    session.BeforeStep(commands, *run.bike);
    run.bike->motorInput = commands.motorInput, run.bike->steerInput = commands.steerInput;
    session.AfterStep();
    // Three minutes of recording, then the next ride (in the room the first one reserved).
    if (++step == replay::ReplaySession::kPosesReserved) {
      step = 0;
      session.StartRecording(kLevel, 0, 1);
    }
  }
  state.counters["runs"] = double(session.Recorded().runs.size());
}
BENCHMARK(BM_ReplayRecordStep);

void BM_GhostFrame(benchmark::State& state) {
  const replay::ReplayFile& file = RecordedRide();
  Run run;
  run.Load([] {});
  auto* ghost = run.engine.CreateEntity("GhostRide")->AddComponent<replay::GhostRide>();
  ghost->SetRide(file);
  ghost->Build(*run.bike);
  long long step = 1;
  float fraction = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    // 60 frames a second on 50 steps a second, the whole ride round and round.
    fraction += 50.0f / 60.0f;
    if (fraction >= 1) fraction -= 1, ++step;
    if (step > (long long)file.poses.size()) step = 1;
    ghost->Show(step, fraction);
  }
  state.counters["parts"] = double(ghost->Parts().size());
}
BENCHMARK(BM_GhostFrame);

void BM_ReplayHeadless60s(benchmark::State& state) {
  const replay::ReplayFile& file = RecordedRide();
  bool matched = true;
  for (auto _ : state) {
    Run run;
    auto& session = replay::ReplaySession::Of(run.engine);
    run.Load([&] { session.StartPlaying(file); });
    while (!session.Finished()) run.engine.Frame(1.0 / 60);
    matched = matched && session.Result().matched;
  }
  state.counters["ride s"] = file.Seconds();
  state.counters["matched"] = matched ? 1 : 0;
  state.SetLabel(std::string(kLevel) + ", scene load included");
}
BENCHMARK(BM_ReplayHeadless60s)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace km::game
