/*
 * Couples the animator on this object to four goal objects through the animator's IK callback.
 * OnStart registers this component as a receiver and fills the empty goal slots; OnUpdate then
 * asks the animator to evaluate, and OnAnimatorIK exchanges poses with it. The callback uses
 * `animator` unchecked, so it relies on registration happening only when an animator was found.
 * OnDestroy takes the registration back.
 */
#include "game/ride/editor_ik.h"

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

namespace km::game {

KM_REGISTER_COMPONENT(EditorIK);

// Only the settings are listed; `animator` and its reference are looked up again by OnStart.
void EditorIK::VisitFields(FieldVisitor& v) {
  v.Field("enabledIK", enabledIK);
  v.Field("leftFootIKGoal", leftFootIKGoal);
  v.Field("rightFootIKGoal", rightFootIKGoal);
  v.Field("leftHandIKGoal", leftHandIKGoal);
  v.Field("rightHandIKGoal", rightHandIKGoal);
  v.Field("leftFootPositionWeight", leftFootPositionWeight);
  v.Field("rightFootPositionWeight", rightFootPositionWeight);
  v.Field("leftHandPositionWeight", leftHandPositionWeight);
  v.Field("rightHandPositionWeight", rightHandPositionWeight);
  v.Field("leftFootRotationWeight", leftFootRotationWeight);
  v.Field("rightFootRotationWeight", rightFootRotationWeight);
  v.Field("leftHandRotationWeight", leftHandRotationWeight);
  v.Field("rightHandRotationWeight", rightHandRotationWeight);
}

void EditorIK::OnStart() {
  animator = GetComponent<HumanoidAnimator>();
  animatorRef_ = Ref<HumanoidAnimator>(animator);
  if (!animator) {
    Log::Error("EditorIK on \"" + entity().Path() + "\": no HumanoidAnimator on the object");
  } else {
    animator->AddIkReceiver(this);
  }
  auto make = [this](Ref<Entity>& goal, const char* name) {
    // A goal object that is already assigned keeps its own scale and mesh.
    if (goal) return;
    Entity* e = engine().CreateEntity(name);
    e->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    auto* r = e->AddComponent<MeshRenderer>();
    r->primitive = "sphere";
    r->RebuildMesh();
    goal = Ref<Entity>(e);
  };
  make(leftFootIKGoal, "LeftFootGoal");
  make(rightFootIKGoal, "RightFootGoal");
  make(leftHandIKGoal, "LeftHandGoal");
  make(rightHandIKGoal, "RightHandGoal");
}

void EditorIK::OnDestroy() {
  // Goes through the reference because the animator may already be destroyed, which the raw
  // pointer cannot tell.
  if (auto* a = animatorRef_.Get()) a->RemoveIkReceiver(this);
}

void EditorIK::OnUpdate() {
  // Evaluated now, with no time passing, so the goal objects show this frame's pose.
  animator = animatorRef_ ? animator : nullptr;
  if (animator) animator->Evaluate();
}

void EditorIK::OnAnimatorIK() {
  HumanoidAnimator& a = *animator;
  // The weights are handed over on every callback, whatever `enabledIK` says; the flag only
  // chooses which way the poses are copied below.
  a.SetIKPositionWeight(IkGoal::LeftFoot, leftFootPositionWeight);
  a.SetIKPositionWeight(IkGoal::RightFoot, rightFootPositionWeight);
  a.SetIKPositionWeight(IkGoal::LeftHand, leftHandPositionWeight);
  a.SetIKPositionWeight(IkGoal::RightHand, rightHandPositionWeight);
  a.SetIKRotationWeight(IkGoal::LeftFoot, leftFootRotationWeight);
  a.SetIKRotationWeight(IkGoal::RightFoot, rightFootRotationWeight);
  a.SetIKRotationWeight(IkGoal::LeftHand, leftHandRotationWeight);
  a.SetIKRotationWeight(IkGoal::RightHand, rightHandRotationWeight);
  const std::pair<IkGoal, Entity*> goals[] = {
      {IkGoal::LeftFoot, leftFootIKGoal.Get()},
      {IkGoal::RightFoot, rightFootIKGoal.Get()},
      {IkGoal::LeftHand, leftHandIKGoal.Get()},
      {IkGoal::RightHand, rightHandIKGoal.Get()},
  };
  for (const auto& [goal, object] : goals) {
    if (!object) continue;  // destroyed since start: that goal stays with the animation
    Transform& t = object->transform();
    if (enabledIK) {
      a.SetIKPosition(goal, t.Position());
      a.SetIKRotation(goal, t.Rotation());
    } else {
      // While IK is off this overwrites any pose the goal object was given by other means.
      t.SetPositionAndRotation(a.GetIKPosition(goal), a.GetIKRotation(goal));
    }
  }
}

}  // namespace km::game
