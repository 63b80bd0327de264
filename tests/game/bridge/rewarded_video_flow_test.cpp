// The rewarded video end to end, through the real program and the desktop SDK stand-in.
#include <gtest/gtest.h>

#include "tests/program_run.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using km::test::ProgramRun;
using km::test::RunProgram;

TEST(RewardedVideoFlow, TheScenarioPassesThroughTheStandIn) {
  ProgramRun r = RunProgram(std::string("--script ") + KM_TEST_DIR + "/flows/rewarded_video.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Cell: TestADShowVideo , parame: Coins"), std::string::npos);
  EXPECT_NE(r.output.find("bridge: video 'Coins' answered true"), std::string::npos);
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos);
}

// The same commands can fail a run: an answer expected that never came.
TEST(RewardedVideoFlow, AnUnansweredVideoFailsTheExpectation) {
  // The process id in the name keeps two test processes running at the same time from overwriting
  // each other's script.
  std::string script = "/tmp/km-bridge-flow-hold-" + std::to_string(::getpid()) + ".txt";
  // The stream is a temporary: it is flushed and closed when this statement ends, so the whole
  // script is on disk before the program opens it.
  std::ofstream(script)
      << "sdk-policy hold\nbridge-video Coins\nseconds 1\nexpect-video-answers t\n";
  ProgramRun r = RunProgram("--script " + script);
  // The run is over and its output is held in r, so the script can go before the checks.
  std::remove(script.c_str());
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("expected the answers 't', saw ''"), std::string::npos) << r.output;
}

TEST(RewardedVideoFlow, AnUnreadableChannelFileStopsTheStart) {
  ProgramRun r = RunProgram("--frames 1 --channel /nonexistent/channel.json");
  // Exit code 2 marks a start that was refused, apart from the 1 of a scenario that ran and
  // failed.
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("the channel file '/nonexistent/channel.json' cannot be read"),
            std::string::npos);
}

}  // namespace
