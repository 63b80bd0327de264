// 2,000 live particles in a steady state (births and deaths balance), a frame's main-thread
// share of them: every emitter's step through the engine's update, then the streams the
// drawing uploads, gathered by material. Reports the live particles, the streams (one draw
// call each per camera) and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/render/particle_batches.h"
#include "engine/render/particle_system.h"

namespace km {
namespace {

void BM_Particles(benchmark::State& state) {
  Engine engine;
  // Ten emitters of 200 particles: six of dust and smoke, four of sparks, some moving.
  std::vector<Entity*> movers;
  for (int i = 0; i < 10; ++i) {
    Entity* e = engine.CreateEntity("Emitter");
    e->transform().SetPosition({float(i) * 3, 0, 0});
    auto* s = e->AddComponent<ParticleSystem>();
    s->maxParticles = 200;
    s->lifetime = 1.0f;
    s->rate = 260;  // more than the pool takes: it stays full
    s->startSpeed = 3;
    s->spread = 40;
    s->gravity = i % 2 ? 0.5f : -0.05f;
    s->drag = 1;
    s->sizeOverLife = Curve({{0, 0.5f}, {1, 2.5f}});
    s->colorStart = {0.7f, 0.6f, 0.5f, 0.5f};
    s->colorEnd = {0.8f, 0.8f, 0.8f, 0};
    s->alphaOverLife = Curve({{0, 0}, {0.1f, 1}, {1, 0}});
    s->blend = i < 6 ? "alpha" : "additive";
    s->stretch = i < 6 ? 0.0f : 0.05f;
    s->OnCreate();
    if (i % 3 == 0) movers.push_back(e);
  }
  ParticleBatches batches;
  double t = 0;
  auto frame = [&] {
    t += 1.0 / 60;
    for (Entity* e : movers) e->transform().SetPosition({float(std::sin(t)) * 20, 0, float(t)});
    engine.Frame(1.0 / 60);
    batches.Gather(engine);
  };
  for (int i = 0; i < 120; ++i) frame();
  if (batches.Instances() < 1900) state.SkipWithError("fewer than 2000 live particles");
  bench::AllocScope allocs(state);
  for (auto _ : state) frame();
  state.counters["particles"] = double(batches.Instances());
  state.counters["streams"] = double(batches.Count());
}
BENCHMARK(BM_Particles);

}  // namespace
}  // namespace km
