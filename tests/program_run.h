#pragma once
// Runs the real program headless with a fresh data folder and collects what it printed.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace km::test {

struct ProgramRun {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command, collecting what it printed (its stderr too: add " 2>&1") and its exit
// code (-1 when it did not exit by itself, or could not be started).
inline ProgramRun RunCommand(const std::string& cmd) {
  ProgramRun r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

// Runs the program with the data folder `dataDir` (kept: a second run sees the first's).
inline ProgramRun RunProgramIn(const std::string& dataDir, const std::string& args) {
  return RunCommand(std::string(KM_PROGRAM) + " --headless --data-dir " + dataDir + " " + args +
                    " 2>&1");
}

// Runs the program with a data folder of its own, removed afterwards.
inline ProgramRun RunProgram(const std::string& args) {
  char dir[] = "/tmp/km-program-XXXXXX";
  if (!mkdtemp(dir)) return {};
  ProgramRun r = RunProgramIn(dir, args);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return r;
}

// A test with a folder of its own (`dir`, removed afterwards) in which it runs the program
// through the shell, so a test can put an environment or a wrapper in front of it.
class ProgramFolderTest : public ::testing::Test {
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
  // Runs `prefix 'PROGRAM' args` (args already quoted); the exit code, and everything it
  // printed in `out`.
  int RunShell(const std::string& prefix, const std::string& args, std::string& out) {
    const std::string log = dir + "/out.txt";
    const std::string cmd =
        prefix + " '" + KM_PROGRAM + "' " + args + " > '" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Writes `text` to a file of the folder and gives its path.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir;
};

// Plays the scenario tests/flows/SCRIPT in English, from the menu scene.
inline ProgramRun PlayFlowFromMenu(const std::string& script) {
  return RunProgram(std::string("--lang en --scene MenuScene --script ") + KM_TEST_DIR +
                    "/flows/" + script);
}

}  // namespace km::test
