#include "game/flow/fist_player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace km::game {

KM_REGISTER_COMPONENT(FistPlayerController);

void FistPlayerController::VisitFields(FieldVisitor& v) {
  v.Field("rotateSpeed", rotateSpeed);
  v.Field("maxPitch", maxPitch);
}

void FistPlayerController::OnStart() {
  player = Ref<Entity>(&entity());
  if (Entity* bar = engine().FindWithTag("LookBar")) lookBar = Ref<Joystick>(bar->GetComponent<Joystick>());
  if (!lookBar) Log::Warning("look controller: no aiming stick tagged \"LookBar\"; the keys aim");
}

Vec2 FistPlayerController::LookInput() const {
  Vec2 in = lookBar && lookBar->IsActiveAndEnabled() ? lookBar->Direction() : Vec2{};
  float keysX = float(Input::GetKey(Key::L)) - float(Input::GetKey(Key::J));
  float keysY = float(Input::GetKey(Key::I)) - float(Input::GetKey(Key::K));
  return {std::clamp(in.x + keysX, -1.0f, 1.0f), std::clamp(in.y + keysY, -1.0f, 1.0f)};
}

void FistPlayerController::OnUpdate() {
  if (!player) return;
  Vec2 in = LookInput();
  // The turn of one frame at 60 a second, scaled to this frame's length.
  float frames = float(Time::deltaTime()) * 60;
  float pitch = -std::clamp(in.y * float(rotateSpeed), -35.0f, 35.0f) * frames;
  float yaw = in.x * float(rotateSpeed) * frames;
  // Turned about its own axes and held upright: the pitch is added to its pitch, the yaw to
  // its heading, and the roll kept at 0. The pitch stops at straight up or down (the view
  // would turn over past them).
  Transform& t = player->transform();
  Vec3 e = t.LocalEulerAngles();
  float x = e.x > 180 ? e.x - 360 : e.x;
  x = std::clamp(x + pitch, -maxPitch, maxPitch);
  t.SetLocalEulerAngles({x, e.y + yaw, 0});
}

}  // namespace km::game
