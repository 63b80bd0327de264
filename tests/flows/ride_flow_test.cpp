// The ride through the real program: a scenario starts Level1, rides into an obstacle and
// sees the lost panel two seconds after the crash; two raw screen fingers ride the bike.
#include <gtest/gtest.h>

#include "tests/program_run.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using km::test::ProgramRun;
using km::test::RunProgram;

TEST(RideFlow, RidingIntoTheFirstObstacleOpensTheLostPanelTwoSecondsLater) {
  ProgramRun r = RunProgram(std::string("--scene Level1 --script ") + KM_TEST_DIR + "/flows/ride_crash.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("初始化自行车模型"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Cell: onReqOperate , parame: 4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(RideFlow, TwoScreenFingersHoldThrottleAndSteeringTogether) {
  ProgramRun r = RunProgram(std::string("--scene Level1 --script ") + KM_TEST_DIR +
                            "/flows/ride_two_fingers.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
