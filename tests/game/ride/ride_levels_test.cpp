// Every level can be ridden to the finish by the autopilot, a level that asks for more
// checkpoints than its course has is reported as unwinnable, and a ride is repeatable bit for
// bit: within one process, and against the end states stored in ride_end_states.txt, so a
// change that moves every run the same way fails here too.
//
// When a change is meant to alter the ride's physics, regenerate the stored states and
// commit them with the change (its message says why the ride moved):
//   KM_UPDATE_RIDE_STATES=1 ./kestrel-tests --gtest_filter='AllLevels/RideLevels.*'
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <cstdio>

#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

struct LevelCase {
  int level;     // 0: the free ride, "GameScene"
  double limit;  // seconds: the autopilot's time with some margin
  std::string Scene() const { return level ? "Level" + std::to_string(level) : "GameScene"; }
};

class RideLevels : public RideTest, public ::testing::WithParamInterface<LevelCase> {};

// The stored end states: one line per level, "NAME 0xHASH".
const std::string kStatesFile = std::string(KM_TEST_DIR) + "/game/ride/ride_end_states.txt";

std::map<std::string, uint64_t> ReadStates() {
  std::map<std::string, uint64_t> out;
  std::ifstream in(kStatesFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, hash;
    if (words >> name >> hash) out[name] = std::strtoull(hash.c_str(), nullptr, 16);
  }
  return out;
}

void WriteState(const std::string& name, uint64_t hash) {
  std::map<std::string, uint64_t> states = ReadStates();
  states[name] = hash;
  std::ofstream out(kStatesFile);
  out << "# The autopilot's end state of every level (tests/game/ride/ride_levels_test.cpp).\n"
         "# Regenerate only for a change meant to alter the ride:\n"
         "#   KM_UPDATE_RIDE_STATES=1 ./kestrel-tests --gtest_filter='AllLevels/RideLevels.*'\n";
  for (auto& [level, h] : states) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, h);
    out << level << " " << buf << "\n";
  }
}

TEST_P(RideLevels, TheAutopilotFinishesTheLevelInTime) {
  std::string name = GetParam().Scene();
  ASSERT_NE(Load(name), nullptr);
  BrawnManager::Instance().tempModeId = GetParam().level ? 1 : 0;
  BrawnManager::Instance().tempLevelId = std::max(1, GetParam().level);
  RideResult r = RideThrough(*this, name, GetParam().limit);
  // The autopilot's time is the level's difficulty in the level table (docs/levels.md);
  // `--gtest_filter='AllLevels/*'` prints it for every level.
  const RideCourse* course = engine.FindObjectOfType<RideCourse>();
  RecordProperty("autopilot_seconds", std::to_string(r.seconds));
  std::printf("[ride time] %s: %.2f s, %d checkpoints, %.0f m of racing line\n", name.c_str(),
              r.seconds, r.needed, course ? course->length : 0.0f);
  EXPECT_TRUE(r.won) << r.Describe();
  EXPECT_EQ(r.passed, r.needed) << r.Describe();
  // The same ride as every earlier run of the tests, bit for bit.
  if (std::getenv("KM_UPDATE_RIDE_STATES")) {
    WriteState(name, r.endHash);
  } else {
    auto stored = ReadStates();
    ASSERT_TRUE(stored.count(name)) << name << " has no stored end state in " << kStatesFile;
    EXPECT_EQ(r.endHash, stored[name])
        << name << " ended in another state than the stored one: the ride's physics or rules have "
                   "changed. If that is meant, regenerate the states (see the top of this file).";
  }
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
