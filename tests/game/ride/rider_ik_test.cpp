// The rider's IK components: hands held to the handlebar, the two-bone limb with its
// transition, idle skip and hand rotation policies, the animator's goals from objects, the
// left-hand feed, the fixed yaw and the pedal sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/ride/editor_ik.h"
#include "game/ride/hand_ik.h"
#include "game/ride/ik_limb.h"
#include "game/ride/rider_body.h"
#include "tests/engine/anim/body_fixture.h"

namespace km::game {
namespace {

// Scenes are built in code, component fields are set, and the result is read back from transforms,
// the skeleton, the log or the audio source. Except for the hand parenting, which is checked
// without a frame, a component acts when the engine is stepped by 1/60 s, so references and
// weights have to be in place before that step. The limb tests share the Arm fixture and the
// animator tests share Rider, and each instance owns an Engine, so no pose carries over from one
// case to the next. Positions are compared with small tolerances, while exact equality is kept for
// things that must not have been touched.
bool Near(Vec3 a, Vec3 b, float tol = 1e-4f) { return Distance(a, b) < tol; }

// No frame is run in this test, so the parenting and the offsets must be complete by the time
// AddComponent or SetEnabled(true) returns.
TEST(HandIkManager, HoldsBothHandsToTheBarAtTheRigsOffsetsAndAgainWhenEnabledAgain) {
  LogCapture log;
  Engine engine;
  Entity* rig = engine.CreateEntity("Rig");
  // The rig stands off the origin so that a local offset written as a world position would fail
  // the checks.
  rig->transform().SetLocalPosition({3, 0, 7});
  Entity* left = engine.CreateEntity("hand_left", rig);
  Entity* right = engine.CreateEntity("hand_right", rig);
  Entity* bar = engine.CreateEntity("direkston", rig);
  bar->transform().SetLocalRotation(Quat::Euler(0, 20, 0));
  auto* m = rig->AddComponent<HandIkManager>();
  EXPECT_EQ(left->Parent(), bar);
  EXPECT_EQ(right->Parent(), bar);
  EXPECT_TRUE(Near(right->transform().LocalPosition(), HandIkManager::kRightPosition));
  EXPECT_LT(Angle(right->transform().LocalRotation(), Quat::Euler(HandIkManager::kRightRotation)), 0.01f);
  EXPECT_TRUE(Near(left->transform().LocalPosition(), HandIkManager::kLeftPosition));
  EXPECT_LT(Angle(left->transform().LocalRotation(), Quat::Euler(HandIkManager::kLeftRotation)), 0.01f);
  // Steering turns the hands with the bar.
  bar->transform().SetLocalRotation(Quat::Euler(0, -25, 0));
  // The bar turned after the hands were attached, and nothing was called on the component since.
  // The hand follows through parenting alone.
  EXPECT_TRUE(Near(right->transform().Position(), bar->transform().TransformPoint(HandIkManager::kRightPosition)));
  // Moved away and enabled again: back on the bar, with the one SetHandIk.
  left->SetParent(nullptr);
  left->transform().SetPosition({50, 50, 50});
  // Switching off first makes the next call a real change of state, which is what attaches the
  // hands again.
  m->SetEnabled(false);
  m->SetEnabled(true);
  EXPECT_EQ(left->Parent(), bar);
  EXPECT_TRUE(Near(left->transform().LocalPosition(), HandIkManager::kLeftPosition));
  // Enabling a second time has to reuse the component on the hand, not stack another one.
  EXPECT_EQ(left->GetComponents<SetHandIk>().size(), 1u);
  // This has to come before the bare rig below, because the one capture spans the whole test and
  // that rig logs an error on purpose.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "HandIkManager"));

  Entity* bare = engine.CreateEntity("Bare");
  // Only the left hand exists here, so the message must name exactly the other two children.
  engine.CreateEntity("hand_left", bare);
  bare->AddComponent<HandIkManager>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "needs the children \"hand_right\" \"direkston\""));
}

// An arm whose bones' own axes do not point along them (the axis-correction frames are
// there for that), a target, an elbow hint below it, and the solver on an object of its own.
struct Arm {
  // Declared first, so it is destroyed last. The raw pointers below are borrowed from it.
  Engine engine;
  Entity *shoulder, *upper, *fore, *hand, *target, *elbow;
  IKLimb* ik;
  // targetAt is in the shoulder's space. The bones are about 0.303 and 0.253 long, so the limb
  // reaches about 0.556, and the default target at about 0.442 can be met with a bent elbow.
  explicit Arm(Vec3 targetAt = {0.25f, -0.1f, 0.35f}) {
    shoulder = engine.CreateEntity("Shoulder");
    shoulder->transform().SetLocalPosition({1, 1.5f, 2});
    shoulder->transform().SetLocalRotation(Quat::Euler(10, 30, 5));
    upper = engine.CreateEntity("UpperArm", shoulder);
    upper->transform().SetLocalRotation(Quat::Euler(40, -20, 70));
    fore = engine.CreateEntity("Forearm", upper);
    // Parents are posed before their children: turning the upper arm or the forearm later would
    // swing the joints already placed below them and change the layout.
    fore->transform().SetPosition(shoulder->transform().TransformPoint({0.3f, -0.02f, 0.04f}));
    fore->transform().SetRotation(Quat::Euler(-15, 80, 20));
    hand = engine.CreateEntity("Hand", fore);
    hand->transform().SetPosition(shoulder->transform().TransformPoint({0.55f, -0.05f, 0.06f}));
    hand->transform().SetLocalRotation(Quat::Euler(5, 10, 15));
    target = engine.CreateEntity("Target");
    target->transform().SetPosition(shoulder->transform().TransformPoint(targetAt));
    target->transform().SetRotation(Quat::Euler(0, 90, 45));
    elbow = engine.CreateEntity("ElbowHint");
    elbow->transform().SetPosition(shoulder->transform().TransformPoint({0.25f, -0.5f, 0.1f}));
    Entity* solver = engine.CreateEntity("ArmIK");
    // IsEnabled is left alone, so each test has to switch the solver on itself.
    ik = solver->AddComponent<IKLimb>();
    ik->upperArm = Ref<Entity>(upper);
    ik->forearm = Ref<Entity>(fore);
    ik->hand = Ref<Entity>(hand);
    ik->target = Ref<Entity>(target);
    ik->elbowTarget = Ref<Entity>(elbow);
  }
  Vec3 End() const { return hand->transform().Position(); }
  Vec3 Aim() const { return target->transform().Position(); }
  void Frame() { engine.Frame(1.0 / 60); }
};

TEST(IKLimb, OffUntilEnabledThenTheHandReachesTheTargetKeepingTheBones) {
  Arm arm;
  const Vec3 before = arm.End();
  // Bone lengths are taken before any solve. The solver may turn the bones but not stretch them,
  // so both must come out the same afterwards.
  const float a = Distance(arm.upper->transform().Position(), arm.fore->transform().Position());
  const float b = Distance(arm.fore->transform().Position(), arm.End());
  arm.Frame();
  EXPECT_EQ(arm.End(), before) << "IsEnabled is false by default";
  arm.ik->IsEnabled = true;
  arm.Frame();
  EXPECT_LT(Distance(arm.End(), arm.Aim()), 1e-3f);
  EXPECT_NEAR(Distance(arm.upper->transform().Position(), arm.fore->transform().Position()), a, 1e-4f);
  EXPECT_NEAR(Distance(arm.fore->transform().Position(), arm.End()), b, 1e-4f);
  // The elbow bends to the hint's side of the line to the target.
  const Vec3 root = arm.upper->transform().Position();
  const Vec3 line = (arm.Aim() - root).Normalized();
  // Removing the part along the line leaves only the sideways direction of the elbow, which can be
  // compared with that of the hint. A dot product above 0.99 means within about 8 degrees.
  const Vec3 bend = ProjectOnPlane(arm.fore->transform().Position() - root, line);
  const Vec3 hint = ProjectOnPlane(arm.elbow->transform().Position() - root, line);
  EXPECT_GT(Dot(bend.Normalized(), hint.Normalized()), 0.99f);
  // The bones are home, in their order, and the frames are there.
  EXPECT_EQ(arm.fore->Parent(), arm.upper);
  EXPECT_EQ(arm.hand->Parent(), arm.fore);
  // The correction frames form a chain under the solver's own object, not under the bones.
  EXPECT_NE(arm.engine.Find("ArmIK/upperArmAxisCorrection/forearmAxisCorrection/handAxisCorrection"), nullptr);
  // The target moves: the hand follows.
  arm.target->transform().SetPosition(arm.Aim() + Vec3{0.05f, 0.1f, -0.05f});
  arm.Frame();
  EXPECT_LT(Distance(arm.End(), arm.Aim()), 1e-3f);
}

TEST(IKLimb, BeyondReachTheArmStretchesStraightAtTheTargetAndNothingIsNaN) {
  // The first target is about 2.29 away, far past the reach of 0.556. The second lies on the
  // shoulder and gives no direction at all. The third is nearer than the 0.05 difference between
  // the bone lengths, so no triangle closes.
  for (Vec3 at : {Vec3{2, 1, 0.5f}, Vec3{0, 0, 0}, Vec3{0.0001f, 0, 0}}) {
    SCOPED_TRACE(ToString(at));
    Arm arm(at);
    arm.ik->IsEnabled = true;
    arm.Frame();
    for (Entity* e : {arm.upper, arm.fore, arm.hand}) {
      ASSERT_TRUE(e->transform().Rotation().IsFinite());
      const Vec3 p = e->transform().Position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Only the far target has x above 1. The other two have no usable direction to compare with,
    // so for them finite values are all that is asked.
    if (at.x > 1) {
      const Vec3 root = arm.upper->transform().Position();
      const Vec3 line = (arm.Aim() - root).Normalized();
      EXPECT_GT(Dot((arm.fore->transform().Position() - root).Normalized(), line), 0.999f);
      EXPECT_GT(Dot((arm.End() - root).Normalized(), line), 0.9999f);
    }
  }
}

TEST(IKLimb, TransitionBlendsFromTheAnimatedPoseAndIsClampedAndWrittenBack) {
  const struct {
    // The value set, and the value expected in the field after a frame: -2 comes back as 0 and 5
    // as 1.
    float set, kept;
  } kCases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {-2, 0}, {5, 1}};
  Quat solvedUpper;
  {
    // The reference pose comes from an identical arm with transition left at its default, which
    // the case kept = 1 shows to be the full solve.
    Arm arm;
    arm.ik->IsEnabled = true;
    arm.Frame();
    solvedUpper = arm.upper->transform().Rotation();
  }
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.set);
    Arm arm;
    const Quat upper = arm.upper->transform().Rotation(), fore = arm.fore->transform().Rotation();
    arm.ik->IsEnabled = true;
    arm.ik->transition = c.set;
    arm.Frame();
    EXPECT_EQ(arm.ik->transition, c.kept);
    const Quat now = arm.upper->transform().Rotation();
    // At 0.5 the upper arm must lie halfway along the arc between the animated and the solved
    // rotation.
    EXPECT_NEAR(Angle(now, Slerp(upper, solvedUpper, c.kept)), 0, 0.05f);
    // With no blend the forearm must be back in its animated pose too, so a solve that ran leaves
    // no trace in either bone.
    if (c.kept == 0) {
      EXPECT_LT(Angle(now, upper), 0.01f);
      EXPECT_LT(Angle(arm.fore->transform().Rotation(), fore), 0.01f);
    }
  }
}

TEST(IKLimb, WithIdleOptimisationNothingMovingKeepsTheLastSolve) {
  Arm arm;
  arm.ik->IsEnabled = true;
  arm.ik->idleOptimization = true;
  arm.Frame();
  // The first frame has no earlier solve to keep, so it counts as one.
  ASSERT_EQ(arm.ik->Solves(), 1);
  const Quat solved = arm.upper->transform().Rotation();
  for (int i = 0; i < 5; ++i) arm.Frame();
  EXPECT_EQ(arm.ik->Solves(), 1);
  EXPECT_EQ(arm.upper->transform().Rotation(), solved);
  // A shift of 1 mm must already count as movement, which bounds how coarse the idle check may be.
  arm.elbow->transform().SetPosition(arm.elbow->transform().Position() + Vec3{0, 0, 1e-3f});
  arm.Frame();
  EXPECT_EQ(arm.ik->Solves(), 2) << "any movement of the hint solves again";
  arm.ik->idleOptimization = false;
  arm.Frame();
  arm.Frame();
  // With the option off, each of the two frames solves although nothing moved: 2 + 2 = 4.
  EXPECT_EQ(arm.ik->Solves(), 4);
}

TEST(IKLimb, HandRotationPolicies) {
  for (HandRotations policy : {HandRotations::KeepLocalRotation, HandRotations::KeepGlobalRotation,
                               HandRotations::UseTargetRotation}) {
    SCOPED_TRACE(int(policy));
    Arm arm;
    // Both rotations are taken before the solve, since turning the forearm carries the hand with
    // it. Keeping the local one lets the hand turn in the world, while keeping the world one needs
    // the local one to change.
    const Quat local = arm.hand->transform().LocalRotation(), world = arm.hand->transform().Rotation();
    arm.ik->IsEnabled = true;
    arm.ik->handRotationPolicy = policy;
    arm.Frame();
    const Transform& h = arm.hand->transform();
    switch (policy) {
      case HandRotations::KeepLocalRotation: EXPECT_LT(Angle(h.LocalRotation(), local), 0.01f); break;
      case HandRotations::KeepGlobalRotation: EXPECT_LT(Angle(h.Rotation(), world), 0.01f); break;
      case HandRotations::UseTargetRotation:
        EXPECT_LT(Angle(h.Rotation(), arm.target->transform().Rotation()), 0.01f);
        break;
    }
  }
}

TEST(IKLimb, NoTargetResetsItsOffsetAndLeavesTheLimbMissingBonesAreLogged) {
  LogCapture log;
  {
    Arm arm;
    arm.ik->IsEnabled = true;
    arm.Frame();
    // A solve with a target fills the offset, so the zero checked below is a real reset and not
    // the initial value.
    EXPECT_NE(arm.ik->targetRelativeStartPosition, Vec3{});
    Destroy(arm.target);
    arm.Frame();
    // The pose is read one frame after the target went, and the next frame must leave it exactly
    // as it was.
    const Quat upper = arm.upper->transform().Rotation();
    arm.Frame();
    EXPECT_EQ(arm.ik->targetRelativeStartPosition, Vec3{});
    EXPECT_EQ(arm.upper->transform().Rotation(), upper);
  }
  Arm arm;
  // Two references are emptied and the target stays, so the message must list just these two, and
  // the limb must not move at all.
  arm.ik->forearm = Ref<Entity>();
  arm.ik->elbowTarget = Ref<Entity>();
  arm.ik->IsEnabled = true;
  const Vec3 before = arm.End();
  arm.Frame();
  EXPECT_EQ(arm.End(), before);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "needs forearm elbowTarget"));
}

// A body with the animator, and EditorIK's goal objects.
struct Rider {
  Engine engine;
  // The initialisers run in declaration order: the body needs the engine, and the animator needs
  // the body.
  Entity* body = testing::MakeBody(engine);
  HumanoidAnimator* anim = body->AddComponent<HumanoidAnimator>();
  Vec3 Bone(HumanBone b) { return anim->skeleton().Bone(b).Position(); }
  void Frame() { engine.Frame(1.0 / 60); }
};

TEST(EditorIK, GoalObjectsFollowTheAnimationUntilIkIsOnThenLeadIt) {
  LogCapture log;
  Rider r;
  auto* ik = r.body->AddComponent<EditorIK>();
  Entity* bar = r.engine.CreateEntity("RightGrip");
  // The right hand gets its goal object from the test, so only the other three have to be created.
  ik->rightHandIKGoal = Ref<Entity>(bar);
  bar->transform().SetPosition({0.3f, 1.3f, 0.4f});
  ik->rightHandPositionWeight = ik->rightHandRotationWeight = 1;
  ik->leftFootPositionWeight = 1;
  r.Frame();
  // The three goals not given are made, as small spheres.
  for (const char* name : {"LeftFootGoal", "RightFootGoal", "LeftHandGoal"}) {
    Entity* g = r.engine.Find(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_EQ(g->transform().LocalScale(), (Vec3{0.2f, 0.2f, 0.2f}));
    ASSERT_NE(g->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(g->GetComponent<MeshRenderer>()->primitive, "sphere");
  }
  EXPECT_EQ(r.engine.Find("RightHandGoal"), nullptr);
  // IK off: the goal objects sit where the pose puts the hands and feet.
  EXPECT_TRUE(Near(bar->transform().Position(), r.Bone(HumanBone::RightHand)));
  EXPECT_TRUE(Near(ik->leftFootIKGoal->transform().Position(), r.Bone(HumanBone::LeftFoot)));
  // The weight reaches the animator even while enabledIK is false.
  EXPECT_EQ(r.anim->GetIKPositionWeight(IkGoal::RightHand), 1.0f);
  // IK on: the hand goes to the object, the foot to its own object, the others stay posed.
  const Vec3 grip{0.3f, 1.3f, 0.4f};
  // The frame with IK off moved this object onto the posed hand, so it has to be put back at the
  // grip before IK is switched on.
  bar->transform().SetPositionAndRotation(grip, Quat::Euler(90, 0, 0));
  // Recorded while the hand is still purely posed. Its weight is never set, so the solve must not
  // move it.
  const Vec3 leftHand = r.Bone(HumanBone::LeftHand);
  ik->enabledIK = true;
  Entity* foot = ik->leftFootIKGoal.Get();
  foot->transform().SetPosition(r.Bone(HumanBone::LeftFoot) + Vec3{0, 0.15f, 0.2f});
  r.Frame();
  EXPECT_LT(Distance(r.Bone(HumanBone::RightHand), grip), 1e-3f);
  EXPECT_LT(Angle(r.anim->skeleton().Bone(HumanBone::RightHand).Rotation(), Quat::Euler(90, 0, 0)), 0.1f);
  EXPECT_LT(Distance(r.Bone(HumanBone::LeftFoot), foot->transform().Position()), 1e-3f);
  EXPECT_TRUE(Near(r.Bone(HumanBone::LeftHand), leftHand)) << "weight 0 leaves the left hand posed";
  // Two frames with two evaluations each give at least 4.
  EXPECT_GE(r.anim->Evaluations(), 4) << "evaluated by EditorIK and by the frame";
  EXPECT_FALSE(log.Contains(LogLevel::Error, "EditorIK"));
}

TEST(EditorIK, OutlivesItsAnimator) {
  Rider r;
  auto* ik = r.body->AddComponent<EditorIK>();
  ik->enabledIK = true;
  r.Frame();
  // The animator goes while IK is on. The following frames must run without it and leave the
  // reference null, and removing EditorIK afterwards must work as well.
  Destroy(r.anim);
  r.Frame();
  r.Frame();
  EXPECT_EQ(ik->animator, nullptr);
  Destroy(ik);
  r.Frame();
}

TEST(HandController, FeedsTheLeftHandGoalFromItsTargetEveryFrame) {
  Rider r;
  auto* hc = r.body->AddComponent<handcontroller>();
  Entity* t = r.engine.CreateEntity("LeftGrip");
  hc->LefthandTarget = Ref<Entity>(t);
  // The weight is set on the animator by the test, since without it the goal would not pull the
  // hand.
  r.anim->SetIKPositionWeight(IkGoal::LeftHand, 1);
  // The second position shows that the target is read again in later frames, not just once.
  for (Vec3 at : {Vec3{-0.3f, 1.3f, 0.4f}, Vec3{-0.25f, 1.2f, 0.35f}}) {
    t->transform().SetPosition(at);
    r.Frame();
    // The test never assigns anim, so the component has to find the animator itself.
    EXPECT_EQ(hc->anim, r.anim);
    EXPECT_LT(Distance(r.Bone(HumanBone::LeftHand), at), 1e-3f) << ToString(at);
  }
}

TEST(PlayerRotate, SetsTheYawAtStartAndZeroChangesNothing) {
  Engine engine;
  for (float yaw : {0.0f, 90.0f, -45.0f}) {
    SCOPED_TRACE(yaw);
    Entity* model = engine.CreateEntity("Model");
    const Quat laid = Quat::Euler(20, 10, 30);
    model->transform().SetLocalRotation(laid);
    // The yaw is set after AddComponent but before the first frame, which is when it is applied.
    model->AddComponent<PlayerRotate>()->Ydeger = yaw;
    engine.Frame(1.0 / 60);
    const Quat want = yaw == 0 ? laid : Quat::Euler(laid.x, yaw, laid.z);
    EXPECT_LT(Angle(model->transform().LocalRotation(), want), 0.01f);
  }
}

TEST(Pedalkontrol, PedallingRollingAndStandingSetTheSourcesVolumeClipAndPlay) {
  // The roots must be set before the clips are asked for, as they are named by resource path.
  Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  Engine engine;
  Entity* e = engine.CreateEntity("Rider");
  auto* source = e->AddComponent<AudioSource>();
  auto* p = e->AddComponent<pedalkontrol>();
  p->pedal = {"Sounds/BikeLoop"};
  p->bosta = {"Sounds/Bosta"};
  engine.Frame(1.0 / 60);
  // The first frame is what fills ses with the source on the same entity, and the calls below
  // depend on it.
  ASSERT_EQ(p->ses, source);
  p->pedalda();
  EXPECT_FLOAT_EQ(source->Volume(), 0.55f);
  ASSERT_NE(source->Clip(), nullptr);
  // Kept only to tell whether the next call changes to another clip.
  const auto* pedal = source->Clip().get();
  EXPECT_TRUE(source->IsPlaying());
  // This one is called by name through SendMessage, so the name must stay registered as well as
  // the method.
  e->SendMessage("pedalsizgidiyor", "");
  EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
  EXPECT_NE(source->Clip().get(), pedal);
  EXPECT_TRUE(source->IsPlaying());
  // Pedalling again brings the volume back to 0.55 and starts playback, so the 1.0 and the silence
  // checked next come from duruyor and are not left over from the call before.
  p->pedalda();
  p->duruyor();
  EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
  EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace km::game
