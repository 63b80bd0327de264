// The program as a user runs it: exit codes and messages of help, version, bad arguments
// and scenario scripts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/program_run.h"

namespace {

// Both helpers end in the inherited RunShell, so the arguments pass through a shell. A test puts
// single quotes round each path built from `dir`, and writes '' to hand the program an argument
// that is present but empty.
class Program : public km::test::ProgramFolderTest {
 protected:
  // Runs the program with `args` (already quoted); the exit code, output in `out`.
  int Run(const std::string& args, std::string& out) { return RunShell("", args, out); }
  // Writes the script, then runs it headless with the data folder inside the test's own folder.
  // The name s.txt is fixed, and the scenario test below relies on it when it looks for
  // "<dir>/s.txt:<line>" in the output.
  int Play(const std::string& script, std::string& out) {
    const std::string file = WriteFile("s.txt", script);
    return Run("--headless --data-dir '" + dir + "/data' --script '" + file + "'", out);
  }
};

// Arguments refused before a run give exit code 2, while a scenario that starts and fails gives 1.
// `args` is a std::string because some rows splice in `dir`; --help appears twice because a row
// checks a single phrase.
TEST_F(Program, HelpVersionAndBadArguments) {
  struct Case {
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"--help", 0, "usage: kestrel-moto"},
      {"--help", 0, "--operate TYPE"},
      {"--version", 0, "kestrel-moto 0."},
      {"--bogus", 2, "kestrel-moto: unknown argument '--bogus'"},
      {"--headless --frames", 2, "--frames needs a whole number"},
      {"--headless --script /nonexistent/s.txt --data-dir '" + dir + "/data'", 2,
       "the script '/nonexistent/s.txt' cannot be read"},
      {"--headless --script '' --data-dir '" + dir + "/data'", 2, "--script needs a file"},
      {"--headless --channel ''", 2, "--channel needs a file"},
      {"--headless --screenshot '" + dir + "/a.png' --at 1", 2, "--screenshot needs a window"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a phrase printed by an earlier run cannot satisfy a later
    // check.
    std::string out;
    EXPECT_EQ(Run(c.args, out), c.code) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
}

// Every file named on the command line is checked before it is read: only a regular file,
// under its size, valid JSON where JSON is wanted. Each refusal is a clear error, exit 2,
// and no run.
TEST_F(Program, FilesNamedOnTheCommandLineAreCheckedBeforeTheRun) {
  // Opening a pipe for reading normally blocks until a writer comes, and there is none here. A
  // program that opened it before checking its type would hang instead of printing the error.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string bigScript = dir + "/big.txt";
  // resize_file needs an existing file, so an empty one is created and closed first.
  std::ofstream{bigScript}.close();
  // 17 << 20 is 17825792 bytes, one MiB over the script limit of 16777216; both numbers appear in
  // the expected message.
  std::filesystem::resize_file(bigScript, 17u << 20);  // sparse: costs no disk
  const std::string bigChannel = dir + "/big.json";
  std::ofstream{bigChannel}.close();
  // 9 << 20 is 9437184 bytes, over the channel limit of 8388608. A channel file of this size would
  // still pass the script limit, so the row shows that the two limits differ.
  std::filesystem::resize_file(bigChannel, 9u << 20);
  auto write = [this](const std::string& name, const std::string& text) { return WriteFile(name, text); };
  // 1048576 opening brackets stay well under the 8 MiB channel limit, so the size check lets the
  // file through and the depth limit of 16 is what refuses it.
  const std::string deep = write("deep.json", std::string(1 << 20, '['));
  // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308.
  const std::string overflow = write("overflow.json", R"({"channelName": "Null", "x": 1e400})");
  // A good script for the channel rows, so that only the channel file can be the cause of the
  // refusal.
  const std::string script = write("s.txt", "frames 1\n");
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--script /", "the script '/' is a directory"},
      {"--script '" + fifo + "'", "is not a regular file"},
      {"--script /dev/zero", "is not a regular file"},
      {"--script '" + bigScript + "'", "is 17825792 bytes, more than the 16777216 allowed"},
      {"--script '" + script + "' --channel /dev/zero", "the channel file '/dev/zero' is not a regular file"},
      {"--script '" + script + "' --channel '" + fifo + "'", "is not a regular file"},
      {"--script '" + script + "' --channel '" + bigChannel + "'", "more than the 8388608 allowed"},
      {"--script '" + script + "' --channel '" + deep + "'", "nested deeper than 16 levels"},
      {"--script '" + script + "' --channel '" + overflow + "'", "a number too large for the program"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Run("--headless --data-dir '" + dir + "/data' " + c.args, out), 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    // The exit code alone would not show that the scenario stayed unplayed, so the success line
    // must be absent too.
    EXPECT_EQ(out.find("scenario passed"), std::string::npos) << out;
  }
}

// The number in each message is the script's own line, with blank and comment lines counted: in
// the second row the failing expect-log follows a command, a blank line and a comment, hence 4. A
// null `says` marks a script that should pass.
TEST_F(Program, ScenarioOutcomesAndTheirLines) {
  struct Case {
    const char* script;
    int code;
    const char* says;  // after "<file>:"
  } cases[] = {
      {"frames 2\nlog hello there\nexpect-log \"hello there\"\n", 0, nullptr},
      {"frames 1\n\n# a comment\nexpect-log \"never said\"\n", 1,
       "4: expect-log: expected a log line containing 'never said'"},
      {"frames 1\nexpect-scene Nowhere\n", 1, "2: expect-scene: expected scene 'Nowhere', saw"},
      {"frames 1\nfly away\n", 1, "2: unknown command 'fly'"},
      {"log \"open quote\n", 1, "1: unterminated quote"},
      {"frames -3\n", 1, "1: frames: N must be 0 or more"},
      {"frames 99999999999999999999999\n", 1, "1: frames: N must be an integer"},
      {"frames 1 2\n", 1, "1: frames: usage: frames N"},
      {"seconds soon\n", 1, "1: seconds: S must be a number"},
      {"clock set yesterday\n", 1, "1: clock: time must read yyyy/MM/dd HH:mm:ss"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Play(c.script, out), c.code) << c.script << "\n" << out;
    if (c.says) {
      // The match includes the full path and line number, so the right words reported against the
      // wrong line still fail.
      EXPECT_NE(out.find(dir + "/s.txt:" + c.says), std::string::npos) << c.script << "\n" << out;
    } else {
      EXPECT_NE(out.find("scenario passed"), std::string::npos) << out;
    }
  }
}

}  // namespace
