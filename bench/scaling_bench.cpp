// How the engine's costs grow with the size of a scene, at 1k, 10k and 100k: the headless
// frame, a physics step with every body awake, the teardown of a scene and the building of
// a scene of static colliders. Each reports its cost per entity (or body) as "ns/entity",
// which stays flat when the growth is linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fmt/format.h>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace km {
namespace {

void PerEntity(benchmark::State& state, double count) {
  state.counters["ns/entity"] = benchmark::Counter(
      count * double(state.iterations()) * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Turn : Component {
  float angle = 0;
  void OnUpdate() override { angle += float(Time::deltaTime()) * 90.0f; }
};
struct Push : Component {
  void OnFixedUpdate() override {
    Vec3 p = transform().LocalPosition();
    transform().SetLocalPosition(p + Vec3{0.01f, 0, 0});
  }
};
struct Watch : Component {
  Vec3 seen;
  void OnLateUpdate() override { seen = transform().Position(); }
};
struct Still : Component {};  // no hook at all, as most data components

// One headless frame over N entities with an update, a fixed update, a late update and a
// hookless component each.
void BM_HeadlessFrameScaling(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) {
    Entity* e = engine.CreateEntity("e");
    e->AddComponent<Turn>();
    e->AddComponent<Push>();
    e->AddComponent<Watch>();
    e->AddComponent<Still>();
  }
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
  bench::AllocScope allocs(state);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  PerEntity(state, n);
}
BENCHMARK(BM_HeadlessFrameScaling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One physics step with N boxes resting side by side on the ground, all kept awake.
void BM_AwakeBodiesStep(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine;
  Entity* ground = engine.CreateEntity("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {4000, 1, 4000};
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    Entity* e = engine.CreateEntity("Box");
    e->transform().SetPosition({float(i % side) * 1.5f, 0.5f, float(i / side) * 1.5f});
    e->AddComponent<BoxCollider>();
    auto* b = e->AddComponent<RigidBody>();
    b->SetCanSleep(false);
  }
  for (int i = 0; i < 20; ++i) engine.Frame(0.02);  // settled on the ground, touching
  PhysicsWorld& world = PhysicsWorld::Of(engine);
  bench::AllocScope allocs(state);
  for (auto _ : state) world.Step(0.02f);
  PerEntity(state, n);
}
BENCHMARK(BM_AwakeBodiesStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Unloading a scene of N root entities with two components each. Only the unloading is
// timed; making the scene and ending the engine are not.
void BM_SceneTeardown(benchmark::State& state) {
  const int n = int(state.range(0));
  LogCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    engine->SetBuildList({"Full", "Empty"});
    for (int i = 0; i < n; ++i) {
      Entity* e = engine->CreateEntity("e");
      e->AddComponent<Turn>();
      e->AddComponent<Still>();
    }
    engine->Frame(1.0 / 60.0);
    engine->LoadScene("Empty");
    state.ResumeTiming();
    engine->ApplyPendingSceneLoad();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  PerEntity(state, n);
}
// Each size unloads about as many entities in all (300 scenes of 1k, 3 of 100k): a small
// scene's unloading takes well under a millisecond, and three of them were not enough to
// tell it from the noise of a shared machine.
BENCHMARK(BM_SceneTeardown)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_SceneTeardown)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SceneTeardown)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Building a scene of N static boxes from its file: entities, components, the physics
// world's first sync.
void BM_StaticCollidersBuild(benchmark::State& state) {
  const int n = int(state.range(0));
  std::string text = R"({"entities":[)";
  for (int i = 0; i < n; ++i)
    text += fmt::format(R"({}{{"name":"Box{}","transform":{{"position":[{},0,{}]}},)"
                        R"("components":[{{"type":"BoxCollider"}}]}})",
                        i ? "," : "", i, (i % 100) * 2, (i / 100) * 2);
  text += "]}";
  LogCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    auto file = Resources::Parse(text, "boxes");
    state.ResumeTiming();
    auto roots = Resources::InstantiateAll(*file);
    engine->Frame(0.02);  // the first step builds the static world
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  PerEntity(state, n);
}
BENCHMARK(BM_StaticCollidersBuild)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with the boxes overlapping their neighbours in a row (0.5 m apart, 1 m wide), and
// ten steps: static colliders that touch one another must cost no more.
void BM_StaticPileBuild(benchmark::State& state) {
  const int n = int(state.range(0));
  LogCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      Entity* e = engine->CreateEntity("Box");
      e->transform().SetPosition({0.5f * float(i % 200), 0, 0.5f * float(i / 200)});
      e->AddComponent<BoxCollider>();
    }
    for (int i = 0; i < 10; ++i) engine->Frame(0.02);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  PerEntity(state, n);
}
BENCHMARK(BM_StaticPileBuild)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace km
