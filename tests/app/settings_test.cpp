// The stored desktop settings as the program uses them: anti-aliasing and vsync for the
// window (under a virtual X display, as a desktop gives one), the language for every run;
// missing ones stored with their defaults, bad ones a clear error and the default.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/program_run.h"

namespace {

class DesktopSettingsRun : public km::test::ProgramFolderTest {
 protected:
  int Run(const std::string& prefix, const std::string& args, std::string& out) {
    return RunShell(prefix, "--data-dir '" + dir + "/data' " + args, out);
  }
  // Headless, playing `script`.
  int Script(const std::string& script, std::string& out, const std::string& args = "") {
    WriteFile("s.txt", script);
    return Run("", "--headless " + args + " --script '" + dir + "/s.txt'", out);
  }
  // A few frames in a window on a virtual display; every line on the console.
  int Window(std::string& out) {
    return Run("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24'", "--frames 3 --verbose",
               out);
  }
};

TEST_F(DesktopSettingsRun, AntiAliasingAndVsyncReachTheWindow) {
  std::string out;
  // The first window run: 4 samples and vsync asked for, and both stored. The virtual
  // display draws with a software rasterizer, which declines the samples (every sample of
  // every pixel would cost it).
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find(", 4x anti-aliasing declined on a software rasterizer"), std::string::npos) << out;
  EXPECT_EQ(Script("expect-pref AntiAliasing 4\nexpect-pref VSync 1\nexpect-pref Language \"\"\n", out), 0)
      << out;
  // Turned off by the player.
  ASSERT_EQ(Script("pref-set AntiAliasing int 0\npref-set VSync int 0\n", out), 0) << out;
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find("60 fps cap, no anti-aliasing"), std::string::npos) << out;
  // A value no driver takes: the error names it, the default serves.
  ASSERT_EQ(Script("pref-set AntiAliasing int 3\npref-set VSync int 7\n", out), 0) << out;
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find("settings: 'AntiAliasing' = 3 is not 0, 2, 4 or 8; using 4"), std::string::npos)
      << out;
  EXPECT_NE(out.find("settings: 'VSync' = 7 is not 0 or 1; vsync stays on"), std::string::npos) << out;
  EXPECT_NE(out.find(", 4x anti-aliasing declined on a software rasterizer"), std::string::npos) << out;
}

TEST_F(DesktopSettingsRun, TheDrawingSettingsReachTheRendererAndBadOnesFallBack) {
  std::string out;
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find("drawing: 3D view at a scale the game chooses, shadow map sized by the driver"),
            std::string::npos)
      << out;
  EXPECT_EQ(Script("expect-pref RenderScale 0\nexpect-pref ShadowMapSize 0\n", out), 0) << out;
  ASSERT_EQ(Script("pref-set RenderScale float 0.75\npref-set ShadowMapSize int 512\n", out), 0) << out;
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find("drawing: 3D view at 0.75 of the window, shadow map 512 texels"), std::string::npos)
      << out;
  ASSERT_EQ(Script("pref-set RenderScale float 2\npref-set ShadowMapSize int 1000\n", out), 0) << out;
  ASSERT_EQ(Window(out), 0) << out;
  EXPECT_NE(out.find("settings: 'RenderScale' = 2 is not 0 or between 0.5 and 1; the game chooses"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("settings: 'ShadowMapSize' = 1000 is not 0, 256, 512, 1024, 2048 or 4096"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("drawing: 3D view at a scale the game chooses, shadow map sized by the driver"),
            std::string::npos)
      << out;
}

TEST_F(DesktopSettingsRun, TheStoredLanguageUnlessTheRunSaysOtherwise) {
  std::string out;
  ASSERT_EQ(Script("pref-set Language string zh\n", out), 0) << out;
  const std::string brake = "frames 3\nexpect-text Canvas/GamePanel/Controls/BrakeBtn/Label ";
  EXPECT_EQ(Script(brake + "刹车\n", out, "--scene GameScene"), 0) << out;
  EXPECT_EQ(Script(brake + "Brake\n", out, "--scene GameScene --lang en"), 0) << out;
  // Not a language of the game: an error, and the system's language (English here).
  ASSERT_EQ(Script("pref-set Language string fr\n", out), 0) << out;
  EXPECT_EQ(Script(brake + "Brake\n", out, "--scene GameScene"), 0) << out;
  EXPECT_NE(out.find("settings: 'Language' = 'fr' is not zh or en"), std::string::npos) << out;
}

}  // namespace
