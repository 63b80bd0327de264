// The console as a player sees it when the program runs: the colour markup on a terminal
// (a pseudo-terminal here) and without one, and a run with no sound device, where the sound
// libraries' own lines must not reach the console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "km-console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    script = dir + "/s.txt";
    std::ofstream(script) << "log \"<color=#005aff>blue words</color> then plain\"\nframes 2\n";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs the program with its output on a pipe (through the shell); returns the output.
  std::string RunOnPipe(const std::string& env, const std::string& args, int& code) {
    std::string out = dir + "/out.txt";
    std::string cmd = env + " '" + KM_PROGRAM + "' " + args + " > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ReadFile(out);
  }
  std::string dir, script;
};

TEST_F(Console, ColoursOnATerminalAndPlainTextOnAPipe) {
  std::string args = "--headless --data-dir '" + dir + "/data' --script '" + script + "'";
  // On a pseudo-terminal that says it shows 24-bit colour.
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("COLORTERM", "truecolor", 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    std::string cmd = "exec '" + std::string(KM_PROGRAM) + "' " + args;
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string tty;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) tty.append(buf, size_t(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the program has closed its side
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << tty;
  EXPECT_EQ(WEXITSTATUS(status), 0) << tty;
  EXPECT_NE(tty.find("\x1b[38;2;0;90;255mblue words\x1b[0m then plain"), std::string::npos) << tty;
  EXPECT_EQ(tty.find("<color="), std::string::npos) << tty;
  // Warnings carry the terminal's yellow tag.
  EXPECT_NE(tty.find("\x1b[33m[warning]\x1b[0m"), std::string::npos) << tty;

  // On a pipe: the words only, no escapes and no markup.
  int code = -1;
  std::string piped = RunOnPipe("COLORTERM=truecolor", args, code);
  EXPECT_EQ(code, 0) << piped;
  EXPECT_NE(piped.find("[info] blue words then plain"), std::string::npos) << piped;
  EXPECT_EQ(piped.find('\x1b'), std::string::npos) << piped;
  EXPECT_EQ(piped.find("<color="), std::string::npos) << piped;
  // NO_COLOR on a terminal is covered by the same plain path; the log file keeps the markup.
  EXPECT_NE(ReadFile(dir + "/data/kestrel-moto.log")
                .find("[info] <color=#005aff>blue words</color> then plain"),
            std::string::npos);
}

// ALSA reads no configuration at all here, so it has no device to open and prints its own
// errors, as it does on a machine without sound; OpenAL adds its own line.
TEST_F(Console, NoSoundDevicePrintsOnlyOurLines) {
  std::string alsaConf = dir + "/empty-alsa.conf";
  std::ofstream(alsaConf) << "";
  std::string env = "ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH='" + alsaConf + "'";
  std::string args = "--headless --data-dir '" + dir + "/data' --script '" + script + "'";
  int code = -1;
  std::string out = RunOnPipe(env, args, code);
  EXPECT_EQ(code, 0) << out;
  std::istringstream lines(out);
  std::string line;
  int ours = 0;
  while (std::getline(lines, line)) {
    bool tagged = line.rfind("[info] ", 0) == 0 || line.rfind("[warning] ", 0) == 0 ||
                  line.rfind("[error] ", 0) == 0;
    EXPECT_TRUE(tagged) << "a line that is not the game's: '" << line << "'";
    ++ours;
  }
  EXPECT_GT(ours, 0);
  // Our one warning stays, once.
  size_t warning = out.find("[warning] audio: no audio device could be opened; running silent");
  EXPECT_NE(warning, std::string::npos) << out;
  EXPECT_EQ(out.find("no audio device", out.find("no audio device", warning) + 1), std::string::npos) << out;
  // What the libraries said is kept in the log file as details, and --verbose shows it.
  std::string log = ReadFile(dir + "/data/kestrel-moto.log");
  EXPECT_NE(log.find("[debug] audio driver: ALSA lib"), std::string::npos) << log;
  std::string verbose = RunOnPipe(env, args + " --verbose", code);
  EXPECT_NE(verbose.find("[debug] audio driver: ALSA lib"), std::string::npos) << verbose;
  // --quiet: errors only.
  std::string quiet = RunOnPipe(env, args + " --quiet", code);
  EXPECT_EQ(code, 0) << quiet;
  EXPECT_EQ(quiet.find("[info]"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("[warning]"), std::string::npos) << quiet;
}

}  // namespace
