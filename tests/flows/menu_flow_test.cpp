// The main menu and the level select through the real program, from the menu scene.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;
using km::test::RunProgram;

ProgramRun Play(const std::string& script) { return km::test::PlayFlowFromMenu(script); }

TEST(MenuFlow, AFreeRideFromTheMenuCostsOneUnitAndHomeShowsTheMenuWithOneLess) {
  ProgramRun r = Play("menu_free_ride.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

TEST(MenuFlow, LockedLevelsAreRefusedAndTheUnlockAllVideoOpensEveryLevel) {
  ProgramRun r = Play("level_select.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

// The channel's switches reach the menu: the more-games button and the first entrance go,
// and the safe-area inset narrows the forms without making them unusable.
TEST(MenuFlow, AChannelOfItsOwnSwitchesTheMenusEntrancesAndInsetsItsForms) {
  ProgramRun r = RunProgram(std::string("--lang en --channel ") + KM_TEST_DIR +
                            "/flows/channel_menu.json --scene MenuScene --script " + KM_TEST_DIR +
                            "/flows/menu_channel.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

}  // namespace
