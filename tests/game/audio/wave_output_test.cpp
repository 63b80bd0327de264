// The real output path: the program plays an engine loop through OpenAL, whose wave-file
// driver records what was mixed; sox then measures the recording. The driver mixes in real
// time, so the program runs its frames at the pace of the clock (audio-realtime).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command, int* rc = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// "RMS     amplitude:     0.074780" and the like from `sox ... stat`: the number after the
// line that starts with `label` (spaces as sox prints them).
double Stat(const std::string& text, const std::string& label) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    return std::stod(line.substr(colon + 1));
  }
  return -1;
}

TEST(WaveOutput, TheGameIsHeardAndAVolumeChangeTakesEffect) {
  if (Shell("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
  const fs::path dir = fs::temp_directory_path() / ("km_wave_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "out.wav";
  std::ofstream(dir / "alsoft.conf")
      << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
  std::ofstream(dir / "play.txt") << "audio-manager\n"
                                     "frames 1\n"
                                     "sound-loop Sounds/BikeLoop\n"
                                     "audio-realtime 0.6\n"
                                     "music-volume 0.25\n"  // loops follow the music volume
                                     "audio-realtime 0.6\n"
                                     "sound-stop Sounds/BikeLoop\n"
                                     "audio-realtime 0.2\n";
  int rc = -1;
  const std::string log =
      Shell("ALSOFT_CONF='" + (dir / "alsoft.conf").string() +
                "' '" KM_PROGRAM "' --headless --script '" + (dir / "play.txt").string() +
                "' --data-dir '" + (dir / "data").string() + "'",
            &rc);
  ASSERT_EQ(rc, 0) << log;
  ASSERT_NE(log.find("audio: OpenAL on"), std::string::npos) << "the device did not open:\n" << log;
  ASSERT_TRUE(fs::exists(wav)) << log;

  const std::string all = Shell("sox '" + wav.string() + "' -n stat");
  EXPECT_GT(Stat(all, "Maximum amplitude"), 0.05) << all;

  // From the first sound on: the loop at full volume, then at a quarter.
  const fs::path trimmed = dir / "trimmed.wav";
  Shell("sox '" + wav.string() + "' '" + trimmed.string() + "' silence 1 0.005 0.2%");
  const std::string loud = Shell("sox '" + trimmed.string() + "' -n trim 0.1 0.35 stat");
  const std::string quiet = Shell("sox '" + trimmed.string() + "' -n trim 0.75 0.3 stat");
  const double loudRms = Stat(loud, "RMS     amplitude");
  const double quietRms = Stat(quiet, "RMS     amplitude");
  ASSERT_GT(loudRms, 0.01) << loud;
  EXPECT_GT(quietRms, 0.0) << quiet;
  EXPECT_NEAR(quietRms / loudRms, 0.25, 0.1) << "loud " << loudRms << ", quiet " << quietRms;
  fs::remove_all(dir);
}

}  // namespace
