#include "game/legacy/legacy_ride.h"

#include <cstdlib>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "game/progress/brawn_manager.h"
#include "game/ride/ride_commands.h"

namespace km::game {

namespace {
constexpr const char* kTiltEntity = "LegacyTiltSteering";
}

int LegacyRide::LevelOf(const std::string& scene) {
  if (scene.size() <= 5 || scene.rfind("Level", 0) != 0) return 0;
  for (size_t i = 5; i < scene.size(); ++i)
    if (scene[i] < '0' || scene[i] > '9') return 0;
  return std::atoi(scene.c_str() + 5);
}

bool LegacyRide::IsRideScene(const std::string& scene) {
  return scene == "Free" || scene == "GameScene" || LevelOf(scene) > 0;
}

void LegacyRide::Prepare(Engine& engine, const std::string& scene, bool tilt) {
  // The ride's own panels (restart, next) read the ride choice; the legacy menu spends no
  // energy and touches no other progress.
  BrawnManager& store = BrawnManager::Of(engine);
  if (int level = LevelOf(scene); level > 0) {
    store.tempModeId = 1;
    store.tempLevelId = level;
  } else if (IsRideScene(scene)) {
    store.tempModeId = 0;
  }
  Entity* kept = nullptr;
  for (auto& e : engine.KeptScene().Roots())
    if (e->Name() == kTiltEntity && !e->IsDestroyed()) kept = e.get();
  if (!tilt || !IsRideScene(scene)) {
    if (kept) Destroy(kept);
    return;
  }
  if (kept) return;
  Entity* e = engine.CreateEntity(kTiltEntity);
  engine.KeepAcrossScenes(e);
  e->AddComponent<TiltSteering>();
}

float TiltSteering::SteerFor(float g, float previous) {
  if (previous != 0 && g * previous > 0 && std::abs(g) > kTiltOff) return previous;
  if (g > kTiltOn) return 1;
  if (g < -kTiltOn) return -1;
  return 0;
}

void TiltSteering::OnCreate() {
  hook_ = engine().AddStageHook(Stage::Input, [this] { Read(); });
  // Back in a menu: the steering goes with the ride.
  Ref<Entity> self(&entity());
  engine().SceneLoaded().AddListener([self](Scene& scene) {
    Entity* e = self.Get();
    if (e && !e->IsDestroyed() && !LegacyRide::IsRideScene(scene.Name())) Destroy(e);
  });
}

void TiltSteering::OnDestroy() {
  if (hook_ != 0) engine().RemoveStageHook(hook_);
  hook_ = 0;
}

void TiltSteering::Read() {
  const InputService& input = engine().Service<InputService>();
  if (!input.HasAccelerometer()) {
    if (!toldNoSensor_) Log::Info("tilt steering: no accelerometer, the keys steer");
    toldNoSensor_ = true;
    return;
  }
  // Held in landscape with the top to the left, tipping the right side down turns the
  // device's y axis toward the ground: the reading along y grows negative.
  float steer = SteerFor(-input.Acceleration().y, steer_);
  if (steer == steer_) return;
  steer_ = steer;
  RideCommands::Of(engine()).steerInput = steer;
}

KM_REGISTER_COMPONENT(TiltSteering);

void FreeSceneEntry::OnStart() {
  if (!engine().LoadScene(rideScene)) Log::Error("Free: no ride scene " + rideScene);
}

KM_REGISTER_COMPONENT(FreeSceneEntry);

}  // namespace km::game
