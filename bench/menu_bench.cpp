// One headless frame of the menu with the main menu open: the refill step and its
// countdown, the UI layout and pointer routing, the panel's tweens. Nothing of it should
// reach the heap once the menu has settled.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/ui/event_system.h"
#include "game/panels/main_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

// Energy below the cap, so the countdown label changes every second of the run; the wall
// clock moves with the frames, and goes back before a unit would come due: a refill (once
// in five minutes) writes the store and asks the channel again, which is not the steady
// state measured here. The mouse rests over the free-ride button.
void BM_MenuFrameMainPanel(benchmark::State& state) {
  Log::SetConsole(false);
  Prefs::UseMemory();
  const std::vector<std::string> saved = Resources::Roots();
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  const DateTime start{2026, 12, 24, 12, 0, 0};
  Clock::Set(start);
  {
    Engine engine;
    BrawnManager& store = BrawnManager::Instance();
    Prefs::SetInt(BrawnManager::firstValueName, 1);
    store.SetBrawns(6);
    store.SetGetBrawnsTime(start.Format());
    MainPanel* main = UIManager::Instance().ShowPanel<MainPanel>();
    if (!main) {
      state.SkipWithError("the main menu could not be shown");
      return;
    }
    auto& events = UiEventSystem::Get();
    Vec2 over = main->playOneBtn->GetComponent<UiRect>()->ScreenCenter();
    for (int i = 0; i < 180; ++i) {  // the background fade and the first countdown changes
      Clock::Advance(1.0 / 60);
      events.PointerMove(kMousePointer, over);
      engine.Frame(1.0 / 60);
    }
    {
      bench::AllocScope allocs(state);
      for (auto _ : state) {
        Clock::Advance(1.0 / 60);
        if (Clock::Now().ToSeconds() - start.ToSeconds() > 290) Clock::Set(start.AddSeconds(5));
        events.PointerMove(kMousePointer, over);
        engine.Frame(1.0 / 60);
      }
    }
    state.counters["energy"] = store.Brawns();
  }
  Clock::UseSystem();
  Resources::SetRoots(saved);
  Log::SetConsole(true);
}
BENCHMARK(BM_MenuFrameMainPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
