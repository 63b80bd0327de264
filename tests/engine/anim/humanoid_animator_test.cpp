// The humanoid animator on a body of entities: its four goals reached with their weights,
// the IK pass, the lean pose, one evaluation per frame, and bad bones or goals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/humanoid_animator.h"
#include "engine/core/log.h"
#include "tests/engine/anim/body_fixture.h"

namespace km {
namespace {

using testing::MakeBody;

// One limb as a chain of three joints, with the goal that pulls on its end. The bone lengths are
// the distances upper to lower and lower to end.
struct LimbBones {
  IkGoal goal;
  HumanBone upper, lower, end;
};
const LimbBones kLimbs[] = {
    {IkGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {IkGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {IkGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {IkGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

// World position, so it compares directly with goals that have been through TransformPoint.
Vec3 At(HumanoidAnimator& a, HumanBone b) { return a.skeleton().Bone(b).Position(); }

// Goals for a rider: hands forward on a bar, feet back on pegs; the body itself turned and
// leaning, as on a bike in a bend.
Vec3 GoalFor(IkGoal g) {
  // These points are in the bike's space, and the caller turns them into world space. They must
  // stay within reach: a hand goal is about 0.522 from its shoulder, and the arm is 0.282 + 0.257
  // = 0.539 long. The default branch serves the right hand.
  switch (g) {
    case IkGoal::LeftFoot: return {-0.18f, 0.45f, 0.15f};
    case IkGoal::RightFoot: return {0.18f, 0.45f, 0.15f};
    case IkGoal::LeftHand: return {-0.28f, 1.25f, 0.42f};
    default: return {0.28f, 1.25f, 0.42f};
  }
}

TEST(HumanoidAnimator, FullWeightsPutHandsAndFeetOnTheirGoalsAndKeepTheBones) {
  Engine engine;
  Entity* bike = engine.CreateEntity("Bike");
  // Turning, leaning and moving the parent makes local and world space differ, so a mix-up between
  // them would miss the goals by far.
  bike->transform().SetLocalRotation(Quat::Euler(0, 35, -20));
  bike->transform().SetLocalPosition({40, 0.2f, 300});
  Entity* body = MakeBody(engine, bike);
  auto* anim = body->AddComponent<HumanoidAnimator>();
  ASSERT_TRUE(anim->Bound());
  // Lengths are taken before any evaluation and compared at the end: the limbs must reach by
  // turning their joints, not by stretching bones.
  float lengths[4][2];
  for (int i = 0; i < 4; ++i) {
    lengths[i][0] = Distance(At(*anim, kLimbs[i].upper), At(*anim, kLimbs[i].lower));
    lengths[i][1] = Distance(At(*anim, kLimbs[i].lower), At(*anim, kLimbs[i].end));
  }
  const Quat grip = bike->transform().Rotation() * Quat::Euler(90, 0, 0);
  // Weights are set once and last over the frames, unlike the goal positions, which have to be
  // given again for each evaluation.
  for (const LimbBones& l : kLimbs) {
    anim->SetIKPositionWeight(l.goal, 1);
    anim->SetIKRotationWeight(l.goal, 1);
  }
  for (int frame = 0; frame < 3; ++frame) {  // the goals are set before each evaluation
    for (const LimbBones& l : kLimbs) {
      anim->SetIKPosition(l.goal, bike->transform().TransformPoint(GoalFor(l.goal)));
      anim->SetIKRotation(l.goal, grip);
    }
    engine.Frame(1.0 / 60);
  }
  for (int i = 0; i < 4; ++i) {
    const LimbBones& l = kLimbs[i];
    SCOPED_TRACE(HumanBoneName(l.end));
    EXPECT_LT(Distance(At(*anim, l.end), bike->transform().TransformPoint(GoalFor(l.goal))), 1e-3f);
    EXPECT_LT(Angle(anim->skeleton().Bone(l.end).Rotation(), grip), 0.1f);
    EXPECT_NEAR(Distance(At(*anim, l.upper), At(*anim, l.lower)), lengths[i][0], 1e-4f);
    EXPECT_NEAR(Distance(At(*anim, l.lower), At(*anim, l.end)), lengths[i][1], 1e-4f);
  }
  EXPECT_EQ(anim->Evaluations(), 3) << "once per frame";
}

// The goal is an offset from the posed hand, and still within the arm's reach. At weight 0.5 the
// hand should move half of it, 0.05 up and 0.075 forward; at weight 7 it should stop at the goal,
// as for 1.
TEST(HumanoidAnimator, WeightsBlendFromThePoseToTheGoal) {
  Engine engine;
  auto* anim = MakeBody(engine)->AddComponent<HumanoidAnimator>();
  // Evaluated once without weights, so that `posed` is what the animator itself gives.
  anim->Evaluate();
  const Vec3 posed = At(*anim, HumanBone::RightHand);
  const Vec3 goal = posed + Vec3{0, 0.1f, 0.15f};
  const Vec3 otherHand = At(*anim, HumanBone::LeftHand);
  for (float w : {0.0f, 0.5f, 1.0f, 7.0f}) {
    SCOPED_TRACE(w);
    anim->SetIKPositionWeight(IkGoal::RightHand, w);
    anim->SetIKPosition(IkGoal::RightHand, goal);
    anim->Evaluate();
    // LerpUnclamped would run past the goal for a weight of 7, so the expected value clamps the
    // weight itself.
    const Vec3 want = LerpUnclamped(posed, goal, std::min(w, 1.0f));
    EXPECT_LT(Distance(At(*anim, HumanBone::RightHand), want), 1e-3f);
    EXPECT_LT(Distance(At(*anim, HumanBone::LeftHand), otherHand), 1e-5f) << "the other hand";
  }
  EXPECT_EQ(anim->GetIKPositionWeight(IkGoal::RightHand), 1.0f) << "weights clamp to 1";
  // A goal not set again goes back to where the pose puts the hand.
  anim->Evaluate();
  // The weight is still 1 from the last round, so the hand returns because the goal was reset to
  // the pose, not because the pull ended.
  EXPECT_LT(Distance(At(*anim, HumanBone::RightHand), posed), 1e-4f);
  EXPECT_LT(Distance(anim->GetIKPosition(IkGoal::RightHand), posed), 1e-4f);
}

// The IK pass: a receiver reads the goal where the pose put it, and what it sets there is
// reached in the same evaluation.
TEST(HumanoidAnimator, TheIkPassSeesThePosedGoalAndItsGoalsAreReachedAtOnce) {
  // The callback reads the goal before writing its own, so `seen` holds what the animator put
  // there. `r` is declared ahead of the engine and therefore outlives it, which matters because
  // the animator is handed a plain pointer.
  struct Receiver : HumanoidIkReceiver {
    HumanoidAnimator* anim = nullptr;
    Vec3 seen{}, put{};
    void OnAnimatorIK() override {
      seen = anim->GetIKPosition(IkGoal::LeftFoot);
      anim->SetIKPositionWeight(IkGoal::LeftFoot, 1);
      anim->SetIKPosition(IkGoal::LeftFoot, put);
    }
  } r;
  Engine engine;
  r.anim = MakeBody(engine)->AddComponent<HumanoidAnimator>();
  const Vec3 posedFoot = At(*r.anim, HumanBone::LeftFoot);
  r.put = posedFoot + Vec3{0, 0.2f, 0.2f};
  r.anim->AddIkReceiver(&r);
  r.anim->Evaluate();
  EXPECT_LT(Distance(r.seen, posedFoot), 1e-4f);
  EXPECT_LT(Distance(At(*r.anim, HumanBone::LeftFoot), r.put), 1e-3f);
  // With the receiver gone nothing sets the weight again, so the 0 given next holds and the foot
  // returns to its pose.
  r.anim->RemoveIkReceiver(&r);
  r.anim->SetIKPositionWeight(IkGoal::LeftFoot, 0);
  r.anim->Evaluate();
  EXPECT_LT(Distance(At(*r.anim, HumanBone::LeftFoot), posedFoot), 1e-4f);
}

TEST(HumanoidAnimator, TheLeanTurnsItsBonesByTheParameterClamped) {
  Engine engine;
  Entity* body = MakeBody(engine);
  auto* anim = body->AddComponent<HumanoidAnimator>();
  // The two lists pair up by index: Spine with -12 degrees, Neck with 8. AddComponent has already
  // bound the animator by now, so Rebind is called for the new names to be taken up.
  anim->leanBones = {"Spine", "Neck"};
  anim->leanAngles = {{0, 0, -12}, {0, 0, 8}};
  ASSERT_TRUE(anim->Rebind());
  const Quat rest = anim->skeleton().Bone(HumanBone::Spine).LocalRotation();
  for (float lean : {0.0f, 0.5f, 1.0f, 3.0f, -1.0f}) {
    SCOPED_TRACE(lean);
    anim->lean = lean;
    anim->Evaluate();
    // A lean of 3 counts as 1 and turns the spine 12 degrees, not 36. Angle gives a size without a
    // sign, hence the fabs; the direction is checked separately at the end.
    const float t = std::clamp(lean, -1.0f, 1.0f);
    EXPECT_NEAR(Angle(anim->skeleton().Bone(HumanBone::Spine).LocalRotation(), rest),
                12.0f * std::fabs(t), 0.05f);
    EXPECT_NEAR(Angle(anim->skeleton().Bone(HumanBone::Neck).LocalRotation(), Quat{}),
                8.0f * std::fabs(t), 0.05f);
  }
  // A negative roll about z tips the spine's top toward +x.
  anim->lean = 1;
  anim->Evaluate();
  // The chest sits 0.2 above the spine, so a 12 degree tilt moves it about 0.2 * sin(12°) = 0.04
  // toward +x.
  EXPECT_GT(At(*anim, HumanBone::Chest).x, 0.0f);
}

TEST(HumanoidAnimator, MissingBonesAreLoggedAndTheBodyIsLeftAlone) {
  LogCapture log;
  Engine engine;
  Entity* body = MakeBody(engine);
  DestroyImmediate(body->FindDeep("LeftHand"));
  // Destroying the shin takes its child foot with it, which is why the expected message lists
  // RightFoot although only two bones are removed here.
  DestroyImmediate(body->FindDeep("RightLowerLeg"));
  const Vec3 foot = body->FindDeep("LeftFoot")->transform().Position();
  auto* anim = body->AddComponent<HumanoidAnimator>();
  EXPECT_FALSE(anim->Bound());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing bones: LeftHand, RightLowerLeg, RightFoot"));
  anim->SetIKPositionWeight(IkGoal::LeftFoot, 1);
  anim->SetIKPosition(IkGoal::LeftFoot, {5, 5, 5});
  engine.Frame(1.0 / 60);
  EXPECT_EQ(anim->Evaluations(), 0);
  // Exact equality, not a tolerance: an unbound animator must not write to the bones at all, even
  // with a full weight and a goal set.
  EXPECT_EQ(body->FindDeep("LeftFoot")->transform().Position(), foot);

  // A bone in the wrong limb.
  LogCapture log2;
  Entity* other = MakeBody(engine);
  // All the names are still present after these moves, so this body is refused for its hierarchy
  // and not for missing bones.
  other->FindDeep("RightHand")->SetParent(other->FindDeep("LeftLowerArm"));
  other->FindDeep("LeftLowerArm")->SetParent(other->FindDeep("Head"));
  EXPECT_FALSE(other->AddComponent<HumanoidAnimator>()->Bound());
  EXPECT_TRUE(log2.Contains(LogLevel::Error, "LeftLowerArm not below LeftUpperArm"));
}

TEST(HumanoidAnimator, ABoneDestroyedLaterIsLoggedAndTheRestIsLeftAlone) {
  LogCapture log;
  Engine engine;
  Entity* body = MakeBody(engine);
  auto* anim = body->AddComponent<HumanoidAnimator>();
  engine.Frame(1.0 / 60);
  ASSERT_EQ(anim->Evaluations(), 1);
  Destroy(body->FindDeep("RightLowerArm"));
  // Two frames follow the Destroy call, and the count may reach 2, which leaves room for one more
  // evaluation before the loss is noticed.
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(anim->Bound());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the bone \"RightLowerArm\" is gone"));
  EXPECT_LE(anim->Evaluations(), 2);
}

TEST(HumanoidAnimator, NonFiniteGoalsAndWeightsAreIgnored) {
  Engine engine;
  auto* anim = MakeBody(engine)->AddComponent<HumanoidAnimator>();
  anim->Evaluate();
  const Vec3 posed = At(*anim, HumanBone::LeftHand);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The position weight is a valid 1, so a NaN goal that got through would show in the hand. Any
  // comparison with NaN is false, so EXPECT_LT fails on a NaN position as well.
  anim->SetIKPositionWeight(IkGoal::LeftHand, 1);
  anim->SetIKRotationWeight(IkGoal::LeftHand, nan);
  anim->SetIKPosition(IkGoal::LeftHand, {nan, 0, 0});
  anim->SetIKRotation(IkGoal::LeftHand, Quat{nan, 0, 0, 1});
  anim->lean = nan;
  anim->Evaluate();
  EXPECT_LT(Distance(At(*anim, HumanBone::LeftHand), posed), 1e-4f);
  EXPECT_EQ(anim->GetIKRotationWeight(IkGoal::LeftHand), 0.0f);
  // Checks the whole skeleton, because a NaN rotation in a parent bone would spread to the bones
  // below it.
  for (size_t b = 0; b < kHumanBoneCount; ++b)
    EXPECT_TRUE(anim->skeleton().Bone(HumanBone(b)).Rotation().IsFinite());
}

}  // namespace
}  // namespace km
