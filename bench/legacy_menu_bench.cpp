// One headless frame of the older level menu in its scene, on three of its screens: the
// tap-to-play screen (its prompt fades on a looping clip), the level grid (the highlight
// turns every physics step) and the market's second page (the frame update sets the
// balance, the page and its buy or select button). Nothing of it should reach the heap once
// the screen has settled.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/ui/event_system.h"
#include "game/legacy/menu_control.h"

namespace km::game {
namespace {

void BM_LegacyMenuFrame(benchmark::State& state) {
  Log::SetConsole(false);
  Prefs::UseMemory();
  Prefs::SetInt("para", 700);
  Prefs::SetInt("3", 1);
  const std::vector<std::string> saved = Resources::Roots();
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  {
    Engine engine;
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    engine.LoadScene("LegacyMenu");
    engine.ApplyPendingSceneLoad();
    engine.Frame(1.0 / 60);
    MenuControl* menu = engine.FindObjectOfType<MenuControl>();
    if (!menu || !menu->anim()) {
      state.SkipWithError("the legacy menu did not load");
      return;
    }
    const int screen = static_cast<int>(state.range(0));
    if (screen >= 1) menu->TapToPlay_But();
    engine.Frame(1.0 / 60);
    if (screen == 1) menu->LevelSec_But();
    if (screen == 2) {
      menu->SkorTablosu();
      engine.Frame(1.0 / 60);
      menu->marketIleri();
    }
    auto& events = UiEventSystem::Get();
    const Vec2 over{400, 300};
    for (int i = 0; i < 120; ++i) {  // the screen's entry motion, the first text changes
      events.PointerMove(kMousePointer, over);
      engine.Frame(1.0 / 60);
    }
    {
      bench::AllocScope allocs(state);
      for (auto _ : state) {
        events.PointerMove(kMousePointer, over);
        engine.Frame(1.0 / 60);
      }
    }
    const char* names[] = {"TapToPlay", "Level", "LevelBekle"};
    if (menu->anim()->CurrentState() != names[screen])
      state.SkipWithError(("the menu is on " + menu->anim()->CurrentState()).c_str());
  }
  Resources::SetRoots(saved);
  Log::SetConsole(true);
}
BENCHMARK(BM_LegacyMenuFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("screen")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
