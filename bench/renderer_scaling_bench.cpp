// What still meshes cost the drawing's main thread per frame, at 1k, 10k and 100k: cubes
// that never move, merged into the static batches after their first frames and all out of
// the camera's view, so the figure is the bookkeeping of each renderer, not the driver's
// drawing. Reported per renderer as "ns/renderer", which stays flat when the growth is
// linear, with the frame's heap allocations.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/store/prefs.h"

namespace km {
namespace {

void BM_StillRenderersFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  GlWindowOptions o;
  o.offscreen = true;
  std::string error;
  auto window = GlWindow::Open(o, error);
  auto backend = window ? GlRenderBackend::Create(error) : nullptr;
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  Prefs::UseMemory();
  Engine engine;
  LogCapture quiet;
  Renderer& r = engine.Service<Renderer>();
  r.Attach(engine, std::move(backend));
  r.SetScreenSize(640, 360);
  Entity* cam = engine.CreateEntity("Camera");
  cam->AddComponent<Camera>();
  cam->transform().SetPosition({0, 5, -10});
  cam->transform().SetEulerAngles({0, 180, 0});  // looking away from every cube
  const int side = 320;
  for (int i = 0; i < n; ++i) {
    Entity* e = engine.CreateEntity("Cube");
    e->transform().SetPosition({3.0f * float(i % side), 0.5f, 3.0f * float(i / side)});
    e->AddComponent<MeshRenderer>();
  }
  // Long enough for every cube to be merged, and for the batches to be uploaded.
  for (int i = 0; i < 2 * StaticBatches::kSettleFrames; ++i) engine.Frame(1.0 / 60.0);
  window->Swap();
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    engine.Frame(1.0 / 60.0);
    window->Swap();
  }
  state.counters["ns/renderer"] = benchmark::Counter(
      double(n) * double(state.iterations()) * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  r.Attach(engine, std::make_unique<NullRenderBackend>());
}
BENCHMARK(BM_StillRenderersFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace km
