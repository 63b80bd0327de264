// One physics step of the on-foot runner on its course from the shipped scene: the stick's
// direction on the camera pivot's axes, the probe under its feet, the turn, and the
// capsule's swept move with collisions (step up, slide, fall). The runner circles over flat
// ground, a slope and the stair, jumping now and then, so steps of every kind are measured.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/prefs.h"
#include "game/flow/run_player_controller.h"

namespace km::game {
namespace {

void BM_RunnerStep(benchmark::State& state) {
  Log::SetConsole(false);
  Prefs::UseMemory();
  const std::vector<std::string> saved = Resources::Roots();
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  {
    Engine engine;
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    engine.LoadScene("OnFootScene");
    engine.ApplyPendingSceneLoad();
    for (int i = 0; i < 10; ++i) engine.Frame(0.02);
    RunPlayerController* runner = RunPlayerController::instance;
    Entity* pivot = engine.Find("CamPivot");
    if (!runner || !pivot) {
      state.SkipWithError("the on-foot scene has no runner or camera pivot");
      return;
    }
    auto& input = engine.Service<InputService>();
    input.Attach(engine);
    input.QueueKey(Key::W, true);
    engine.Frame(0.02);
    runner->transform().SetPosition({-4, 0.1f, 4});
    long long n = 0;
    auto step = [&] {
      // The pivot turns slowly: the runner circles through the course (about 12 m across).
      pivot->transform().SetRotation(Quat::Euler(12, float(n % 1500) * 0.24f, 0));
      if (n % 90 == 0) runner->ButtonJump();
      if (n % 1500 == 0) {  // the same circle again
        runner->transform().SetPosition({-4, 0.1f, 4});
        runner->FullSpeed = 0;
      }
      runner->OnFixedUpdate();
      ++n;
    };
    for (int i = 0; i < 500; ++i) step();
    {
      bench::AllocScope allocs(state);
      for (auto _ : state) step();
    }
    Vec3 p = runner->transform().Position();
    state.counters["height"] = p.y;  // on the course: 0 to 3.4 m
  }
  Resources::SetRoots(saved);
  Log::SetConsole(true);
}
BENCHMARK(BM_RunnerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
