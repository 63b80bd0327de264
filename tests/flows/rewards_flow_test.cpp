// The reward panels through the real program, from the menu scene.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;

ProgramRun Play(const std::string& script) { return km::test::PlayFlowFromMenu(script); }

TEST(RewardsFlow, TheSignInGrantsEachDayOnceAndAMissedDayByAWatchedVideo) {
  ProgramRun r = Play("sign_in.txt");
  // The exit code and the final line are both checked, and the output goes into the message so
  // that a failing run shows its log.
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(RewardsFlow, AWheelSpinForCoinsEndsInTheRewardTipAndASkippedVideoSpinsNothing) {
  ProgramRun r = Play("lucky_wheel.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(RewardsFlow, TheNineGridGivesTwoFreeDrawsThenAVideoEachAndKeepsItsOpenBoxes) {
  ProgramRun r = Play("nine_grid.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
  // Three boxes opened in all, each stored once (the store's dump at the end).
  const std::regex openBox(R"(GirdBox[0-8] = int 1)");
  // The distance from the first match to the default-made end iterator is the number of matches.
  // An exact 3 fails on a missing box as well as on an extra one.
  EXPECT_EQ(std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), openBox),
                          std::sregex_iterator()),
            3)
      << r.output;
}

TEST(RewardsFlow, ALuckyBagRainOfferedAfterAWinGrantsItsPrizeAndGameTimeRunsAgain) {
  // The rain follows a win, so this run starts in Level1 with a command line of its own instead of
  // going through Play.
  ProgramRun r = km::test::RunProgram(std::string("--lang en --scene Level1 --script ") + KM_TEST_DIR +
                                      "/flows/lucky_bag_rain.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(RewardsFlow, TheOperateOptionOffersRandomPropsOnTheMenuAndASkippedVideoGrantsNothing) {
  // The escaped quotes keep "Random props", which has a space in it, together as the one value of
  // --operate.
  ProgramRun r = km::test::RunProgram(std::string("--lang en --scene MenuScene --operate \"Random props\" --script ") +
                                      KM_TEST_DIR + "/flows/random_props.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
