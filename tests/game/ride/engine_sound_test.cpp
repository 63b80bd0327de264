// The ride's engine sound: every ride scene has the audio manager however it is entered;
// the idle loop plays with no throttle, the engine loop while the throttle is held, its pitch
// following the engine speed; it is quiet while the game is paused and gone after a crash.
// The last test records a real ride through OpenAL's wave-file driver and measures it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/physics/collider.h"
#include "game/audio/bk_music.h"
#include "game/panels/pause_panel.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

class EngineSound : public RideTest {
 protected:
  int Loops(const std::string& res) {
    int n = 0;
    for (Entity* e : engine.FindAllWithTag(BKMusic::kTempTag)) n += e->Name() == "LoopSound_" + res;
    return n;
  }
};

TEST_F(EngineSound, ARideEnteredStraightHasTheAudioManagerAndItsIdleLoop) {
  ASSERT_EQ(BKMusic::Instance(), nullptr) << "a fresh run";
  ASSERT_NE(Load("Level1"), nullptr);
  ASSERT_NE(BKMusic::Instance(), nullptr);
  Frames(3);
  EXPECT_EQ(Loops("Sounds/Bosta"), 1);
  EXPECT_EQ(Loops("Sounds/BikeLoop"), 0);
  // Another ride scene keeps the one manager and one idle loop.
  BKMusic* manager = BKMusic::Instance();
  ASSERT_NE(Load("Level2"), nullptr);
  Frames(3);
  EXPECT_EQ(BKMusic::Instance(), manager);
  EXPECT_EQ(Loops("Sounds/Bosta"), 1);
}

TEST_F(EngineSound, TheThrottleSwapsTheLoopsAndThePitchFollowsTheEngineSpeed) {
  ASSERT_NE(Load("Level1"), nullptr);
  for (Entity* e : engine.FindAllWithTag("Engel")) Destroy(e);  // a clear straight
  Frames(3);
  Hold(display->accelBtn.Get(), true, 21);
  Frames(2);
  EXPECT_EQ(Loops("Sounds/BikeLoop"), 1);
  EXPECT_EQ(Loops("Sounds/Bosta"), 0) << "the idle loop gave way";
  AudioSource* loop = display->Motor().Source();
  ASSERT_NE(loop, nullptr);
  float lowest = 10, highest = 0, lowRpm = 0, highRpm = 0;
  for (int i = 0; i < 240; ++i) {
    Frame();
    ASSERT_EQ(display->Motor().Source(), loop) << "one loop while the throttle is held";
    float load = (bike->EngineRPM - bike->MinEngineRPM) / (bike->MaxEngineRPM - bike->MinEngineRPM);
    ASSERT_NEAR(loop->Pitch(), MotorSound::EnginePitch(std::clamp(load, 0.0f, 1.0f)), 1e-4f) << i;
    if (loop->Pitch() < lowest) lowest = loop->Pitch(), lowRpm = bike->EngineRPM;
    if (loop->Pitch() > highest) highest = loop->Pitch(), highRpm = bike->EngineRPM;
  }
  EXPECT_GT(highest, lowest + 0.5f) << "rpm " << lowRpm << " .. " << highRpm;
  EXPECT_GT(highRpm, lowRpm);
  // Let go: the idle loop again. The keys' throttle (the commands record) does the same.
  Hold(display->accelBtn.Get(), false, 21);
  Frames(2);
  EXPECT_EQ(Loops("Sounds/BikeLoop"), 0);
  EXPECT_EQ(Loops("Sounds/Bosta"), 1);
  Commands().motorInput = 1;
  Frames(2);
  EXPECT_EQ(Loops("Sounds/BikeLoop"), 1);
  EXPECT_EQ(Loops("Sounds/Bosta"), 0);
}

TEST_F(EngineSound, QuietWhilePausedAndGoneAfterACrash) {
  ASSERT_NE(Load("Level1"), nullptr);
  Commands().motorInput = 1;
  Frames(30);
  AudioSource* loop = display->Motor().Source();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->IsPlaying());
  UIManager::Instance().ShowPanel<PausePanel>();
  Frames(5);
  EXPECT_TRUE(loop->IsPaused());
  UIManager::Instance().HidePanel<PausePanel>();
  Frames(5);
  EXPECT_TRUE(loop->IsPlaying());
  bike->OnTriggerEnter(*engine.FindWithTag("Engel2")->GetComponent<Collider>());
  Frames(3);
  EXPECT_EQ(Loops("Sounds/BikeLoop"), 0);
  EXPECT_EQ(Loops("Sounds/Bosta"), 0);
}

// ---- a real recording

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

// The number after `label` in sox's `stat` output ("Rough   frequency:   162").
double Stat(const std::string& text, const std::string& label) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon != std::string::npos) return std::stod(line.substr(colon + 1));
  }
  return -1;
}

TEST(EngineSoundRecording, ARideIsHeardAndItsPitchRisesWithTheEngineSpeed) {
  namespace fs = std::filesystem;
  if (Shell("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
  const fs::path dir = fs::temp_directory_path() / ("km_ride_wave_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "ride.wav";
  std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
  // A second of idling, two of full throttle from a standstill, then idling again.
  std::ofstream(dir / "ride.txt") << "frames 2\n"
                                     "audio-realtime 1\n"
                                     "press Canvas/GamePanel/Controls/AccelBtn\n"
                                     "audio-realtime 2\n"
                                     "release Canvas/GamePanel/Controls/AccelBtn\n"
                                     "audio-realtime 0.6\n";
  int rc = -1;
  const std::string log = Shell("ALSOFT_CONF='" + (dir / "alsoft.conf").string() + "' '" KM_PROGRAM
                                "' --headless --scene Level1 --script '" + (dir / "ride.txt").string() +
                                "' --data-dir '" + (dir / "data").string() + "'",
                                &rc);
  ASSERT_EQ(rc, 0) << log;
  ASSERT_NE(log.find("audio: OpenAL on"), std::string::npos) << "the device did not open:\n" << log;
  ASSERT_TRUE(fs::exists(wav)) << log;
  auto window = [&](double at, double length) {
    return Shell("sox '" + wav.string() + "' -n trim " + std::to_string(at) + " " +
                 std::to_string(length) + " stat");
  };
  // Not silent anywhere: idling, riding, idling again.
  for (double at : {0.3, 1.5, 2.7, 3.3}) {
    std::string s = window(at, 0.2);
    EXPECT_GT(Stat(s, "RMS     amplitude"), 0.01) << at << " s\n" << s;
  }
  // Rough frequencies (sox counts the crossings): the idle loop low, the engine loop rising
  // from the first moment of throttle to its highest before the first shifts.
  double idle = Stat(window(0.3, 0.3), "Rough   frequency");
  double early = 1e9, late = 0;
  for (double at = 1.0; at < 1.3; at += 0.1) early = std::min(early, Stat(window(at, 0.15), "Rough   frequency"));
  for (double at = 1.8; at < 2.9; at += 0.1) late = std::max(late, Stat(window(at, 0.15), "Rough   frequency"));
  EXPECT_LT(idle, early) << "idle " << idle << " Hz, first throttle " << early << " Hz";
  EXPECT_GT(late, early * 1.4) << "first throttle " << early << " Hz, later " << late << " Hz";
  std::printf("engine sound: idle %.0f Hz, first throttle %.0f Hz, highest later %.0f Hz\n", idle, early, late);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing
