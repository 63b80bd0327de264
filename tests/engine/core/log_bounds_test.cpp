// The log under outside text: bounded lines, a file that is capped and rotated, and quoted
// texts that can neither start a forged line nor drive the terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {
namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "km-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir + "/kestrel-moto.log";
    Log::SetConsole(false);
  }
  void TearDown() override {
    Log::CloseFile();
    Log::SetFileLimit(Log::kDefaultFileLimit);
    Log::SetConsole(true);
    fs::remove_all(dir);
  }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir, path;
};

TEST_F(LogFile, PastItsLimitTheFileRotatesAndKeepsTheLastFew) {
  Log::SetFileLimit(4000);
  ASSERT_TRUE(Log::OpenFile(path));
  for (int i = 0; i < 400; ++i) Log::Info("line " + std::to_string(i) + " " + std::string(60, 'x'));
  Log::CloseFile();
  for (const char* suffix : {"", ".1", ".2", ".3"}) {
    SCOPED_TRACE(suffix);
    ASSERT_TRUE(fs::exists(path + suffix));
    EXPECT_LE(fs::file_size(path + suffix), 4000u + 100u);
  }
  EXPECT_FALSE(fs::exists(path + ".4")) << "only the last few are kept";
  EXPECT_NE(Read(path).find("line 399 "), std::string::npos) << "the newest lines are in the file";
  EXPECT_NE(Read(path + ".1").find("line 3"), std::string::npos);
  // A start that finds the file already past the limit moves it on first.
  fs::resize_file(path, 5000);
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Info("after the restart");
  Log::CloseFile();
  EXPECT_EQ(Read(path), "[info] after the restart\n");
}

TEST_F(LogFile, AHugeLineIsCutAndQuotedTextCannotForgeLinesOrDriveTheTerminal) {
  ASSERT_TRUE(Log::OpenFile(path));
  LogCapture capture;
  Log::Error("entity '" + std::string(50u << 20, 'n') + "' is bad");  // a 50 MB name, unquoted
  Log::Error("channel '" + Quote("vivo\n[error] forged\n[info] scenario passed: everything") + "'");
  Log::Info(std::string("mail \x1b[2J\x1b[H cleared ") + Quote("\x1b]0;title\x07"));
  Log::CloseFile();
  std::string text = Read(path);
  EXPECT_LT(text.size(), 2 * Log::kMaxLineBytes) << "the 50 MB line reached the file whole";
  EXPECT_NE(text.find("(line of " + std::to_string((50u << 20) + 16) + " bytes cut)"), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(line.rfind("[error] ", 0) == 0 || line.rfind("[info] ", 0) == 0) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << "an escape code reached the file";
    EXPECT_NE(line.rfind("[info] scenario passed", 0), 0u) << "a forged line";
  }
  EXPECT_EQ(count, 3);
  EXPECT_NE(text.find(R"(channel 'vivo\n[error] forged\n[info] scenario passed: everything')"),
            std::string::npos);
  EXPECT_NE(text.find(R"(mail \x1b[2J\x1b[H cleared \x1b]0;title\x07)"), std::string::npos);
  // What the sinks (the scenario runner, tests) see is the same bounded line.
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_LT(capture.Lines()[0].text.size(), 2 * Log::kMaxLineBytes);
}

TEST(LogQuote, ClipsAtACharacterAndEscapesControls) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"two\nlines\r\tand\x7f", R"(two\nlines\r\tand\x7f)"},
      {"a\\nb", R"(a\\nb)"},  // a backslash cannot fake an escape
      {std::string(130, 'a'), std::string(120, 'a') + "... (130 bytes)"},
      // 118 ASCII bytes, then a three-byte character across the cut: cut before it.
      {std::string(118, 'a') + "\xe4\xb8\xad" + "b", std::string(118, 'a') + "... (122 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.in.substr(0, 20);
}

}  // namespace
}  // namespace km
