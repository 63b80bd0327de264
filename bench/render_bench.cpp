// Drawing one ride-like frame offscreen at 1280 x 720: the sky, the sun's shadow map, ~200
// lit boxes with lamps, fog, and a HUD canvas of pictures and texts. The stand-in scene
// (engine/render/demo_scene) is used until the ride levels exist.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sched.h>

#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/render/demo_scene.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"

namespace km {
namespace {

int CoresAvailable() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void BM_DrawRideFrame(benchmark::State& state) {
  GlWindowOptions o;
  o.offscreen = true;
  std::string error;
  auto window = GlWindow::Open(o, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto backend = GlRenderBackend::Create(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    Engine engine;
    Renderer& r = engine.Service<Renderer>();
    r.Attach(engine, std::move(backend));
    r.SetScreenSize(1280, 720);
    BuildDemoScene(engine);
    // A ride's HUD: four touch buttons, a speed read-out and a distance label.
    r.AddCanvasDrawer(0, [&engine](CanvasDrawList& list) {
      for (int i = 0; i < 4; ++i)
        list.Rect({40.f + 150.f * float(i % 2) + (i >= 2 ? 900.f : 0.f), 40, 120, 120},
                  {1, 1, 1, 0.35f});
      list.Text({1000, 640, 260, 60}, "123 km/h", 44, Color::White(), CanvasTextAlign::Right);
      list.Text({20, 640, 400, 60}, "距离 " + std::to_string(engine.time().frameCount / 60) + " m",
                36, Color::White(), CanvasTextAlign::Left);
    });
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60.0);
    glFinish();
    bench::AllocScope allocs(state);
    for (auto _ : state) {
      engine.Frame(1.0 / 60.0);
      window->Swap();  // as the program does offscreen: at most one frame in flight
    }
    window->Finish();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = r.LastFrame().drawCalls;
    state.counters["cores"] = CoresAvailable();
    r.Attach(engine, std::make_unique<NullRenderBackend>());
  }
}
BENCHMARK(BM_DrawRideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace km
