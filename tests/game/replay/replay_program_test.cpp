// The program's --replay as a player runs it, and the best rides kept in the data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/replay/best_rides.h"
#include "tests/game/replay/replay_fixture.h"

namespace km::game::testing {
namespace {

class ReplayProgram : public ::testing::Test {
 protected:
  // The folder has to exist before a test body runs, because Write puts files straight into it and
  // the shell opens out.txt there for the program's output.
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "km-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs the built program through the shell, with stdout and stderr sent to one file that is read
  // back into `out`. Returns the exit code, or -1 if the command did not exit normally, which
  // matches none of the codes expected here.
  int Run(const std::string& file, std::string& out) {
    std::string log = dir + "/out.txt";
    std::string cmd = std::string("'") + KM_PROGRAM + "' --headless --data-dir '" + dir +
                      "/data' --replay '" + file + "' > '" + log + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Run starts the program on the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string dir;
};

TEST_F(ReplayProgram, ARecordedRidePlaysToItsHashAndAChangedOneIsReported) {
  replay::ReplayFile file = RecordAutopilot("Level2", 45);
  ASSERT_EQ(file.outcome, replay::Outcome::Won);
  std::string out;
  EXPECT_EQ(Run(Write("good.kmreplay", replay::Encode(file)), out), 0) << out;
  EXPECT_NE(out.find("replay matched: Level2 won"), std::string::npos) << out;

  replay::ReplayFile changed = file;
  // Check i belongs to zero-based step (i + 1) * 50 - 1, so index 3 gives 4 * 50 - 1 = 199. The
  // commands are untouched: the ride runs as recorded and only the comparison fails.
  changed.checks[3] ^= 1;  // as if the ride had gone elsewhere by step 199
  EXPECT_EQ(Run(Write("changed.kmreplay", replay::Encode(changed)), out), 1) << out;
  EXPECT_NE(out.find("replay diverged at step 199"), std::string::npos) << out;
}

TEST_F(ReplayProgram, AFileThatCannotBePlayedStopsTheStartWithCode2) {
  replay::ReplayFile f;
  f.programVersion = KM_VERSION;
  f.level = "Level99";
  f.steps = 10;
  f.runs = {{1, 0, 10}};
  std::string good = replay::Encode(f);
  std::string otherVersion = good;
  // Byte 4 alone turns the reported version into 9. The rest stays valid, and the message must
  // name the version.
  otherVersion[4] = 9;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"another version", otherVersion, "replay format version 9 is not supported"},
      {"random bytes", std::string(200, '\x5a'), "not a replay file"},
      {"a level that does not exist", good, "its level 'Level99' is not in this build"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(Write("bad.kmreplay", c.bytes), out), 2) << c.name << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
  }
  std::string out;
  EXPECT_EQ(Run(dir + "/missing.kmreplay", out), 2) << out;
  EXPECT_NE(out.find("cannot read the replay file"), std::string::npos) << out;
}

// The kept best of a level is replaced only by a faster won ride.
TEST_F(ReplayProgram, OnlyAFasterWonRideReplacesTheKeptBest) {
  // Each call rides in a fresh world. The folder is set before the level loads, so the ride meets
  // the kept best in this test's folder.
  auto ride = [&](const std::string& level) {
    RideWorld w;
    replay::BestRides::Of(w.engine).SetFolder(dir + "/replays");
    w.Load(level);
    RideThrough(w, level, 45);
    w.Frame();
    return replay::BestRides::Of(w.engine).LastRideSeconds();
  };
  std::string path = dir + "/replays/Level1.kmreplay";
  std::optional<double> first = ride("Level1");
  ASSERT_TRUE(first);
  auto kept = replay::LoadReplay(path);
  ASSERT_TRUE(kept.file) << kept.error;
  EXPECT_DOUBLE_EQ(kept.file->Seconds(), *first);
  EXPECT_EQ(kept.file->level, "Level1");

  // A faster best stays; a slower one is replaced.
  auto withSteps = [&](uint32_t steps) {
    // The parts must agree on the length: 100 steps get 100 / 50 = 2 checks, one run over all 100
    // and 100 poses. A longer ride is padded with the first pose.
    replay::ReplayFile f = *kept.file;
    f.steps = steps;
    f.checks.resize(steps / f.checkInterval);
    f.runs = {{1, 0, steps}};
    f.poses.resize(steps, f.poses.front());
    return f;
  };
  std::string error;
  ASSERT_TRUE(replay::SaveReplay(path, withSteps(100), error)) << error;
  ride("Level1");
  EXPECT_EQ(replay::LoadReplay(path).file->steps, 100u);
  ASSERT_TRUE(replay::SaveReplay(path, withSteps(kept.file->steps + 500), error)) << error;
  ride("Level1");
  // The autopilot rides alike each time, so the new best has exactly the first ride's step count.
  EXPECT_EQ(replay::LoadReplay(path).file->steps, kept.file->steps);
  // A damaged best is replaced by the next win, never in the way of a ride.
  std::ofstream(path, std::ios::binary) << "KMRP garbage";
  ride("Level1");
  ASSERT_TRUE(replay::LoadReplay(path).file);
}

}  // namespace
}  // namespace km::game::testing
