// The ride display's read-out: the texts at their boundaries (standing start, the first
// metre, the last checkpoint) as pure texts and as a player sees them on a running level,
// in both languages.
#include <cmath>
#include <limits>

#include "game/panels/ride_readout.h"
#include "engine/physics/collider.h"
#include "game/ride/course_referee.h"
#include "game/ui/language_manager.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

using ride::kCounterPerMetre;

TEST(RideReadout, DistanceCountsWholeMetresFromTheFirstAndTurnsToKilometres) {
  // Metres are cut down to whole ones, so half a count short of the second metre still reads 1 m.
  // Negative and NaN counters read as a standing start. From 1000 m on the text has one decimal,
  // and it is the same in both languages.
  struct Case {
    float counter;
    const char* text;
  } cases[] = {
      {0, "0 m"},
      {-5, "0 m"},
      {std::numeric_limits<float>::quiet_NaN(), "0 m"},
      {kCounterPerMetre - 0.5f, "0 m"},
      {kCounterPerMetre, "1 m"},
      {kCounterPerMetre * 2 - 0.5f, "1 m"},
      {kCounterPerMetre * 999, "999 m"},
      {kCounterPerMetre * 1000, "1.0 km"},
      {kCounterPerMetre * 1299, "1.2 km"},  // tenths are never rounded up
      {kCounterPerMetre * 12345, "12.3 km"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ride::DistanceText(c.counter, Language::English), c.text) << c.counter;
    EXPECT_EQ(ride::DistanceText(c.counter, Language::Chinese), c.text) << c.counter;
  }
  // A second at 36 km/h (10 m/s) through the counter's own step is ten metres.
  float counter = 0;
  // Sixty frames of 1/60 s make up the second; float rounding in the sum must not lose the tenth
  // metre.
  for (int i = 0; i < 60; ++i) counter += ride::DistanceStep(36, 1.0 / 60);
  EXPECT_EQ(ride::MetresRidden(counter), 10);
}

TEST(RideReadout, SpeedCheckpointsAndLevelNamesInBothLanguages) {
  EXPECT_EQ(ride::SpeedText(0), "0 km/h");
  // Speed goes to the nearest whole number, unlike distance: 0.49 gives 0 and 99.5 gives 100.
  EXPECT_EQ(ride::SpeedText(0.49f), "0 km/h");
  EXPECT_EQ(ride::SpeedText(99.5f), "100 km/h");
  EXPECT_EQ(ride::SpeedText(-12.4f), "12 km/h") << "rolling back shows its size";
  EXPECT_EQ(ride::SpeedText(std::numeric_limits<float>::infinity()), "0 km/h");

  EXPECT_EQ(ride::CheckpointText(0, 3, Language::English), "Checkpoints 0/3");
  EXPECT_EQ(ride::CheckpointText(3, 3, Language::English), "Checkpoints 3/3");
  EXPECT_EQ(ride::CheckpointText(3, 3, Language::Chinese), "检查点 3/3");
  // The count is held between 0 and the goal: 5 of 3 reads 3/3, and -1 of 2 reads 0/2.
  EXPECT_EQ(ride::CheckpointText(5, 3, Language::English), "Checkpoints 3/3") << "never past the goal";
  EXPECT_EQ(ride::CheckpointText(-1, 2, Language::English), "Checkpoints 0/2");

  EXPECT_EQ(ride::LevelTitle(1, 1, Language::English), "Level 1 · Green Meadows");
  EXPECT_EQ(ride::LevelTitle(10, 1, Language::Chinese), "第10关 · 午夜赛道");
  EXPECT_EQ(ride::LevelTitle(0, 0, Language::English), "Free ride");
  // The second argument is the mode. With 0 the title is the free ride whatever the level, here 4;
  // in level mode an unknown level such as 42 falls back to the first.
  EXPECT_EQ(ride::LevelTitle(4, 0, Language::Chinese), "自由骑行");
  EXPECT_EQ(ride::LevelTitle(42, 1, Language::English), "Level 1 · Green Meadows");

  EXPECT_EQ(ride::LevelOfScene("Level1"), 1);
  EXPECT_EQ(ride::LevelOfScene("Level10"), 10);
  // Just Level1 to Level10, written exactly so, name a level; the rest give 0. The last name has
  // more digits than an int holds and must not wrap into a valid level.
  for (const char* other : {"GameScene", "Level", "Level0", "Level11", "Level1x", "Level999999999999"})
    EXPECT_EQ(ride::LevelOfScene(other), 0) << other;
}

class RideDisplay : public RideTest {
 protected:
  // The language is static and outlives the test, so it is put back to English for whichever test
  // runs next.
  void TearDown() override {
    LanguageManager::mLanguage = Language::English;
    RideTest::TearDown();
  }
  // One entry per entity tagged Finish; an entity without a collider would leave a null entry.
  std::vector<Collider*> Gates() {
    std::vector<Collider*> out;
    for (Entity* e : engine.FindAllWithTag("Finish")) out.push_back(e->GetComponent<Collider>());
    return out;
  }
};

TEST_F(RideDisplay, ShowsTheStandingStartTheFirstMetreAndTheLastCheckpoint) {
  LanguageManager::mLanguage = Language::English;
  ASSERT_NE(Load("Level2"), nullptr);
  ASSERT_EQ(bike->pointSayisi, 3);
  Frame();
  EXPECT_EQ(display->levelText->text, "Level 2 · Hay Bale Hills");
  EXPECT_EQ(display->checkpointText->text, "Checkpoints 0/3");
  EXPECT_EQ(display->speedText->text, "0 km/h");
  EXPECT_EQ(display->distanceText->text, "0 m");

  bike->metre = kCounterPerMetre + 0.01f;  // the first metre, however slowly it came
  Frame();
  EXPECT_EQ(display->distanceText->text, "1 m");

  std::vector<Collider*> gates = Gates();
  ASSERT_FALSE(gates.empty());
  // The trigger is called by hand, twice with the same gate, and both entries count: 0/3 becomes
  // 2/3. The third entry below reaches the goal of 3 and ends the ride.
  bike->OnTriggerEnter(*gates.front());
  bike->OnTriggerEnter(*gates.front());
  Frame();
  EXPECT_EQ(display->checkpointText->text, "Checkpoints 2/3");
  bike->OnTriggerEnter(*gates.front());  // the last one: the ride is won
  Frame();
  EXPECT_TRUE(bike->isOver);
  EXPECT_EQ(display->checkpointText->text, "Checkpoints 3/3");

  LanguageManager::mLanguage = Language::Chinese;
  Frame();
  EXPECT_EQ(display->levelText->text, "第2关 · 草垛山丘");
  EXPECT_EQ(display->checkpointText->text, "检查点 3/3");
  EXPECT_EQ(display->distanceText->text, "1 m");
}

TEST_F(RideDisplay, FollowsTheSpeedUnderThrottleAndNamesTheFreeRide) {
  LanguageManager::mLanguage = Language::English;
  ASSERT_NE(Load("GameScene"), nullptr);
  Commands().motorInput = 1;
  Seconds(3);
  EXPECT_EQ(display->levelText->text, "Free ride");
  ASSERT_GT(bike->Speed, 20);
  // The display reads the bike as the frame's update found it: within a frame's change.
  const std::string& speed = display->speedText->text;
  // The suffix has five characters; on a shorter text the unsigned subtraction below would wrap
  // and substr would throw.
  ASSERT_GE(speed.size(), 5u);
  EXPECT_EQ(speed.substr(speed.size() - 5), " km/h");
  // stoi reads the leading digits and stops at the space, so the unit need not be cut off first.
  EXPECT_NEAR(std::stoi(speed), bike->Speed, 3) << speed;
  const std::string& distance = display->distanceText->text;
  EXPECT_EQ(distance.substr(distance.size() - 2), " m");
  EXPECT_NEAR(std::stoi(distance), double(ride::MetresRidden(bike->metre)), 1) << distance;
  EXPECT_GT(std::stoi(distance), 10) << "three seconds at full throttle";
}

}  // namespace
}  // namespace km::game::testing
