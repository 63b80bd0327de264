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
#include "tests/fixtures/wave_recording.h"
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

TEST(EngineSoundRecording, ARideIsHeardAndItsPitchRisesWithTheEngineSpeed) {
  namespace fs = std::filesystem;
  if (!test::SoxInstalled()) GTEST_SKIP() << "sox is not installed";
  // A second of idling, two of full throttle from a standstill, then idling again.
  const test::WaveRecording rec = test::RecordProgram("km_ride_wave",
                                                      "frames 2\n"
                                                      "audio-realtime 1\n"
                                                      "press Canvas/GamePanel/Controls/AccelBtn\n"
                                                      "audio-realtime 2\n"
                                                      "release Canvas/GamePanel/Controls/AccelBtn\n"
                                                      "audio-realtime 0.6\n",
                                                      "--scene Level1");
  const fs::path& dir = rec.dir;
  const fs::path& wav = rec.wav;
  const std::string& log = rec.log;
  ASSERT_EQ(rec.code, 0) << log;
  ASSERT_NE(log.find("audio: OpenAL on"), std::string::npos) << "the device did not open:\n" << log;
  ASSERT_TRUE(fs::exists(wav)) << log;
  auto window = [&](double at, double length) {
    return test::Shell("sox '" + wav.string() + "' -n trim " + std::to_string(at) + " " +
                 std::to_string(length) + " stat");
  };
  // The recording starts when the device opens, before the scene: where the throttle begins
  // depends on how fast the program started, so it is found in the recording itself. Rough
  // frequencies (sox counts the crossings) of 0.15 s windows every 0.1 s.
  const double length = test::SoxStat(test::Shell("sox '" + wav.string() + "' -n stat"), "Length (seconds)");
  ASSERT_GT(length, 3.0);
  std::vector<double> freq, rms;
  for (double at = 0; at + 0.15 < length; at += 0.1) {
    std::string st = window(at, 0.15);
    freq.push_back(test::SoxStat(st, "Rough   frequency"));
    rms.push_back(test::SoxStat(st, "RMS     amplitude"));
  }
  // Not silent anywhere: idling, riding, idling again.
  for (size_t i = 1; i + 1 < rms.size(); ++i) EXPECT_GT(rms[i], 0.01) << "at " << i * 0.1 << " s";
  // The engine loop is louder than the idle loop (-18 dB against -20 dB): its start is the
  // first window a fifth louder than the idling at the start.
  const double idle = freq[1], idleRms = rms[1];
  size_t onset = 2;
  while (onset < rms.size() && rms[onset] < idleRms * 1.2) ++onset;
  ASSERT_LT(onset + 20, freq.size()) << "the engine loop never started (idle RMS " << idleRms << ")";
  double early = 1e9, late = 0;
  for (size_t i = onset + 1; i < onset + 3; ++i) early = std::min(early, freq[i]);
  for (size_t i = onset + 8; i < std::min(freq.size(), onset + 19); ++i) late = std::max(late, freq[i]);
  EXPECT_GT(late, early * 1.4) << "first throttle " << early << " Hz, later " << late << " Hz";
  EXPECT_LT(freq.back(), late / 1.4) << "idling again at the end";
  EXPECT_LT(rms.back(), idleRms * 1.2) << "the idle loop's level at the end";
  std::printf("engine sound: idle %.0f Hz, first throttle %.0f Hz, highest later %.0f Hz\n", idle, early, late);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace km::game::testing
