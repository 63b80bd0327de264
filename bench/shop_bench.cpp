// The bike shop's first show and the garage's page flip, headless in the menu scene.
// BM_SkinShopFirstShow: the shop asked for through the panel manager, its layout made into
// entities and its first frame (Init: the store mended, the four cards set); "cold" also
// reads and parses the layout file, as the first show of a run does. BM_GaragePageFlip: the
// next arrow's work, the 3D bike on the stand swapped and the controls set, and the frame
// that draws it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "bench/menu_world.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/panels/garage_panel.h"
#include "game/panels/skin_shop_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

using bench::MenuWorld;

void SkinShopFirstShow(benchmark::State& state, bool cold) {
  MenuWorld world;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      Resources::ClearCache();
      state.ResumeTiming();
    }
    auto* shop = UIManager::Instance().ShowPanel<SkinShopPanel>();
    world.engine->Frame(1.0 / 60);
    benchmark::DoNotOptimize(shop);
    state.PauseTiming();
    if (shop) DestroyImmediate(&shop->entity());
    world.engine->Frame(1.0 / 60);
    state.ResumeTiming();
  }
}
void BM_SkinShopFirstShow(benchmark::State& state) { SkinShopFirstShow(state, false); }
void BM_SkinShopFirstShowCold(benchmark::State& state) { SkinShopFirstShow(state, true); }
BENCHMARK(BM_SkinShopFirstShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinShopFirstShowCold)->Unit(benchmark::kMicrosecond);

void BM_GaragePageFlip(benchmark::State& state) {
  MenuWorld world;
  auto* garage = UIManager::Instance().ShowPanel<GaragePanel>();
  for (int i = 0; i < 60; ++i) world.engine->Frame(1.0 / 60);
  if (!garage) return state.SkipWithError("no garage");
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    garage->PageNext();
    world.engine->Frame(1.0 / 60);
  }
  benchmark::DoNotOptimize(garage->pageIndex);
}
BENCHMARK(BM_GaragePageFlip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
