// The window's own marks, played by the program offscreen: the frame-rate read-out on F3 and
// --show-fps, and the focus loss that pauses a ride in its dialog with a "paused" mark.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/program_run.h"

namespace {

class WindowMarks : public km::test::ProgramFolderTest {
 protected:
  // Plays `script` offscreen (or headless) with `args`; the exit code, the output in `out`.
  int Play(const std::string& args, const std::string& script, std::string& out) {
    WriteFile("s.txt", script);
    return RunShell("", args + " --data-dir '" + dir + "/data' --script '" + dir + "/s.txt'", out);
  }
};

TEST_F(WindowMarks, F3AndShowFpsDrawTheFrameRateReadout) {
  std::string out;
  // The first scene (no 3D view): the read-out needs a second of frames for its figures.
  EXPECT_EQ(Play("--offscreen",
                 "frames 2\n"
                 "expect-not-drawn \"draw calls\"\n"
                 "key-tap f3\n"
                 "seconds 1\n"
                 // Offscreen the read-out counts the fixed 1/60 s frames.
                 "expect-drawn \"60 fps  16.7 ms (worst 16.7)\"\n"
                 "expect-drawn \"draw calls\"\n"
                 "key-tap f3\n"
                 "expect-not-drawn \"draw calls\"\n",
                 out),
            0)
      << out;
  EXPECT_EQ(Play("--offscreen --show-fps",
                 "seconds 1\nexpect-drawn \"draw calls\"\n", out),
            0)
      << out;
}

// Kept to a few frames of the ride: the sanitizer tree stops in the GL driver once the
// still meshes' shadow casters are merged (after 10 frames), a drawing fault reported apart.
TEST_F(WindowMarks, FocusLossPausesTheRideInItsDialogWithAMark) {
  std::string out;
  EXPECT_EQ(Play("--offscreen --scene GameScene",
                 "frames 2\n"
                 "expect-scene GameScene\n"
                 "expect-not-drawn \"in the background\"\n"
                 "window-focus lost\n"
                 "frames 2\n"
                 "expect-active Canvas/PausePanel true\n"
                 "expect-drawn \"in the background\"\n"
                 // Back: the mark goes, the ride waits in its dialog.
                 "window-focus back\n"
                 "frames 2\n"
                 "expect-not-drawn \"in the background\"\n"
                 "expect-active Canvas/PausePanel true\n",
                 out),
            0)
      << out;
  // Losing the focus again with the dialog open leaves it open (a second ask would resume).
  EXPECT_EQ(Play("--offscreen --scene GameScene",
                 "frames 1\n"
                 "tap Canvas/GamePanel/Controls/PauseBtn\n"
                 "window-focus lost\n"
                 "frames 1\n"
                 "window-focus back\n"
                 "frames 1\n"
                 "expect-active Canvas/PausePanel true\n",
                 out),
            0)
      << out;
  // Headless there is no window to lose the focus of.
  EXPECT_EQ(Play("--headless", "window-focus lost\n", out), 1) << out;
  EXPECT_NE(out.find("window-focus: needs a window"), std::string::npos) << out;
}

}  // namespace
