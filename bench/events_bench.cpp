// The lucky wheel's spin and the lucky-bag rain, headless in the menu scene.
// BM_WheelSpinFrame: one frame of the main menu with the wheel open and its 4 s spin tween
// running (frames in its first 3.8 s; a new spin starts outside the measured part), with the
// heap allocations of the measured frames only ("allocs/iter", 0 in steady state).
// BM_LuckyBagRainFrame: one frame of the menu with the rain form open and 60 bags falling on
// screen (each an unscaled tween of its position), game time stopped as in the event.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "bench/menu_world.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"
#include "game/rewards/fdy_panel.h"
#include "game/rewards/turn_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

using bench::MenuWorld;

void BM_WheelSpinFrame(benchmark::State& state) {
  MenuWorld world;
  auto* wheel = UIManager::Instance().ShowPanel<TurnPanel>();
  world.Frames(60);
  if (!wheel) return state.SkipWithError("no wheel");
  auto spin = [&] {
    wheel->PlayDraw();
    world.Frames(2);  // the tween's first frames read its start
  };
  spin();
  uint64_t allocs = 0;
  for (auto _ : state) {
    if (wheel->sequence.Elapsed() > 3.8f) {
      state.PauseTiming();
      wheel->ClearTween();  // killed before its end: no prize, no tip
      spin();
      state.ResumeTiming();
    }
    const uint64_t before = bench::AllocationCount();
    world.engine->Frame(1.0 / 60);
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs/iter"] = state.iterations() ? double(allocs) / state.iterations() : 0;
}
BENCHMARK(BM_WheelSpinFrame)->Unit(benchmark::kMicrosecond);

void BM_LuckyBagRainFrame(benchmark::State& state) {
  MenuWorld world;
  auto* rain = UIManager::Instance().ShowPanel<FDYPanel>();
  world.Frames(30);
  if (!rain || !rain->rainAnime) return state.SkipWithError("no rain panel");
  RainAnime* bags = rain->rainAnime.Get();
  // No bag of its own and no countdown's end: the 60 below stay on screen, falling slowly.
  bags->createSpeed = 1e6f;
  bags->time = 1000000;
  // Falls of hours from spawn points spread over the screen: every bag moves each frame and
  // stays on screen however long the benchmark runs.
  bags->minDownSpeed = bags->maxDownSpeed = 1e4f;
  bags->italicPostions.clear();
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 10; ++col)
      bags->italicPostions.push_back({-810.f + 180 * col, 400.f - 160 * row, 0});
  bags->downPostions = bags->italicPostions;
  rain->OpenForm->SetActive(false);
  rain->FDYForm->SetActive(true);
  world.Frames(2);
  for (int i = 0; i < 60; ++i) {
    bags->index = i;
    bags->DropBag(i % 2 == 0);
  }
  world.Frames(2);
  if (bags->BagCount() < 60) return state.SkipWithError("fewer than 60 bags");
  bench::AllocScope allocs(state);
  for (auto _ : state) world.engine->Frame(1.0 / 60);
  state.counters["bags"] = double(bags->BagCount());
}
BENCHMARK(BM_LuckyBagRainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
