#pragma once
// The on-foot mode's keyboard walker: the "Vertical" and "Horizontal" axes (arrows or WASD)
// walk it along its own axes, Left Shift held runs, and every frame it keeps to the ground
// found straight below the point 2 m ahead of it. It moves with collisions through its
// CharacterController.
#include "engine/assets/registry.h"
#include "engine/physics/character_controller.h"

namespace km::game {

class PlayerControl : public Component {
 public:
  KM_COMPONENT(PlayerControl)
  float walk = 0;     // m/s, taken from `speed` at start
  float run = 1.5f;   // Left Shift multiplies the walk by this
  float speed = 10;   // m/s
  Vec3 dir, dirY;     // this frame's walk and its climb or drop (m)
  Ref<CharacterController> characterController;
  Vec3 rayOrigin;     // the ground probe's start: 2 m ahead
  Vec3 ray;           // its direction (down)

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace km::game
