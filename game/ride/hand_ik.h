#pragma once
// Hands held to the handlebar. `SetHandIk` fixes one hand object to a parent at a stored
// local pose, so it moves rigidly with it; `HandIkManager` does that for both hands of a
// rig under its own object ("hand_left", "hand_right", the handlebar "direkston") with the
// rig's own offsets. `handcontroller` feeds the animator's left-hand goal from a target
// object every frame.
#include "engine/anim/humanoid_animator.h"
#include "engine/assets/registry.h"

namespace km::game {

class SetHandIk : public Component {
 public:
  KM_COMPONENT(SetHandIk)
  Ref<Entity> parent;
  Vec3 position;  // local position under `parent`
  Vec3 rotation;  // local Euler angles under `parent`, degrees

  void VisitFields(FieldVisitor& v) override;
  // Re-parents this object to `parent` (keeping its world pose while it moves over), then
  // puts it at the stored local pose.
  void SetIk();
};

class HandIkManager : public Component {
 public:
  KM_COMPONENT(HandIkManager)
  Ref<Entity> HandLeft, HandRight, direkston;  // found by name when enabled

  // The rig's offsets of each hand under the handlebar.
  static constexpr Vec3 kRightPosition{0.04385526f, 1.387785f, -0.3718085f};
  static constexpr Vec3 kRightRotation{29.021f, 16.069f, -100.849f};
  static constexpr Vec3 kLeftPosition{0.09463531f, 1.40217f, -0.3544525f};
  static constexpr Vec3 kLeftRotation{38.434f, 17.449f, 57.046f};

  void OnEnable() override;
};

class handcontroller : public Component {
 public:
  KM_COMPONENT(handcontroller)
  HumanoidAnimator* anim = nullptr;  // found at start on the same object
  Ref<Entity> LefthandTarget;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  Ref<HumanoidAnimator> animatorRef_;  // the animator may be destroyed first
};

}  // namespace km::game
