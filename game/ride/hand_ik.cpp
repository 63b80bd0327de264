/*
 * Places hand objects under the handlebar and feeds a left-hand goal to the animator.
 * HandIkManager finds the three objects, then Attach stores the parent and offsets in a SetHandIk
 * on each hand and runs it at once. After that the hierarchy carries the hands, with no work per
 * frame. handcontroller is independent of both and copies its target's world pose on each update.
 */
#include "game/ride/hand_ik.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km::game {

KM_REGISTER_COMPONENT(SetHandIk);
KM_REGISTER_COMPONENT(HandIkManager);
KM_REGISTER_COMPONENT(handcontroller);

void SetHandIk::VisitFields(FieldVisitor& v) {
  v.Field("parent", parent);
  v.Field("position", position);
  v.Field("rotation", rotation);
}

void SetHandIk::SetIk() {
  Entity* p = parent.Get();
  if (!p) {
    Log::Error("SetHandIk on \"" + entity().Path() + "\": no parent to hold the hand");
    return;
  }
  // The parent must change first: the local pose set next is measured from the new parent.
  entity().SetParent(p, /*keepWorldPose=*/true);
  transform().SetLocalPosition(position);
  transform().SetLocalRotation(Quat::Euler(rotation));
}

namespace {
void Attach(Entity& hand, Entity* bar, Vec3 position, Vec3 rotation) {
  auto* ik = hand.GetComponent<SetHandIk>();  // enabled again: the same one
  if (!ik) ik = hand.AddComponent<SetHandIk>();
  ik->parent = Ref<Entity>(bar);
  ik->position = position;
  ik->rotation = rotation;
  // SetIk reads the three fields, so they are filled before this call.
  ik->SetIk();
}
}  // namespace

void HandIkManager::OnEnable() {
  // Each enabling attaches the hands again. A hand already moved under the handlebar is no
  // longer a child of this object, so the one found before serves.
  auto find = [this](Ref<Entity>& slot, const char* path) {
    // A failed search leaves the slot as it was instead of clearing it.
    if (Entity* e = entity().Find(path)) slot = Ref<Entity>(e);
  };
  find(HandLeft, "hand_left");
  find(HandRight, "hand_right");
  find(direkston, "direkston");
  if (!HandLeft || !HandRight || !direkston) {
    Log::Error("HandIkManager on \"" + entity().Path() + "\": needs the children" +
               (HandLeft ? "" : " \"hand_left\"") + (HandRight ? "" : " \"hand_right\"") +
               (direkston ? "" : " \"direkston\""));
    return;
  }
  Attach(*HandRight, direkston.Get(), kRightPosition, kRightRotation);
  Attach(*HandLeft, direkston.Get(), kLeftPosition, kLeftRotation);
}

void handcontroller::VisitFields(FieldVisitor& v) { v.Field("LefthandTarget", LefthandTarget); }

void handcontroller::OnStart() {
  anim = GetComponent<HumanoidAnimator>();
  animatorRef_ = Ref<HumanoidAnimator>(anim);
  if (!anim) Log::Error("handcontroller on \"" + entity().Path() + "\": no HumanoidAnimator on the object");
  if (!LefthandTarget) Log::Error("handcontroller on \"" + entity().Path() + "\": no LefthandTarget");
}

void handcontroller::OnUpdate() {
  Entity* t = LefthandTarget.Get();
  // The raw pointer is used only while the reference says the animator still exists.
  anim = animatorRef_ ? anim : nullptr;
  if (!anim || !t) return;
  // Only the goal's pose is set here, not its weights.
  anim->SetIKPosition(IkGoal::LeftHand, t->transform().Position());
  anim->SetIKRotation(IkGoal::LeftHand, t->transform().Rotation());
}

}  // namespace km::game
