/*
 * Runs one-line scenario scripts through RunScenario on a real engine with in-memory prefs, and
 * checks that ride-choice stores its level and mode in the BrawnManager singleton or fails with a
 * message.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"

namespace km::game {
namespace {

TEST(ProgressCommands, RideChoiceSetsLevelAndModeAndRefusesOthers) {
  Engine engine;
  Prefs::UseMemory();
  auto frame = [&] { engine.Frame(1.0 / 60); };
  ScenarioResult ok = RunScenario("ride-choice 7 1\n", "choice.txt", engine, frame);
  ASSERT_TRUE(ok.ok) << ok.message;
  EXPECT_EQ(BrawnManager::Instance().tempLevelId, 7);
  EXPECT_EQ(BrawnManager::Instance().tempModeId, 1);
  // Each pair is a script and a piece of its error: 0 and 11 lie just outside 1 to 10, 2 just
  // above the highest mode.
  const char* bad[][2] = {{"ride-choice 0 1", "LEVEL must be 1 to 10"},
                          {"ride-choice 11 1", "LEVEL must be 1 to 10"},
                          {"ride-choice 3 2", "MODE must be 0 or 1"},
                          {"ride-choice 3", "usage: ride-choice LEVEL MODE"}};
  for (auto& c : bad) {
    ScenarioResult r = RunScenario(c[0], "bad.txt", engine, frame);
    EXPECT_FALSE(r.ok) << c[0];
    EXPECT_NE(r.message.find(c[1]), std::string::npos) << r.message;
  }
  EXPECT_EQ(BrawnManager::Instance().tempLevelId, 7) << "a refused line changes nothing";
}

}  // namespace
}  // namespace km::game
