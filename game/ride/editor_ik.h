#pragma once
// The animator's four IK goals driven from goal objects: with `enabledIK` each goal (left
// foot, right foot, left hand, right hand) takes its object's world position and rotation
// at the eight weights; without it the goal objects follow where the animation puts the
// hands and feet, so switching IK on starts from the animated pose. Missing goal objects
// are made at start as small spheres.
#include "engine/anim/humanoid_animator.h"
#include "engine/assets/registry.h"

namespace km::game {

class EditorIK : public Component, public HumanoidIkReceiver {
 public:
  KM_COMPONENT(EditorIK)
  HumanoidAnimator* animator = nullptr;  // found at start on the same object
  bool enabledIK = false;
  Ref<Entity> leftFootIKGoal, rightFootIKGoal, leftHandIKGoal, rightHandIKGoal;
  float leftFootPositionWeight = 0, rightFootPositionWeight = 0;
  float leftHandPositionWeight = 0, rightHandPositionWeight = 0;
  float leftFootRotationWeight = 0, rightFootRotationWeight = 0;
  float leftHandRotationWeight = 0, rightHandRotationWeight = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnAnimatorIK() override;

 private:
  Ref<HumanoidAnimator> animatorRef_;  // `animator` is read through this: it may go first
};

}  // namespace km::game
