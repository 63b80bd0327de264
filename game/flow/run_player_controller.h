#pragma once
// The on-foot mode's runner: a third-person character steered by the movement stick (and
// the arrow or WASD keys) relative to the camera's pivot, kept to the ground by a probe
// under its feet, following the ground's slope, falling under gravity, jumping along a
// curve of vertical speed, and moving with collisions through its CharacterController.
// Its skins are the objects in `_players`: the one shown carries the Animator whose bool
// "Jump" the runner sets while it is off the ground.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/registry.h"
#include "engine/math/curve.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/joystick.h"

namespace km::game {

class RunPlayerController : public Component {
 public:
  KM_COMPONENT(RunPlayerController)
  // The runner of the scene: the last one made.
  static RunPlayerController* instance;
  // Freezes every runner (a teleport in progress); false again when a runner starts.
  static bool DontMove;

  Ref<CharacterController> _cha;       // found on the entity at start
  Ref<Animator> anim;                  // the shown skin's
  std::vector<Ref<Entity>> _players;   // skins; the first is shown at start
  int currentPlayerId = 0;
  Vec3 MoveDirector;                   // stick direction of this step (length <= 1)
  Vec3 MoveMent;                       // displacement of this step (m)
  Vec3 _moveMent;                      // the last displacement asked of the controller (m)
  float MoveSpeed = 5;                 // m/s on the ground
  float Gravity = 9.8f;                // m/s²
  bool PlayerOnTheGrounded = false;    // the probe's answer in the last step
  Ref<Entity> _cam;                    // the camera pivot: its axes steer the runner
  float CenterHeight = 0;              // m, the probe's start above the feet
  Ref<Joystick> moveJoystick;          // from the object tagged "MoveBar"
  float FullSpeed = 0;                 // m/s up (a jump) or down (a fall)
  bool CharInJump = false;
  Curve JumpCurve;                     // vertical speed over the jump's time 0..1, x JumpHeigh
  float JumpHeigh = 5;                 // multiplies the curve (m/s)
  float JumpTime = 5;                  // s: the jump's clock runs 0..1 over this
  float Timer = 0;                     // the jump's clock

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnDestroy() override;

  // The jump button: a jump starts at the next step when the runner stands and is not
  // already jumping.
  void ButtonJump();
  // Teleports to `target`: frozen for 0.1 s, moved, free again 0.1 s later.
  void MoveTo(Vec3 target);
  // Shows skin `id` and hides the others; its Animator becomes `anim`.
  void ShowSkin(int id);

  // What the movement input asks this step (stick and keys, each axis -1..1).
  Vec2 MoveInput() const;

 private:
  // The jump's vertical speed for this step: the curve's mean over the step's part of the
  // jump clock, so the height reached is the curve's integral whatever the step.
  float JumpValue(float dt);
  void SetJump(bool on);
  int jumpParam_ = -1;
  int runParam_ = -1;  // an optional bool "Run" of the skin's animator
  bool warnedTime_ = false;
};

}  // namespace km::game
