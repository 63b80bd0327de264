// The program as a user runs it: exit codes and messages of help, version, bad arguments
// and scenario scripts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "km-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs the program with `args` (already quoted); the exit code, output in `out`.
  int Run(const std::string& args, std::string& out) {
    std::string log = dir + "/out.txt";
    std::string cmd = std::string("'") + KM_PROGRAM + "' " + args + " > '" + log + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Play(const std::string& script, std::string& out) {
    std::string file = dir + "/s.txt";
    std::ofstream(file) << script;
    return Run("--headless --data-dir '" + dir + "/data' --script '" + file + "'", out);
  }
  std::string dir;
};

TEST_F(Program, HelpVersionAndBadArguments) {
  struct Case {
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"--help", 0, "usage: kestrel-moto"},
      {"--version", 0, "kestrel-moto 0."},
      {"--bogus", 2, "kestrel-moto: unknown argument '--bogus'"},
      {"--headless --frames", 2, "--frames needs a whole number"},
      {"--headless --script /nonexistent/s.txt --data-dir '" + dir + "/data'", 2,
       "cannot read the script '/nonexistent/s.txt'"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.args, out), c.code) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
}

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
      EXPECT_NE(out.find(dir + "/s.txt:" + c.says), std::string::npos) << c.script << "\n" << out;
    } else {
      EXPECT_NE(out.find("scenario passed"), std::string::npos) << out;
    }
  }
}

}  // namespace
