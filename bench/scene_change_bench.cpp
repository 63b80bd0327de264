// The scene changes of the game's cycle, headless: menu -> loading -> ride -> loading home
// -> menu. Each measures one change applied: the load asked for, the old scene torn down,
// the new one built from its file (parsed once, as in a run) and its first frame (where
// its components start). Counters: the entities and components live after the change, and
// the first (cold) change of the run, with the file read and parsed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"

namespace km::game {
namespace {

size_t CountEntities(Engine& engine) {
  size_t n = 0;
  std::function<void(Entity&)> walk = [&](Entity& e) {
    ++n;
    for (auto& c : e.Children()) walk(*c);
  };
  engine.ForEachRoot(walk);
  return n;
}

double Change(Engine& engine, const std::string& to) {
  auto t0 = std::chrono::steady_clock::now();
  engine.LoadScene(to);
  engine.ApplyPendingSceneLoad();
  engine.Frame(1.0 / 60);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void SceneChange(benchmark::State& state, const char* from, const char* to) {
  Log::SetConsole(false);
  Prefs::UseMemory();
  const std::vector<std::string> saved = Resources::Roots();
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  Resources::ClearCache();
  {
    Engine engine;
    LogCapture quiet;
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    BrawnManager::Instance().tempModeId = 0;  // the loading scene leads to the free ride
    Change(engine, from);
    const double cold = Change(engine, to);
    for (auto _ : state) {
      state.PauseTiming();
      Change(engine, from);
      state.ResumeTiming();
      Change(engine, to);
    }
    state.counters["entities"] = double(CountEntities(engine));
    state.counters["components"] = double(engine.ComponentCount());
    state.counters["cold_ms"] = cold * 1000;
  }
  Resources::SetRoots(saved);
}

void BM_SceneChangeMenuToLoading(benchmark::State& s) { SceneChange(s, "MenuScene", "LoadScene"); }
void BM_SceneChangeLoadingToRide(benchmark::State& s) { SceneChange(s, "LoadScene", "GameScene"); }
void BM_SceneChangeRideToLoadingHome(benchmark::State& s) {
  SceneChange(s, "GameScene", "LoadHomeScene");
}
void BM_SceneChangeLoadingHomeToMenu(benchmark::State& s) {
  SceneChange(s, "LoadHomeScene", "MenuScene");
}

BENCHMARK(BM_SceneChangeMenuToLoading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChangeLoadingToRide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChangeRideToLoadingHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChangeLoadingHomeToMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace km::game
