// A recorded ride plays back to the same end: every level's autopilot ride, at other frame
// rates and time scales; a changed ride is reported with the step where it left the
// recording; files of another version or damaged ones are refused with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/game/replay/replay_fixture.h"

namespace km::game::testing {
namespace {

using replay::ReplayFile;

// The limit goes to RideThrough with the scene. It differs by level because the rides differ in
// length.
struct LevelCase {
  int level;
  double limit;
  std::string Scene() const { return "Level" + std::to_string(level); }
};

class ReplayLevels : public ::testing::TestWithParam<LevelCase> {};

// Records, encodes, decodes and plays, so a value lost or rounded in the file format would show up
// as a diverged ride.
TEST_P(ReplayLevels, TheAutopilotsRideReplaysToTheSameHash) {
  ReplayFile file = RecordAutopilot(GetParam().Scene(), GetParam().limit);
  ASSERT_EQ(file.outcome, replay::Outcome::Won) << GetParam().Scene();
  // Holds only if there is one check for each full interval and none for the rest: 1234 steps at
  // 50 make 24 checks, and 24 * 50 + 34 = 1234.
  EXPECT_EQ(file.steps, file.checks.size() * file.checkInterval + file.steps % file.checkInterval);
  // Through the file's bytes, as the program reads it.
  auto decoded = replay::Decode(replay::Encode(file));
  ASSERT_TRUE(decoded.file) << decoded.error;
  PlayOutcome out = Play(*decoded.file);
  ASSERT_TRUE(out.finished);
  EXPECT_TRUE(out.verdict.matched) << out.verdict.message;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ReplayLevels,
                         ::testing::Values(LevelCase{1, 40}, LevelCase{2, 45}, LevelCase{3, 40},
                                           LevelCase{4, 50}, LevelCase{5, 45}, LevelCase{6, 60},
                                           LevelCase{7, 50}, LevelCase{8, 60}, LevelCase{9, 55},
                                           LevelCase{10, 75}),
                         [](const auto& info) { return info.param.Scene(); });

// Commands are stored by step count, so neither frame time nor time scale may change which step
// gets which command. At 1/60 s a frame, scale 2 advances the game by 1/30 s and scale 0.5 by
// 1/120 s.
TEST(Replay, ARideReplaysAlikeAtOtherFrameRatesAndTimeScales) {
  ReplayFile file = RecordAutopilot("Level3", 40);
  ASSERT_EQ(file.outcome, replay::Outcome::Won);
  struct Case {
    double frameTime, timeScale;
  } cases[] = {{1.0 / 30, 1}, {1.0 / 60, 1}, {1.0 / 144, 1}, {1.0 / 60, 0.5}, {1.0 / 60, 2}};
  for (Case c : cases) {
    PlayOutcome out = Play(file, c.frameTime, c.timeScale);
    EXPECT_TRUE(out.finished && out.verdict.matched)
        << "frame " << c.frameTime << " s, time scale " << c.timeScale << ": " << out.verdict.message;
  }
}

TEST(Replay, AChangedRideIsReportedWithTheStepWhereItLeftTheRecording) {
  ReplayFile file = RecordAutopilot("Level1", 40);
  // Leaves room after step 300 for the check that has to find the change.
  ASSERT_GT(file.steps, 400u);
  // Step 300 gets the other steering: split the run holding it.
  ReplayFile changed = file;
  std::vector<replay::InputRun> runs;
  // The index of the first step of the current run.
  uint32_t at = 0;
  for (const auto& r : file.runs) {
    if (at <= 300 && 300 < at + r.steps) {
      // A run from step 280 with 50 steps splits into 20 before, 1 changed and 29 after. The total
      // stays the same, as the runs must still cover the ride; empty pieces are left out.
      uint32_t before = 300 - at, after = r.steps - before - 1;
      if (before) runs.push_back({r.motor, r.steer, before});
      // Full steering one way becomes the other, and anything else becomes 1, so the changed step
      // differs whatever was recorded.
      runs.push_back({r.motor, r.steer == 1 ? -1.0f : 1.0f, 1});
      if (after) runs.push_back({r.motor, r.steer, after});
    } else {
      runs.push_back(r);
    }
    at += r.steps;
  }
  changed.runs = runs;
  PlayOutcome out = Play(changed);
  ASSERT_TRUE(out.finished);
  // The check at step 299 comes before the change and still agrees; the next is 50 steps later, at
  // 349.
  EXPECT_FALSE(out.verdict.matched);
  // Found at the first check after the change.
  EXPECT_EQ(out.verdict.divergedAt, 349u) << out.verdict.message;
  EXPECT_NE(out.verdict.message.find("replay diverged at step 349"), std::string::npos)
      << out.verdict.message;

  // A recording whose end hash is not the ride's end.
  ReplayFile wrongEnd = file;
  // Commands and checks are intact here, so playback agrees up to the last step, whose zero-based
  // index is steps - 1.
  wrongEnd.endHash ^= 1;
  out = Play(wrongEnd);
  EXPECT_FALSE(out.verdict.matched);
  EXPECT_EQ(out.verdict.divergedAt, file.steps - 1) << out.verdict.message;
}

TEST(ReplayFormat, DamagedOrForeignFilesAreRefusedWithAReason) {
  ReplayFile f;
  f.programVersion = "1.0";
  f.level = "Level2";
  // A consistent ride to damage below: 120 / 50 gives 2 checks, and the runs add up to 100 + 20 =
  // 120 steps.
  f.steps = 120;
  f.checkInterval = 50;
  f.checks = {1, 2};
  f.runs = {{1, 0, 100}, {1, -1, 20}};
  f.outcome = replay::Outcome::Won;
  std::string good = replay::Encode(f);
  auto back = replay::Decode(good);
  ASSERT_TRUE(back.file) << back.error;
  EXPECT_EQ(back.file->level, "Level2");
  EXPECT_EQ(back.file->runs.size(), 2u);
  EXPECT_EQ(back.file->checks[1], 2u);

  std::string otherVersion = good;
  otherVersion[4] = 3;
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  std::string random(300, '\0');
  // Computed from the index, so the bytes are the same in every run and a failure can be repeated.
  for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  // This file and the next two pass through Encode after the change, so their bytes are whole and
  // Decode has to refuse them for what they say.
  ReplayFile badLevel = f;
  badLevel.level = "../prefs";
  ReplayFile gaps = f;
  // Covers 100 of the 120 steps.
  gaps.runs = {{1, 0, 100}};
  ReplayFile notCommand = f;
  notCommand.runs[0].motor = 7;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a replay file"},
      {"truncated", good.substr(0, good.size() - 9), "truncated"},
      {"header only", good.substr(0, 8), "truncated"},
      {"another version", otherVersion, "version 3 is not supported"},
      {"a flipped bit", flipped, "damaged"},
      {"random bytes", random, "not a replay file"},
      {"a path for a level", replay::Encode(badLevel), "no valid level"},
      {"commands short of the steps", replay::Encode(gaps), "do not cover"},
      {"a command past full throttle", replay::Encode(notCommand), "not a ride command"},
  };
  // The reason is compared as well, since a case refused for another cause would otherwise hide
  // that its own check no longer works.
  for (const Case& c : cases) {
    auto r = replay::Decode(c.bytes);
    EXPECT_FALSE(r.file) << c.name;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
  }
  // Every shorter prefix is refused too.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(replay::Decode(good.substr(0, n)).file) << n;
}

TEST(ReplayFormat, SavingReplacesTheFileWholeAndLeavesNoTemporary) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("km-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "Level1.kmreplay").string();
  ReplayFile f;
  f.level = "Level1";
  // Ten steps are fewer than one interval of 50, so the empty list of checks is right for this
  // ride.
  f.steps = 10;
  f.checkInterval = 50;
  f.runs = {{1, 0, 10}};
  std::string error;
  ASSERT_TRUE(replay::SaveReplay(path, f, error)) << error;
  // A write cut short by a kill leaves only the temporary file, which nothing reads.
  { std::ofstream(path + ".tmp", std::ios::binary) << replay::Encode(f).substr(0, 20); }
  auto kept = replay::LoadReplay(path);
  ASSERT_TRUE(kept.file) << kept.error;
  // Steps and runs change together, because Decode refuses runs that do not cover the steps. The
  // new length tells the second save from the first.
  f.steps = 20, f.runs = {{0, 1, 20}};
  // The cut-short temporary file still lies there, so this save must succeed in spite of it and
  // leave none behind.
  ASSERT_TRUE(replay::SaveReplay(path, f, error)) << error;
  auto now = replay::LoadReplay(path);
  ASSERT_TRUE(now.file) << now.error;
  EXPECT_EQ(now.file->steps, 20u);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  auto missing = replay::LoadReplay((dir / "none.kmreplay").string());
  EXPECT_NE(missing.error.find("cannot read"), std::string::npos) << missing.error;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing
