// Drawing a ride on Level1 offscreen at 1280 x 720: the level loaded through the build list
// as the game loads it, the ride display shown, the throttle held so the camera, the shadows
// and the lamps in reach change every frame. The bike goes back to the start every few
// seconds so the ride never runs off the course. Always 480 frames (two rides of 4 s), so
// runs compare frame for frame. Reports frames per second, the process's CPU time per
// frame, the GL calls per frame (every call counted, bench/gl_call_counter.h), the draw
// calls and triangles of the last frame (and the most draw calls of any) with the last
// frame's draws per pass (shadow map, meshes, sky, particles, UI), heap allocations
// per frame and the cores the process may use.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/gl_call_counter.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_drawer.h"
#include "engine/store/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/panels/game_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ride/ride_commands.h"
#include "game/ui/ui_manager.h"

namespace km {
namespace {

// CPU time of the whole process, llvmpipe's drawing threads included: on a busy machine it
// says what a frame costs better than the wall clock does.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int CoresAvailable() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The whole ride frame, or (`displayOnly`) the ride display alone over a plain screen: every
// camera clears to a colour and draws no layer, so the overlay's cost shows without the 3D
// view's larger, noisier share.
void DrawRide(benchmark::State& state, bool displayOnly) {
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
  Prefs::UseMemory();
  // With the made pictures and textures: the frame a player sees.
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  {
    Engine engine;
    LogCapture quiet;
    Renderer& r = engine.Service<Renderer>();
    r.Attach(engine, std::move(backend));
    r.SetScreenSize(1280, 720);
    engine.Service<UiSystem>().SetScreenSize(1280, 720);
    InstallUiDrawing(engine);
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    engine.LoadScene("Level1");
    engine.ApplyPendingSceneLoad();
    engine.Frame(1.0 / 60.0);
    auto* bike = engine.FindObjectOfType<game::KestrelMotorcycleController>();
    auto* display = game::UIManager::Instance().GetPanel<game::GamePanel>();
    if (!bike || !display) {
      state.SkipWithError("Level1 has no bike or no ride display");
      r.Attach(engine, std::make_unique<NullRenderBackend>());
      return;
    }
    if (displayOnly)
      for (Camera* cam : engine.FindObjectsOfType<Camera>()) cam->cullingMask = 0, cam->clear = "color";
    const Vec3 start = bike->transform().Position();
    game::RideCommands::Of(engine).motorInput = 1;  // the throttle held
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
    glFinish();
    int count = 0, maxDraws = 0;
    bench::CountGlCalls();
    const uint64_t glStart = bench::GlCallCount();
    const uint64_t allocStart = bench::AllocationCount();
    uint64_t allocSecond = allocStart;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
      engine.Frame(1.0 / 60.0);
      window->Swap();  // as the program does offscreen: one frame in flight
      maxDraws = std::max(maxDraws, r.LastFrame().drawCalls);
      if (++count == 240) {  // 4 s of riding, then back to the start at rest
        count = 0;
        allocSecond = bench::AllocationCount();
        bike->transform().SetPosition(start);
        bike->rigid->SetVelocity(Vec3::Zero());
        bike->rigid->SetAngularVelocity(Vec3::Zero());
      }
    }
    const uint64_t allocEnd = bench::AllocationCount();
    window->Finish();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cpu_ms"] = cpu * 1000 / frames;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["gl_calls"] = double(bench::GlCallCount() - glStart) / frames;
    state.counters["draw_calls"] = r.LastFrame().drawCalls;
    state.counters["draw_calls_max"] = maxDraws;
    // Where the last frame's draws went, pass by pass.
    const FrameStats& last = r.LastFrame();
    state.counters["draws_shadow"] = last.shadowDraws;
    state.counters["draws_mesh"] = last.meshDraws;
    state.counters["draws_sky"] = last.skyDraws;
    state.counters["draws_particles"] = last.particleDraws;
    state.counters["draws_ui"] = last.uiDraws;
    state.counters["triangles"] = r.LastFrame().triangles;
    // Heap allocations per frame over the whole run, and over the second ride (the same
    // course again: what the first one met for the first time, texts, shader variants,
    // is made by then).
    state.counters["allocs/iter"] = double(allocEnd - allocStart) / frames;
    state.counters["allocs_second_ride"] =
        state.iterations() > 240 ? double(allocEnd - allocSecond) / double(state.iterations() - 240) : 0;
    state.counters["cores"] = CoresAvailable();
    r.Attach(engine, std::make_unique<NullRenderBackend>());
  }
}
void BM_DrawRideFrame(benchmark::State& state) { DrawRide(state, false); }
BENCHMARK(BM_DrawRideFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(480);

void BM_DrawRideDisplay(benchmark::State& state) { DrawRide(state, true); }
BENCHMARK(BM_DrawRideDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(480);

}  // namespace
}  // namespace km
