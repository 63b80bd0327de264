/*
 * Moves the runner once per fixed step: input is laid on the pivot's axes, a ray sets
 * `PlayerOnTheGrounded`, the vertical speed comes from the jump curve or gravity, and a single
 * controller move applies the sum. A jump spans steps through `CharInJump`, `Timer` and
 * `FullSpeed`: ButtonJump checks the grounded flag left by the last step and arms the jump, and
 * later steps play it. MoveTo halts the steps through the shared `DontMove`.
 */
#include "game/flow/run_player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/audio/bk_music.h"

namespace km::game {

KM_REGISTER_COMPONENT(RunPlayerController);

RunPlayerController* RunPlayerController::instance = nullptr;
bool RunPlayerController::DontMove = false;

void RunPlayerController::VisitFields(FieldVisitor& v) {
  v.Field("_players", _players);
  v.Field("currentPlayerId", currentPlayerId);
  v.Field("MoveSpeed", MoveSpeed);
  v.Field("Gravity", Gravity);
  v.Field("JumpCurve", JumpCurve);
  v.Field("JumpHeigh", JumpHeigh);
  v.Field("JumpTime", JumpTime);
}

void RunPlayerController::OnCreate() { instance = this; }

void RunPlayerController::OnDestroy() {
  // A newer runner may already have taken the pointer, and destroying the older one must not clear
  // it.
  if (instance == this) instance = nullptr;
}

void RunPlayerController::OnStart() {
  // The flag is static and outlives a scene, so a teleport cut short could otherwise leave the
  // next runner frozen.
  DontMove = false;
  _cha = Ref<CharacterController>(GetComponent<CharacterController>());
  if (!_cha) Log::Error("runner '" + entity().Name() + "' has no CharacterController; it cannot move");
  ShowSkin(0);
  if (Camera* main = Camera::Main()) {
    Entity* parent = main->entity().Parent();
    if (parent && parent->Parent()) _cam = Ref<Entity>(parent->Parent());
  }
  if (!_cam) Log::Warning("runner: the main camera has no pivot two levels up; it steers by the world's axes");
  CenterHeight = _cha ? _cha->height / 2 : 1;
  if (Entity* bar = engine().FindWithTag("MoveBar")) moveJoystick = Ref<Joystick>(bar->GetComponent<Joystick>());
  if (!moveJoystick) Log::Warning("runner: no movement stick tagged \"MoveBar\"; the keys steer it");
}

void RunPlayerController::ShowSkin(int id) {
  if (_players.empty()) return;
  if (id < 0 || id >= int(_players.size()) || !_players[size_t(id)]) {
    Log::Error("runner: no skin " + std::to_string(id) + "; showing skin 0");
    id = 0;
  }
  currentPlayerId = id;
  for (size_t i = 0; i < _players.size(); ++i)
    if (Entity* e = _players[i].Get()) e->SetActive(int(i) == id);
  Entity* shown = _players[size_t(id)].Get();
  Animator* a = shown ? shown->GetComponent<Animator>() : nullptr;
  if (!a && shown) a = shown->GetComponentInChildren<Animator>(true);
  anim = Ref<Animator>(a);
  // Indices belong to one Animator, so they are looked up again for each skin. -1 marks a missing
  // parameter, and the pose is then not set.
  jumpParam_ = anim ? anim->ParameterIndex("Jump") : -1;
  runParam_ = anim ? anim->ParameterIndex("Run") : -1;
  // The new skin takes up the pose of the moment.
  if (anim && jumpParam_ >= 0) anim->SetBool(jumpParam_, !PlayerOnTheGrounded || CharInJump);
}

Vec2 RunPlayerController::MoveInput() const {
  Vec2 in = moveJoystick && moveJoystick->IsActiveAndEnabled() ? moveJoystick->Direction() : Vec2{};
  // Stick and keys add up: 0.8 plus a held key gives 1, not 1.8. A diagonal can still be 1.41 long
  // here; the fixed step shortens it.
  in.x = std::clamp(in.x + Input::GetAxisRaw("Horizontal"), -1.0f, 1.0f);
  in.y = std::clamp(in.y + Input::GetAxisRaw("Vertical"), -1.0f, 1.0f);
  return in;
}

void RunPlayerController::OnUpdate() {
  if (Input::GetKeyDown(Key::Space)) ButtonJump();
}

void RunPlayerController::SetJump(bool on) {
  if (anim && jumpParam_ >= 0) anim->SetBool(jumpParam_, on);
}

float RunPlayerController::JumpValue(float dt) {
  SetJump(true);
  // Tested before the clock advances, so the step that finds it past 1 still returns a curve
  // speed. Gravity then takes over from that speed in the next airborne step.
  if (Timer > 1) CharInJump = false;
  float time = JumpTime;
  // Written as !(time > 0) so that NaN is caught too. An infinite time would make dt / time zero
  // and the jump would never end.
  if (!(time > 0) || !std::isfinite(time)) {
    if (!warnedTime_) Log::Error("runner: JumpTime must be above 0; the jump takes 5 s");
    warnedTime_ = true;
    time = 5;
  }
  // With JumpTime 5 and a step of 0.02 s the clock moves on by 0.004.
  float t0 = Timer, t1 = Timer + dt / time;
  Timer = t1;
  // Simpson's rule: exact for the curve's cubic pieces.
  float mean = (JumpCurve.Evaluate(t0) + 4 * JumpCurve.Evaluate(0.5f * (t0 + t1)) + JumpCurve.Evaluate(t1)) / 6;
  return mean * JumpHeigh;
}

void RunPlayerController::OnFixedUpdate() {
  if (DontMove || !_cha) return;
  CharacterController& cha = *_cha;
  const float dt = float(Time::fixedDeltaTime());
  // 1-2. Where the stick points, on the camera pivot's axes.
  Vec2 in = MoveInput();
  Transform* pivot = _cam ? &_cam->transform() : nullptr;
  // Level axes: a camera looking down does not slow the runner.
  Vec3 forward = pivot ? pivot->Forward() : Vec3::Forward();
  Vec3 right = pivot ? pivot->Right() : Vec3::Right();
  forward.y = right.y = 0;
  // Pitched 60° down, the pivot's forward keeps a level length of 0.5, which normalizing restores
  // to 1. Pointing straight down it has no level part left, so the world's axis stands in.
  forward = forward.SqrLength() > 1e-8f ? forward.Normalized() : Vec3::Forward();
  right = right.SqrLength() > 1e-8f ? right.Normalized() : Vec3::Right();
  MoveDirector = forward * in.y + right * in.x;
  // Only longer vectors are cut, so a stick pushed halfway still walks at half speed.
  if (MoveDirector.Length() > 1) MoveDirector = MoveDirector.Normalized();
  MoveMent = Vec3{MoveDirector.x * MoveSpeed, 0, MoveDirector.z * MoveSpeed} * dt;
  // 3. The probe under the feet. Ground too steep to stand on holds no one: the runner
  // falls, and the controller slides it down that ground.
  Vec3 up = transform().Up();
  // The ray starts CenterHeight above the feet and ends two skin widths below them, so a small gap
  // under the runner still counts as ground.
  auto hit = Physics::Raycast(transform().Position() + up * CenterHeight, -up,
                              CenterHeight + 2 * cha.skinWidth, cha.layerMask);
  PlayerOnTheGrounded = hit && cha.Walkable(hit->normal);
  if (PlayerOnTheGrounded) {
    // Without this the speed gathered in a fall would keep pushing the runner down after landing.
    if (!CharInJump) FullSpeed = 0;
    // Lays the step along the slope: 0.1 m straight up a 30° slope becomes about 0.087 m along it,
    // 0.043 m of that upward.
    if (hit->normal != Vec3::Up()) MoveMent = ProjectOnPlane(MoveMent, hit->normal);
    if (CharInJump) FullSpeed = JumpValue(dt);
    else SetJump(false);  // landed: the jump's pose ends
  } else {
    SetJump(true);
    // The curve replaces gravity while the jump lasts. Stepping off a ledge starts at 0 instead
    // and reaches -4.9 m/s after half a second at Gravity 9.8.
    if (CharInJump) FullSpeed = JumpValue(dt);
    else FullSpeed -= Gravity * dt;
  }
  // 4.
  MoveMent.y += FullSpeed * dt;
  // 5. Turn toward the way it goes (upright).
  Vec3 heading{MoveDirector.x, 0, MoveDirector.z};
  // With no input there is no direction to look in, so the runner keeps its heading. A step of
  // 0.02 s turns it a fifth of the remaining way.
  if (heading.SqrLength() > 1e-8f)
    transform().SetRotation(
        SlerpUnclamped(transform().Rotation(), Quat::LookRotation(heading.Normalized()), dt * 10));
  // A skin with a running pose shows it while the runner goes along the ground.
  if (anim && runParam_ >= 0) anim->SetBool(runParam_, PlayerOnTheGrounded && heading.SqrLength() > 1e-8f);
  // 6.
  cha.Move(MoveMent);
  _moveMent = MoveMent;
  MoveDirector = Vec3::Zero();
  MoveMent = Vec3::Zero();
}

void RunPlayerController::ButtonJump() {
  Log::Info("跳跃");
  // This is the last fixed step's answer, false until the first step has run, so a press before
  // that is refused.
  if (!PlayerOnTheGrounded) {
    Log::Info("在空中，不能跳跃");
    return;
  }
  if (CharInJump) {
    Log::Info("在跳跃中，不能多段跳");
    return;
  }
  // The clock still stands above 1 after a finished jump; unless reset, the next step would end
  // the new jump at once.
  Timer = 0;
  CharInJump = true;
  if (BKMusic* music = BKMusic::Instance()) music->PlaySound("Sounds/jump");
}

void RunPlayerController::MoveTo(Vec3 target) {
  if (!target.IsFinite()) {
    Log::Error("runner: a teleport to a point that is not a number is refused");
    return;
  }
  DontMove = true;
  Invoke(
      [this, target] {
        // Sets the position directly rather than through the controller's Move, and drops the fall
        // speed so that it does not carry over to the target.
        transform().SetPosition(target);
        FullSpeed = 0;
        Invoke([] { DontMove = false; }, 0.1);
      },
      0.1);
}

}  // namespace km::game
