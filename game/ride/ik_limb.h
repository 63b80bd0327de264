#pragma once
// A two-bone limb bent by hand (an arm, or a leg): after the frame's work the upper bone and
// the forearm turn so that the end reaches `target`, in the plane the elbow hint chooses,
// blended with the animated pose by `transition`. The solve goes through three
// axis-correction frames that carry the bones for a moment, so a bone's own axes need not
// point along it.
#include "engine/assets/registry.h"

namespace km::game {

enum class HandRotations { KeepLocalRotation = 0, KeepGlobalRotation = 1, UseTargetRotation = 2 };

class IKLimb : public Component {
 public:
  KM_COMPONENT(IKLimb)
  Ref<Entity> upperArm, forearm, hand;  // the limb's bones, root first
  Ref<Entity> target;                   // where the end bone should be
  Ref<Entity> elbowTarget;              // the bending plane's hint
  bool IsEnabled = false;
  bool debug = false;                   // an editor aid; nothing in the game
  float transition = 1;                 // 0 the animated pose .. 1 the solved pose
  bool idleOptimization = false;        // skip the solve while nothing moves
  HandRotations handRotationPolicy = HandRotations::KeepLocalRotation;

  // Taken at start (and the target offset on the first run); not laid out.
  Quat upperArmStartRotation, forearmStartRotation, handStartRotation;
  Vec3 targetRelativeStartPosition;
  Vec3 elbowTargetRelativeStartPosition;
  Ref<Entity> upperArmAxisCorrection, forearmAxisCorrection, handAxisCorrection;
  Vec3 lastUpperArmPosition, lastTargetPosition, lastElbowTargetPosition;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

  // Solves have run (for tests: the idle optimisation skips them).
  long long Solves() const { return solves_; }

 private:
  void Solve();
  bool ready_ = false;  // the bones and the hint were there at start
  long long solves_ = 0;
};

}  // namespace km::game
