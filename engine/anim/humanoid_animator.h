#pragma once
// The humanoid animator: poses a skeleton (its rest pose plus a lean that bends chosen bones
// by a parameter) and then reaches four IK goals, the hands and the feet, each with a
// position weight and a rotation weight, through the two-bone solver. Elbows and knees bend
// toward hints (by default the side they bend to in the pose).
//
// It evaluates once per frame after the frame's updates (so it sees where the objects it
// reaches for are this frame), and at once when asked (`Evaluate`). During each evaluation,
// after the pose and before the solve, its IK pass calls the receivers on its entity: they
// set the goals there, or read where the pose put them. A goal not set since the last
// evaluation starts each evaluation where the pose puts its hand or foot.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/assets/registry.h"

namespace km {

enum class IkGoal : uint8_t { LeftFoot, RightFoot, LeftHand, RightHand, Count };
enum class IkHint : uint8_t { LeftKnee, RightKnee, LeftElbow, RightElbow, Count };
constexpr size_t kIkGoalCount = size_t(IkGoal::Count);

// A component that takes part in an animator's IK pass (the animator on its own entity).
class HumanoidIkReceiver {
 public:
  virtual ~HumanoidIkReceiver() = default;
  virtual void OnAnimatorIK() = 0;
};

class HumanoidAnimator : public Component {
 public:
  KM_COMPONENT(HumanoidAnimator)

  // The lean: each bone of `leanBones` (bone names) turns by the matching `leanAngles`
  // (Euler degrees) times `lean`, on top of its rest pose; `lean` is clamped to [-1, 1].
  std::vector<std::string> leanBones;
  std::vector<Vec3> leanAngles;
  float lean = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  bool Bound() const { return skeleton_.Bound(); }
  Skeleton& skeleton() { return skeleton_; }
  // Binds again (after the bones changed); false with a logged error if bones are missing.
  bool Rebind();

  // Poses the skeleton, runs the IK pass and reaches the goals, now.
  void Evaluate();
  // How many evaluations have run (for tests and the debug dump).
  long long Evaluations() const { return evaluations_; }

  void AddIkReceiver(HumanoidIkReceiver* r);
  void RemoveIkReceiver(HumanoidIkReceiver* r);

  void SetIKPosition(IkGoal g, Vec3 p);
  void SetIKRotation(IkGoal g, Quat q);
  Vec3 GetIKPosition(IkGoal g) const { return goals_[size_t(g)].position; }
  Quat GetIKRotation(IkGoal g) const { return goals_[size_t(g)].rotation; }
  // Weights are clamped to [0, 1] and kept until changed.
  void SetIKPositionWeight(IkGoal g, float w);
  void SetIKRotationWeight(IkGoal g, float w);
  float GetIKPositionWeight(IkGoal g) const { return goals_[size_t(g)].positionWeight; }
  float GetIKRotationWeight(IkGoal g) const { return goals_[size_t(g)].rotationWeight; }
  void SetIKHintPosition(IkHint h, Vec3 p);
  void SetIKHintPositionWeight(IkHint h, float w);

 private:
  struct Goal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0, rotationWeight = 0;
    bool set = false;  // position or rotation set since the last evaluation
    bool positionSet = false, rotationSet = false;
    Vec3 hint;
    float hintWeight = 0;
  };
  void BindLean();
  void ApplyPose();
  void Solve(size_t goal);

  Skeleton skeleton_;
  std::array<Goal, kIkGoalCount> goals_{};
  std::vector<HumanoidIkReceiver*> receivers_;
  std::vector<std::pair<HumanBone, Quat>> leanPose_;  // bone, rotation at a full lean
  long long evaluations_ = 0;
  bool evaluating_ = false;
};

}  // namespace km
