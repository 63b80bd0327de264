// The audio commands of a script, through the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/program_run.h"

namespace {

namespace fs = std::filesystem;

using km::test::ProgramRun;

// Runs the program headless on `script` with a data directory of its own.
ProgramRun RunScript(const std::string& script) {
  const fs::path dir = fs::temp_directory_path() / ("km_audio_flow_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string cmd = std::string("'") + KM_PROGRAM + "' --headless --data-dir '" +
                          (dir / "data").string() + "' --script '" + script + "' 2>&1";
  ProgramRun r = km::test::RunCommand(cmd);
  fs::remove_all(dir);
  return r;
}

TEST(AudioFlow, TheScriptPasses) {
  ProgramRun r = RunScript(std::string(KM_TEST_DIR) + "/flows/audio_manager.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("scenario passed"), std::string::npos) << r.output;
}

// The sound count can fail a run, with the names and numbers in the message.
TEST(AudioFlow, AWrongSoundCountFailsTheRun) {
  const fs::path script =
      fs::temp_directory_path() / ("km_audio_flow_" + std::to_string(getpid()) + ".txt");
  std::ofstream(script) << "audio-manager\nsound-loop Sounds/Bosta\n"
                           "expect-sounds LoopSound_Sounds/Bosta 2\n";
  ProgramRun r = RunScript(script.string());
  fs::remove(script);
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("expected 2 sound objects 'LoopSound_Sounds/Bosta', found 1"),
            std::string::npos)
      << r.output;
}

}  // namespace
