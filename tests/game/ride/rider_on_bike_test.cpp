// The rider of the shipped ride scenes and of the menu's showroom: a jointed body whose
// hands stay on the handlebar's grips and feet on the pegs while the bike rides, steers and
// leans, which hangs into the bend with the bike, and which weighs nothing in the physics.
#include "engine/anim/humanoid_animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/ride/editor_ik.h"
#include "game/ride/rider_body.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

struct Grip {
  HumanBone bone;
  const char* goal;
};
const Grip kGrips[] = {
    {HumanBone::LeftHand, "Motorcycle/Chassis/Handlebar/GripL"},
    {HumanBone::RightHand, "Motorcycle/Chassis/Handlebar/GripR"},
    {HumanBone::LeftFoot, "Motorcycle/Chassis/FootL"},
    {HumanBone::RightFoot, "Motorcycle/Chassis/FootR"},
};

TEST_F(RideTest, TheRidersHandsAndFeetStayOnTheGripsAndPegsWhileTheBikeRidesAndLeans) {
  ASSERT_NE(Load("Level1"), nullptr);
  Entity* rider = engine.Find("Motorcycle/Chassis/Rider");
  ASSERT_NE(rider, nullptr);
  auto* anim = rider->GetComponent<HumanoidAnimator>();
  ASSERT_NE(anim, nullptr);
  ASSERT_TRUE(anim->Bound());
  ASSERT_NE(rider->GetComponent<EditorIK>(), nullptr);
  EXPECT_TRUE(rider->GetComponent<EditorIK>()->enabledIK);
  // Drawn only: nothing of the rider takes part in the physics.
  EXPECT_TRUE(rider->GetComponentsInChildren<Collider>(true).empty());
  EXPECT_TRUE(rider->GetComponentsInChildren<RigidBody>(true).empty());

  Entity* chassis = engine.Find("Motorcycle/Chassis");
  Entity* bikeRoot = engine.Find("Motorcycle");
  const Vec3 restHead = bikeRoot->transform().InverseTransformPoint(
      anim->skeleton().Bone(HumanBone::Head).Position());
  float worst = 0, mostLean = 0, headSide = 0;
  auto check = [&] {
    for (const Grip& g : kGrips) {
      Entity* goal = engine.Find(g.goal);
      ASSERT_NE(goal, nullptr) << g.goal;
      worst = std::max(worst, Distance(anim->skeleton().Bone(g.bone).Position(), goal->transform().Position()));
    }
    const float roll = chassis->transform().LocalEulerAngles().z;
    const float signedRoll = roll > 180 ? roll - 360 : roll;
    if (std::fabs(signedRoll) > std::fabs(mostLean)) {
      mostLean = signedRoll;
      headSide = bikeRoot->transform().InverseTransformPoint(
                     anim->skeleton().Bone(HumanBone::Head).Position()).x - restHead.x;
    }
  };
  // Standing with the bar at full lock either way, then riding into a bend.
  for (float steer : {-1.0f, 1.0f, 0.0f}) {
    Commands().steerInput = steer;
    for (int i = 0; i < 30; ++i) {
      Frame();
      check();
    }
  }
  Commands().motorInput = 1;
  for (int i = 0; i < 150; ++i) {
    Frame();
    check();
  }
  Commands().steerInput = 1;  // a bend to the right
  for (int i = 0; i < 40; ++i) {
    Frame();
    check();
  }
  EXPECT_LT(worst, 1e-3f) << "hands and feet off their goals by up to " << worst << " m";
  EXPECT_GT(std::fabs(mostLean), 5.0f) << "the chassis leant in the bend";
  // The head goes the way of the lean (a roll about z turns +y toward -x), further than the
  // bike's lean alone would take it, as the lean pose hangs the body into the bend.
  EXPECT_LT(headSide * mostLean, 0.0f);
  const float byBikeAlone = std::sin(std::fabs(mostLean) * kDeg2Rad) * (restHead.y - 0.0f);
  EXPECT_GT(std::fabs(headSide), byBikeAlone * 0.9f);
  EXPECT_GT(std::fabs(anim->lean), 0.2f);
}

TEST_F(RideTest, TheShowroomRiderHoldsItsGripsAndStandsOnItsPegs) {
  engine.LoadScene("MenuScene");
  engine.ApplyPendingSceneLoad();
  Frames(30);
  Entity* rider = engine.Find("Showcase/Turntable/Rider");
  ASSERT_NE(rider, nullptr);
  auto* anim = rider->GetComponent<HumanoidAnimator>();
  ASSERT_NE(anim, nullptr);
  const std::pair<HumanBone, const char*> goals[] = {
      {HumanBone::LeftHand, "Goals/GripL"}, {HumanBone::RightHand, "Goals/GripR"},
      {HumanBone::LeftFoot, "Goals/FootL"}, {HumanBone::RightFoot, "Goals/FootR"}};
  for (const auto& [bone, path] : goals) {
    Entity* g = rider->Find(path);
    ASSERT_NE(g, nullptr) << path;
    EXPECT_LT(Distance(anim->skeleton().Bone(bone).Position(), g->transform().Position()), 1e-3f) << path;
  }
}

}  // namespace
}  // namespace km::game::testing
