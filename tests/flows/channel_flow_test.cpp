// A channel file given with --channel reaches the real program's panels: the inset, the
// main menu's switches and the settings' switches follow it.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace {

TEST(ChannelFlow, AChannelFileReachesTheMenuAndTheSettings) {
  const std::string dir = std::string(KM_TEST_DIR) + "/flows/";
  km::test::ProgramRun r = km::test::RunProgram("--channel " + dir + "channel_inset.json --script " +
                                                dir + "channel_inset.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

}  // namespace
