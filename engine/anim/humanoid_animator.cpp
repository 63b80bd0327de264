/*
 * Poses a humanoid body and bends its arms and legs toward IK goals. An engine service lists the
 * enabled animators and, in a hook after the updates, calls Evaluate on the active ones. Evaluate
 * applies the rest pose plus lean, caches the bones' world poses, lets the receivers read or set
 * goals, then solves each limb. Goal weights and hints persist between evaluations, while the
 * marks that a position or rotation was set are cleared after each one.
 */
#include "engine/anim/humanoid_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/two_bone_ik.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(HumanoidAnimator);

namespace {

// Every enabled animator of an engine, evaluated once per frame after the updates (the
// objects the goals follow have moved by then; the drawing comes after).
class HumanoidAnimators : public Service {
 public:
  explicit HumanoidAnimators(Engine& engine) {
    list_.reserve(16);
    engine.AddStageHook(Stage::AfterUpdate, [this] {
      // Goes by index because an Evaluate may enable another animator, and the push_back in Add
      // could invalidate iterators.
      for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->IsActiveAndEnabled()) list_[i]->Evaluate();
    });
  }
  void Add(HumanoidAnimator* a) {
    if (std::find(list_.begin(), list_.end(), a) == list_.end()) list_.push_back(a);
  }
  void Remove(HumanoidAnimator* a) { list_.erase(std::remove(list_.begin(), list_.end(), a), list_.end()); }

 private:
  std::vector<HumanoidAnimator*> list_;
};

struct Limb {
  HumanBone upper, lower, end;
};
// In the order of IkGoal; the hints follow the same order.
constexpr Limb kLimbs[kIkGoalCount] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Tests for finite first because std::clamp passes NaN through; infinity becomes 0 here, not 1.
float Weight(float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void HumanoidAnimator::VisitFields(FieldVisitor& v) {
  v.Field("leanBones", leanBones);
  v.Field("leanAngles", leanAngles);
  v.Field("lean", lean);
}

void HumanoidAnimator::OnCreate() {
  if (skeleton_.Bind(entity())) BindLean();
}

// Bind takes the bones' present pose as the new rest pose, so a lean or reach still applied at
// this moment becomes part of it. After a failure the skeleton is unbound and Evaluate does
// nothing.
bool HumanoidAnimator::Rebind() {
  if (!skeleton_.Bind(entity())) return false;
  BindLean();
  return true;
}

// Resolves the lean names and angles to bones and rotations once, so ApplyPose needs no name
// lookup. Later edits to leanBones or leanAngles count only after a Rebind; lean itself is read at
// each evaluation.
void HumanoidAnimator::BindLean() {
  leanPose_.clear();
  if (leanAngles.size() != leanBones.size())
    Log::Error("HumanoidAnimator on \"" + entity().Path() + "\": " +
               std::to_string(leanBones.size()) + " lean bones but " +
               std::to_string(leanAngles.size()) + " lean angles; the extra ones are ignored");
  for (size_t i = 0; i < leanBones.size() && i < leanAngles.size(); ++i) {
    size_t b = 0;
    while (b < kHumanBoneCount && leanBones[i] != HumanBoneName(HumanBone(b))) ++b;
    if (b == kHumanBoneCount) {
      Log::Error("HumanoidAnimator on \"" + entity().Path() + "\": no bone named \"" +
                 leanBones[i] + "\" to lean");
      continue;
    }
    leanPose_.push_back({HumanBone(b), Quat::Euler(leanAngles[i])});
  }
}

void HumanoidAnimator::OnEnable() {
  auto* s = engine().GetService<HumanoidAnimators>();
  if (!s) s = &engine().EmplaceService<HumanoidAnimators>(engine());
  s->Add(this);
}

void HumanoidAnimator::OnDisable() {
  if (auto* s = engine().GetService<HumanoidAnimators>()) s->Remove(this);
}

void HumanoidAnimator::AddIkReceiver(HumanoidIkReceiver* r) {
  // Receivers are kept as raw pointers and called in the order added, so each must be removed
  // before it is destroyed.
  if (r && std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end())
    receivers_.push_back(r);
}

void HumanoidAnimator::RemoveIkReceiver(HumanoidIkReceiver* r) {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), r), receivers_.end());
}

void HumanoidAnimator::SetIKPosition(IkGoal g, Vec3 p) {
  if (size_t(g) >= kIkGoalCount || !Finite(p)) return;  // a broken goal object: keep the pose's
  goals_[size_t(g)].position = p;
  goals_[size_t(g)].positionSet = true;
}

void HumanoidAnimator::SetIKRotation(IkGoal g, Quat q) {
  if (size_t(g) >= kIkGoalCount || !q.IsFinite()) return;
  goals_[size_t(g)].rotation = q.Normalized();
  goals_[size_t(g)].rotationSet = true;
}

void HumanoidAnimator::SetIKPositionWeight(IkGoal g, float w) {
  if (size_t(g) < kIkGoalCount) goals_[size_t(g)].positionWeight = Weight(w);
}

void HumanoidAnimator::SetIKRotationWeight(IkGoal g, float w) {
  if (size_t(g) < kIkGoalCount) goals_[size_t(g)].rotationWeight = Weight(w);
}

// IkHint follows the order of IkGoal, so a knee or elbow shares the Goal entry of its foot or
// hand.
void HumanoidAnimator::SetIKHintPosition(IkHint h, Vec3 p) {
  if (size_t(h) < kIkGoalCount && Finite(p)) goals_[size_t(h)].hint = p;
}

void HumanoidAnimator::SetIKHintPositionWeight(IkHint h, float w) {
  if (size_t(h) < kIkGoalCount) goals_[size_t(h)].hintWeight = Weight(w);
}

void HumanoidAnimator::ApplyPose() {
  // Starts from the rest pose, not the present one, so lean and IK turns do not pile up from frame
  // to frame.
  HumanPose pose = skeleton_.RestPose();
  const float t = std::isfinite(lean) ? std::clamp(lean, -1.0f, 1.0f) : 0.0f;
  if (t != 0.0f)
    for (const auto& [bone, full] : leanPose_) {
      // With a full turn of 20 degrees and lean -0.5, the inverse gives -20 and the Slerp goes
      // half way, to -10.
      Quat turn = Slerp(Quat::Identity(), t > 0 ? full : full.Inverse(), std::fabs(t));
      pose.rotation[size_t(bone)] = pose.rotation[size_t(bone)] * turn;
    }
  skeleton_.ApplyPose(pose);
}

void HumanoidAnimator::Evaluate() {
  // evaluating_ keeps a receiver that calls Evaluate from OnAnimatorIK from recursing.
  if (evaluating_ || !skeleton_.BonesAlive()) return;
  evaluating_ = true;
  ApplyPose();
  skeleton_.ReadWorld();
  // Goals not set since the last evaluation start where the pose put them.
  for (size_t g = 0; g < kIkGoalCount; ++g) {
    Goal& goal = goals_[g];
    if (!goal.positionSet) goal.position = skeleton_.WorldPosition(kLimbs[g].end);
    if (!goal.rotationSet) goal.rotation = skeleton_.WorldRotation(kLimbs[g].end);
  }
  for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->OnAnimatorIK();
  for (size_t g = 0; g < kIkGoalCount; ++g) Solve(g);
  // Cleared only after the solve, so goals set earlier in the frame, outside the IK pass, still
  // count.
  for (Goal& goal : goals_) goal.positionSet = goal.rotationSet = false;
  ++evaluations_;
  evaluating_ = false;
}

void HumanoidAnimator::Solve(size_t g) {
  const Goal& goal = goals_[g];
  const Limb& limb = kLimbs[g];
  if (goal.positionWeight > 0) {
    const Vec3 root = skeleton_.WorldPosition(limb.upper);
    const Vec3 mid = skeleton_.WorldPosition(limb.lower);
    const Vec3 end = skeleton_.WorldPosition(limb.end);
    // Measured from the posed hand or foot: end at height 1, goal at 2 and weight 0.25 give a
    // target at 1.25.
    const Vec3 target = LerpUnclamped(end, goal.position, goal.positionWeight);
    const Vec3 hint = goal.hintWeight > 0 ? LerpUnclamped(mid, goal.hint, goal.hintWeight) : mid;
    const TwoBoneSolution s = SolveTwoBone(root, mid, end, target, hint);
    // The upper bone turns first and carries the lower one along; midDelta is then applied to the
    // lower bone's already updated world rotation.
    skeleton_.SetWorldRotation(limb.upper, s.rootDelta * skeleton_.WorldRotation(limb.upper));
    skeleton_.SetWorldRotation(limb.lower, s.midDelta * skeleton_.WorldRotation(limb.lower));
  }
  // The hand or foot is carried by the limb, then turned toward the goal's rotation.
  if (goal.rotationWeight > 0)
    skeleton_.SetWorldRotation(
        limb.end, Slerp(skeleton_.WorldRotation(limb.end), goal.rotation, goal.rotationWeight));
}

}  // namespace km
