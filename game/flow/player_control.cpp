#include "game/flow/player_control.h"

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace km::game {

KM_REGISTER_COMPONENT(PlayerControl);

void PlayerControl::VisitFields(FieldVisitor& v) {
  v.Field("run", run);
  v.Field("speed", speed);
}

void PlayerControl::OnStart() {
  walk = speed;
  characterController = Ref<CharacterController>(GetComponent<CharacterController>());
  if (!characterController)
    Log::Warning("walker '" + entity().Name() + "' has no CharacterController; it moves without collisions");
}

void PlayerControl::OnUpdate() {
  float v = Input::GetAxis("Vertical"), h = Input::GetAxis("Horizontal");
  // Running lasts while the key is held (not only in the frame it goes down).
  speed = Input::GetKey(Key::LeftShift) ? walk * run : walk;
  float dt = float(Time::deltaTime());
  Transform& t = transform();
  dir = (t.Forward() * v + t.Right() * h) * speed * dt;
  dir.y = 0;
  if (characterController) characterController->Move(dir);
  else t.SetPosition(t.Position() + dir);
  // Keep to the ground below the point ahead. With no ground there the walker keeps its
  // height (it would drop to the world's origin height otherwise).
  rayOrigin = t.Position() + t.Forward() * 2 + Vec3{0, 2, 0};
  ray = Vec3::Down();
  auto hit = Physics::Raycast(rayOrigin, ray, 50,
                              characterController ? characterController->layerMask : Layers::kDefaultRaycast);
  if (!hit) return;
  dirY = {0, hit->point.y - t.Position().y, 0};
  if (characterController) characterController->Move(dirY);
  else t.SetPosition(t.Position() + dirY);
}

}  // namespace km::game
