// A program killed (SIGKILL) while it writes a best ride leaves the best that was there before,
// whole: the child saves two rides in turn for ever, the test kills it wherever it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "game/replay/replay_file.h"
#include "tests/killed_writer.h"

namespace km::game::testing {
namespace {

using replay::ReplayFile;

// A ride of `steps` steps with a pose for each (a long one: about 1.7 MB to write).
ReplayFile Ride(uint32_t steps, uint64_t endHash) {
  ReplayFile f;
  f.programVersion = "test";
  f.level = "Level4";
  f.steps = steps;
  f.outcome = replay::Outcome::Won;
  f.endHash = endHash;
  f.checks.assign(steps / f.checkInterval, endHash);
  f.runs = {{1, 0, steps}};
  replay::RidePose p;
  p.rotation = Quat::Identity();
  f.poses.assign(steps, p);
  return f;
}

[[noreturn]] void SaveForEver(const std::string& path, int out) {
  const ReplayFile rides[2] = {Ride(30000, 1), Ride(29000, 2)};
  for (uint32_t i = 0;; ++i) {
    std::string error;
    if (!replay::SaveReplay(path, rides[i % 2], error)) _exit(4);
    if (write(out, &i, sizeof i) != sizeof i) _exit(5);
  }
}

TEST(ReplayKill, AWriteCutShortBySigkillLeavesThePreviousBestWhole) {
  std::string dir = ::testing::TempDir() + "km-replay-kill-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/Level4.kmreplay";
  std::mt19937 random(7);
  int cutShort = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    km::testing::WriterChild child = km::testing::ForkWriter([&](int out) { SaveForEver(path, out); });
    ASSERT_GE(child.pid, 0);
    ASSERT_GE(child.reports, 0);
    // One save finished at least, then a kill at a moment of the next ones.
    uint32_t last = 0;
    ASSERT_EQ(read(child.reports, &last, sizeof last), ssize_t(sizeof last));
    // Killed while a write is under way: once its temporary file is there, within a
    // millisecond (a write and its flush take longer than that).
    for (int wait = 0; wait < 20000 && !std::filesystem::exists(path + ".tmp"); ++wait) usleep(50);
    usleep(useconds_t(random() % 1000));
    const int status = km::testing::KillAndReadLast(child, last);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    if (std::filesystem::exists(path + ".tmp")) ++cutShort;

    // The kept file is one of the two rides, whole: the last save reported or the one after
    // it (finished after its report could be sent).
    replay::DecodeResult kept = replay::LoadReplay(path);
    ASSERT_TRUE(kept.file) << kept.error;
    const uint64_t lastHash = last % 2 == 0 ? 1 : 2;
    EXPECT_TRUE(kept.file->endHash == lastHash || kept.file->endHash == 3 - lastHash);
    EXPECT_EQ(kept.file->poses.size(), kept.file->steps);
  }
  // The kills did land inside writes (a temporary file left behind), and the next save
  // still replaces the kept file.
  EXPECT_GT(cutShort, 0);
  std::string error;
  ASSERT_TRUE(replay::SaveReplay(path, Ride(100, 9), error)) << error;
  EXPECT_EQ(replay::LoadReplay(path).file->endHash, 9u);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing
