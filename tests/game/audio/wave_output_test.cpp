// The real output path: the program plays an engine loop through OpenAL, whose wave-file
// driver records what was mixed; sox then measures the recording. The driver mixes in real
// time, so the program runs its frames at the pace of the clock (audio-realtime).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fixtures/wave_recording.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(WaveOutput, TheGameIsHeardAndAVolumeChangeTakesEffect) {
  if (!km::test::SoxInstalled()) GTEST_SKIP() << "sox is not installed";
  const km::test::WaveRecording rec = km::test::RecordProgram("km_wave",
                                                      "audio-manager\n"
                                                      "frames 1\n"
                                                      "sound-loop Sounds/BikeLoop\n"
                                                      "audio-realtime 0.6\n"
                                                      "music-volume 0.25\n"  // loops follow the music volume
                                                      "audio-realtime 0.6\n"
                                                      "sound-stop Sounds/BikeLoop\n"
                                                      "audio-realtime 0.2\n");
  ASSERT_NO_FATAL_FAILURE(km::test::AssertRecorded(rec));
  const fs::path& dir = rec.dir;
  const fs::path& wav = rec.wav;

  const std::string all = km::test::Shell("sox '" + wav.string() + "' -n stat");
  EXPECT_GT(km::test::SoxStat(all, "Maximum amplitude"), 0.05) << all;

  // From the first sound on: the loop at full volume, then at a quarter.
  const fs::path trimmed = dir / "trimmed.wav";
  km::test::Shell("sox '" + wav.string() + "' '" + trimmed.string() + "' silence 1 0.005 0.2%");
  const std::string loud = km::test::Shell("sox '" + trimmed.string() + "' -n trim 0.1 0.35 stat");
  const std::string quiet = km::test::Shell("sox '" + trimmed.string() + "' -n trim 0.75 0.3 stat");
  const double loudRms = km::test::SoxStat(loud, "RMS     amplitude");
  const double quietRms = km::test::SoxStat(quiet, "RMS     amplitude");
  ASSERT_GT(loudRms, 0.01) << loud;
  EXPECT_GT(quietRms, 0.0) << quiet;
  EXPECT_NEAR(quietRms / loudRms, 0.25, 0.1) << "loud " << loudRms << ", quiet " << quietRms;
  fs::remove_all(dir);
}

}  // namespace
