// The older level menu through the real program, from its own scene.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace {

TEST(LegacyMenuFlow, ABikeBoughtTiltChosenAndLevelOneRiddenWithTheTilt) {
  km::test::ProgramRun r = km::test::RunProgram(std::string("--lang en --scene LegacyMenu --script ") +
                                                KM_TEST_DIR + "/flows/legacy_menu.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
