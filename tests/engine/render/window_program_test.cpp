// The program in window mode: no display, offscreen pictures, the screenshot command, the
// remembered window size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/program_run.h"

namespace {

using km::test::ProgramRun;

// Each test runs the built program as a child process and judges it by its exit code, its printed
// output and the pictures it leaves. SetUp makes a fresh temporary directory, which Run uses for
// the program's data and the tests use for scripts and screenshots, so no saved state passes
// between tests. TearDown deletes it all.
class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/km-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  // `env` goes in front of the command ("env -u DISPLAY").
  ProgramRun Run(const std::string& env, const std::string& args) {
    return km::test::RunCommand(env + " " + KM_PROGRAM + " --data-dir " + dir_ + "/data " + args +
                                " 2>&1");
  }
  // Width and height from a PNG's header; {0, 0} when the file is no PNG.
  static std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    // A missing file or one shorter than 24 bytes fails the read and ends here too.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores these numbers high byte first: 00 00 05 00 is 5 * 256 = 1280.
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
  }
  void WriteScript(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
  }
  std::string dir_;
};

TEST_F(WindowProgram, NoDisplayIsAClearErrorWithAHintAndCode2) {
  ProgramRun r = Run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

TEST_F(WindowProgram, OffscreenScreenshotsWithTheOptionAndTheEnvironment) {
  struct Case {
    const char* name;
    std::string env, flag;
  } cases[] = {{"--offscreen", "env -u DISPLAY", "--offscreen"},
               {"SDL_VIDEODRIVER=offscreen", "env -u DISPLAY SDL_VIDEODRIVER=offscreen", ""}};
  for (auto& c : cases) {
    std::string shot = dir_ + "/shot.png";
    // Without this the second case could pass on the picture left by the first.
    std::remove(shot.c_str());
    ProgramRun r = Run(c.env, c.flag + " --screenshot " + shot + " --at 0.5");
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.output;
    EXPECT_EQ(PngSize(shot), (std::pair<int, int>{1280, 720})) << c.name;
  }
}

TEST_F(WindowProgram, TheScreenshotCommandDrawsTheDemoSceneOffscreenButNotHeadless) {
  // The test never makes "pics", so the picture appears only if the program creates that
  // directory.
  WriteScript("look.txt", "demo-scene 40\nframes 2\nscreenshot " + dir_ + "/pics/ride.png\n");
  ProgramRun r = Run("", "--offscreen --script " + dir_ + "/look.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(PngSize(dir_ + "/pics/ride.png"), (std::pair<int, int>{1280, 720}));
  ProgramRun h = Run("", "--headless --script " + dir_ + "/look.txt");
  EXPECT_EQ(h.code, 1);
  EXPECT_NE(h.output.find("screenshot needs drawing"), std::string::npos) << h.output;
}

}  // namespace
