// One frame's energy refill on the main menu, and one one-shot sound from start to removal.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/audio/bk_music.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/energy_refill.h"

namespace km {
namespace {

// Energy below the cap with a stamp two minutes old: the step parses the stamp, compares
// and formats the countdown, and writes nothing.
void BM_RefillStep(benchmark::State& state) {
  Prefs::UseMemory();
  game::BrawnManager store;
  const DateTime start{2026, 5, 1, 12, 0, 0};
  store.SetBrawns(6);
  store.SetGetBrawnsTime(start.Format());
  const DateTime now = start.AddSeconds(120.5);
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    game::RefillStep step = game::EnergyRefillStep(store, now);
    benchmark::DoNotOptimize(step);
  }
}
BENCHMARK(BM_RefillStep);

// PlaySound makes the temporary object and starts it; frames of 1/60 s run until its
// removal timer has taken it away again. The clip is decoded once, before the loop.
void BM_OneShot(benchmark::State& state) {
  Log::SetConsole(false);
  Prefs::UseMemory();
  Engine engine;
  auto* music = engine.CreateEntity("BKMusic")->AddComponent<game::BKMusic>();
  const double life = AudioSystem::Of(engine).Load("Sounds/Button")->Length() + 0.1;
  const int frames = int(life * 60) + 2;
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    music->PlaySound("Sounds/Button");
    for (int f = 0; f < frames; ++f) engine.Frame(1.0 / 60);
    music->UpdateVolumeSettings();  // drops the removed object from the list
  }
  state.counters["frames/iter"] = frames;
  Log::SetConsole(true);
}
BENCHMARK(BM_OneShot);

}  // namespace
}  // namespace km
