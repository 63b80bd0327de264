// The game from its first start, played by the real program: consent, health advice, the
// start bar, the main menu, a free ride to a crash and back home with one energy less; a
// second run on the same data skips the consent; the settings' exit on a channel without
// the exit dialog quits cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;
using km::test::RunProgram;
using km::test::RunProgramIn;

std::string Flow(const char* name) { return std::string(KM_TEST_DIR) + "/flows/" + name; }

TEST(GameStart, FirstRunThroughTheMenuAndARideThenASecondRunWithoutTheConsent) {
  auto dir = std::filesystem::temp_directory_path() /
             ("km-game-start-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  ProgramRun first = RunProgramIn(dir.string(), "--script " + Flow("first_run.txt"));
  EXPECT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("scenario passed"), std::string::npos) << first.output;

  ProgramRun second = RunProgramIn(dir.string(), "--script " + Flow("second_run.txt"));
  EXPECT_EQ(second.code, 0) << second.output;
  EXPECT_NE(second.output.find("scenario passed"), std::string::npos) << second.output;
  // "onEnterGame" goes out before the first frame has ended: before any other command of
  // the run but the receiver's "onReady".
  size_t enter = second.output.find("Cell: onEnterGame");
  size_t channel = second.output.find("Cell: onChannelInfo");
  EXPECT_NE(enter, std::string::npos);
  EXPECT_LT(enter, channel);
  std::filesystem::remove_all(dir);
}

TEST(GameStart, ExitInTheSettingsWithoutTheExitDialogQuitsCleanly) {
  ProgramRun r = RunProgram("--lang en --scene MenuScene --channel " + Flow("channel_no_exit.json") +
                            " --script " + Flow("settings_exit.txt"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Cell: ADShowQuit"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("still running after exit"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Cell: onReqOperate , parame: 1"), std::string::npos)
      << "the menu ran half a second before the exit";
}

TEST(GameStart, AStartToTheMainMenuWithTheBuiltInChannelLogsNoError) {
  ProgramRun r = RunProgram("--script " + Flow("menu_start.txt"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

}  // namespace
