// One headless frame over 1,000 entities with three components each.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"

namespace km {
namespace {

// Each frame adds 90 times the frame time, 1.5 at 1/60 s, to a plain field and leaves the
// transform alone.
struct Spin : Component {
  float angle = 0;
  void OnUpdate() override { angle += float(Time::deltaTime()) * 90.0f; }
};
// Writes the transform that Follow reads back as a world position in its late update.
struct Drift : Component {
  void OnFixedUpdate() override {
    Vec3 p = transform().LocalPosition();
    transform().SetLocalPosition(p + Vec3{0.01f, 0, 0});
  }
};
struct Follow : Component {
  Vec3 seen;
  void OnLateUpdate() override { seen = transform().Position(); }
};

void BM_HeadlessFrame(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    Entity* e = engine.CreateEntity(fmt::format("e{}", i));
    e->AddComponent<Spin>();
    e->AddComponent<Drift>();
    e->AddComponent<Follow>();
  }
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);  // started, steady state
  // Constructed after the warm-up, so creating the 1,000 entities and their first frames stay
  // outside its scope.
  bench::AllocScope allocs(state);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
}  // namespace km
