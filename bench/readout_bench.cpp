// The cost of the frame-rate read-out (F3): its per-frame bookkeeping and canvas items on
// the main thread, and a whole offscreen frame of an empty scene with a small display, with
// and without it (the difference is what the read-out adds to a frame, text drawing
// included). "cpu_us" is the whole process, llvmpipe's drawing threads too.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>

#include "app/frame_readout.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"

namespace km {
namespace {

void BM_FrameReadoutBookkeeping(benchmark::State& state) {
  app::FrameReadout readout;
  readout.SetShown(true);
  FrameStats stats;
  stats.drawCalls = 140;
  stats.triangles = 36000;
  CanvasDrawList list;
  double t = 1.0 / 60.0;
  for (auto _ : state) {
    list.Clear();
    readout.AddFrame(t, stats);
    readout.Draw(list, 1280, 720);
    benchmark::DoNotOptimize(list.Items().data());
  }
}
BENCHMARK(BM_FrameReadoutBookkeeping);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Arg 0: no read-out; 1: the read-out shown, its figures changing every second (as a
// real frame rate does); 2: shown with steady figures.
void BM_EmptyFrameReadout(benchmark::State& state) {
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
  Engine engine;
  LogCapture quiet;
  Renderer& r = engine.Service<Renderer>();
  r.Attach(engine, std::move(backend));
  r.SetScreenSize(1280, 720);
  app::FrameReadout readout;
  readout.SetShown(state.range(0) >= 1);
  // A stand-in for the ride display, drawn in both cases: the canvas pass runs anyway in
  // the game, so the difference is the read-out's own share.
  r.AddCanvasDrawer(0, [](CanvasDrawList& list) {
    list.Rect({40, 40, 220, 220}, Color{0.2f, 0.5f, 0.9f, 0.9f});
    list.Text({600, 640, 200, 60}, "0", 48, Color{1, 1, 1, 1});
  });
  r.AddCanvasDrawer(200, [&](CanvasDrawList& list) { readout.Draw(list, 1280, 720); });
  for (int i = 0; i < 30; ++i) {
    engine.Frame(1.0 / 60.0);
    readout.AddFrame(1.0 / 60.0, r.LastFrame());
    window->Swap();
  }
  window->Finish();
  const double cpuStart = ProcessCpuSeconds();
  long long frame = 0;
  for (auto _ : state) {
    engine.Frame(1.0 / 60.0);
    FrameStats stats = r.LastFrame();
    if (state.range(0) == 1) stats.drawCalls += int(frame / 60 % 10);
    ++frame;
    readout.AddFrame(1.0 / 60.0, stats);
    window->Swap();
  }
  window->Finish();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  state.counters["cpu_us"] = state.iterations() ? cpu * 1e6 / double(state.iterations()) : 0;
  r.Attach(engine, std::make_unique<NullRenderBackend>());
}
BENCHMARK(BM_EmptyFrameReadout)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1200);

}  // namespace
}  // namespace km
