// The ride's hot paths on Level1: one physics step (controller, two wheels, world) and one
// headless frame (everything but drawing: the rider, the chase camera's rules and the lamp
// kit with the headlight on and the siren flashing), with the throttle held. The bike is put back at
// the start every few seconds so the straight never runs out; the crate on it is removed.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store/prefs.h"
#include "game/panels/game_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ride/police_lights.h"
#include "game/ride/ride_commands.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

struct RideBench {
  RideBench() {
    Prefs::UseMemory();
    Resources::SetRoots({KM_ASSET_DIR});
    engine.SetBuildList(LoadBuildList());
    InstallSceneBuilder(engine);
    engine.LoadScene("Level1");
    engine.ApplyPendingSceneLoad();
    for (Entity* e : engine.FindAllWithTag("Engel")) Destroy(e);
    // The bike's lamp kit with the headlight on and the siren's routines flashing.
    if (auto* lamps = engine.FindObjectOfType<KestrelPoliceLights>()) {
      lamps->headLightsOn = true;  // before its start, which lights the headlight
      lamps->sirenOn = true;
    }
    engine.Frame(1.0 / 60);
    bike = engine.FindObjectOfType<KestrelMotorcycleController>();
    display = UIManager::Instance().GetPanel<GamePanel>();
    start = bike->transform().Position();
    RideCommands::Of(engine).motorInput = 1;  // the throttle held
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  }
  ~RideBench() = default;
  // Back to the start, at rest, every `every` calls.
  void Recycle(int& count, int every) {
    if (++count < every) return;
    count = 0;
    bike->transform().SetPosition(start);
    bike->rigid->SetVelocity(Vec3::Zero());
    bike->rigid->SetAngularVelocity(Vec3::Zero());
  }
  Engine engine;
  LogCapture quiet;
  KestrelMotorcycleController* bike = nullptr;
  GamePanel* display = nullptr;
  Vec3 start;
};

void BM_RidePhysicsStep(benchmark::State& state) {
  RideBench ride;
  PhysicsWorld& world = PhysicsWorld::Of(ride.engine);
  int count = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    ride.bike->OnFixedUpdate();
    world.Step(0.02f);
    ride.Recycle(count, 200);  // 4 s of riding: pulls away through three gear changes
  }
  state.counters["speed km/h"] = ride.bike->Speed;
}
BENCHMARK(BM_RidePhysicsStep);

void BM_RideFrame(benchmark::State& state) {
  RideBench ride;
  int count = 0;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    ride.engine.Frame(1.0 / 60);
    ride.Recycle(count, 240);
  }
}
BENCHMARK(BM_RideFrame);

}  // namespace
}  // namespace km::game
