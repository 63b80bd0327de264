// Every level can be ridden to the finish by pressing the display's buttons, a level that
// asks for more checkpoints than its course has is reported as unwinnable, and a ride is
// repeatable bit for bit.
#include <cstring>

#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

struct LevelCase {
  int level;     // 0: the free ride, "GameScene"
  double limit;  // seconds: the autopilot's time with some margin
  std::string Scene() const { return level ? "Level" + std::to_string(level) : "GameScene"; }
};

class RideLevels : public RideTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RideLevels, TheAutopilotFinishesTheLevelInTime) {
  std::string name = GetParam().Scene();
  ASSERT_NE(Load(name), nullptr);
  BrawnManager::Instance().tempModeId = GetParam().level ? 1 : 0;
  BrawnManager::Instance().tempLevelId = std::max(1, GetParam().level);
  RideResult r = RideThrough(*this, name, GetParam().limit);
  EXPECT_TRUE(r.won) << r.Describe();
  EXPECT_EQ(r.passed, r.needed) << r.Describe();
  // The outcome panel follows.
  Seconds(2.2);
  EXPECT_TRUE(log.Contains("游戏胜利")) << r.Describe();
}

INSTANTIATE_TEST_SUITE_P(AllLevels, RideLevels,
                         ::testing::Values(LevelCase{0, 60}, LevelCase{1, 40}, LevelCase{2, 45}, LevelCase{3, 40},
                                           LevelCase{4, 50}, LevelCase{5, 45}, LevelCase{6, 60},
                                           LevelCase{7, 50}, LevelCase{8, 60}, LevelCase{9, 55},
                                           LevelCase{10, 75}),
                         [](const auto& info) { return info.param.Scene(); });

TEST_F(RideTest, ALevelAskingForMoreCheckpointsThanItsCourseHasIsReportedUnwinnable) {
  ASSERT_NE(Load("Level1"), nullptr);
  bike->pointSayisi += 1;  // as if the level's author had counted one gate too many
  RideResult r = RideThrough(*this, "Level1", 60);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.passed, 2);
  EXPECT_NE(r.Describe().find("passed 2 of 3 checkpoints"), std::string::npos) << r.Describe();
  EXPECT_NE(r.Describe().find("cannot be won"), std::string::npos) << r.Describe();
}

// The state that matters after a ride, hashed bit for bit.
uint64_t StateHash(const KestrelMotorcycleController& b) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  };
  auto f = [&](float v) { mix(&v, sizeof v); };
  auto v3 = [&](Vec3 v) { f(v.x), f(v.y), f(v.z); };
  v3(b.transform().Position());
  Quat q = b.transform().Rotation();
  f(q.x), f(q.y), f(q.z), f(q.w);
  v3(b.rigid->Velocity());
  v3(b.rigid->AngularVelocity());
  f(b.Speed), f(b.EngineRPM), f(b.metre), f(b.horizontalLean), f(b.verticalLean);
  f(b.RotationValue1), f(b.RotationValue2);
  f(b.FrontWheelCollider->rpm()), f(b.RearWheelCollider->rpm());
  mix(&b.currentGear, sizeof b.currentGear);
  mix(&b.gecilenpointSayisi, sizeof b.gecilenpointSayisi);
  return h;
}

uint64_t RideAndHash(double seconds) {
  RideWorld w;
  w.Load("Level3");
  RideThrough(w, "Level3", seconds);
  return StateHash(*w.bike);
}

TEST(RideDeterminism, TwoRidesWithTheSameInputsEndInTheSameState) {
  uint64_t a = RideAndHash(12), b = RideAndHash(12);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, RideAndHash(11)) << "the hash sees the state move on";
}

}  // namespace
}  // namespace km::game::testing
