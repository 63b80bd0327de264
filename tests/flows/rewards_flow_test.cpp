// The reward panels through the real program, from the menu scene.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;

ProgramRun Play(const std::string& script) { return km::test::PlayFlowFromMenu(script); }

TEST(RewardsFlow, TheSignInGrantsEachDayOnceAndAMissedDayByAWatchedVideo) {
  ProgramRun r = Play("sign_in.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(RewardsFlow, AWheelSpinForCoinsEndsInTheRewardTipAndASkippedVideoSpinsNothing) {
  ProgramRun r = Play("lucky_wheel.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
