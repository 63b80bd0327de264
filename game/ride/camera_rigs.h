#pragma once
// The small camera behaviours of the scenes besides the chase camera:
// - `KestrelCameraSwitcher`: key C cycles through the scene's cameras tagged "MainCamera";
// - `showcasecam`: turns its object about the vertical through a point, one turn in 18 s
//   of real time (the menu's showroom);
// - `TargetRotate`: orbits a target at a kept distance, optionally facing it;
// - `CameraHandle`: the on-foot aiming rig, following a target and turned by the on-screen
//   aiming stick (any component of the "ShootBar" object that is an `AimStickSource`).
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace km::game {

class KestrelCameraSwitcher : public Component {
 public:
  KM_COMPONENT(KestrelCameraSwitcher)
  std::vector<Ref<Entity>> cameras;  // filled at start: the objects tagged "MainCamera"
  int actCamera = 0;             // index of the active one

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  // What one press of C does.
  void Next();
};

class showcasecam : public Component {
 public:
  KM_COMPONENT(showcasecam)
  Ref<Entity> rotationPoint;
  static constexpr float kDegreesPerSecond = 20;

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
};

class TargetRotate : public Component {
 public:
  KM_COMPONENT(TargetRotate)
  Ref<Entity> target;        // centre of the orbit
  float orbitSpeed = 30;     // degrees per second
  Vec3 axis{0, 1, 0};        // orbit axis, world space
  float orbitDistance = 5;   // radius kept after each step, metres
  bool faceTarget = false;   // look at the target after each step
  bool clockwise = true;     // +1 if true, -1 if false

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
  void Step(float dt);
};

// What the aiming rig reads: the deflection of an on-screen stick, each axis -1 .. 1.
class AimStickSource {
 public:
  virtual ~AimStickSource() = default;
  virtual float StickHorizontal() const = 0;
  virtual float StickVertical() const = 0;
};

class CameraHandle : public Component {
 public:
  KM_COMPONENT(CameraHandle)
  Ref<Entity> Pivot;           // child whose pitch is set
  float rotationSpeed = 3;     // degrees per frame per unit of stick deflection
  float limitAngle = 35;       // pitch limit both ways, degrees
  float horizontal = 0, vertical = 0;  // the stick's deflection read this frame
  float pivotClamp = 0;        // accumulated pitch, degrees
  AimStickSource* joystick = nullptr;  // found at start on the object tagged "ShootBar"
  Ref<Entity> currentTarget;   // followed
  Ref<Entity> gameScene;       // the object carrying the ride scene's GameScene component

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  // The late-frame rule with the deflection already read.
  void Aim();
};

}  // namespace km::game
