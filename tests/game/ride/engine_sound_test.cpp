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
  ASSERT_NO_FATAL_FAILURE(test::AssertRecorded(rec));
  const fs::path& wav = rec.wav;
  auto window = [&](double at, double length) {
    return test::Shell("sox '" + wav.string() + "' -n trim " + std::to_string(at) + " " +
                 std::to_string(length) + " stat");
  };
  // The recording runs from the device's opening to its closing, around the ride; how long
  // the program takes to load the scene and to quit, and how the frames fall on the clock,
  // depend on the machine's load. So every mark is found in the recording itself: where the
  // sound starts and stops, where the louder engine loop takes over and where it gives way.
  // Rough frequencies (sox counts the crossings) and levels of 0.15 s windows every 0.1 s.
  const double length = test::SoxStat(test::Shell("sox '" + wav.string() + "' -n stat"), "Length (seconds)");
  ASSERT_GT(length, 3.0);
  std::vector<double> freq, rms;
  for (double at = 0; at + 0.15 < length; at += 0.1) {
    std::string st = window(at, 0.15);
    freq.push_back(test::SoxStat(st, "Rough   frequency"));
    rms.push_back(test::SoxStat(st, "RMS     amplitude"));
  }
  constexpr double kSilent = 0.01;
  size_t first = 0, end = rms.size();  // the sounding windows: [first, end)
  while (first < end && rms[first] < kSilent) ++first;
  while (end > first && rms[end - 1] < kSilent) --end;
  // A second of idling, two of throttle and 0.6 s of idling: 3.6 s of sound, of which the
  // windows that fit whole in the recording see at least 3 s.
  ASSERT_GE(end - first, 30u) << "heard for " << (end - first) * 0.1 << " s only";
  // Not silent anywhere between: idling, riding, idling again.
  for (size_t i = first; i < end; ++i) EXPECT_GT(rms[i], kSilent) << "at " << i * 0.1 << " s";
  // The engine loop is louder than the idle loop (-18 dB against -20 dB): it plays in the
  // windows a fifth louder than the idling of the first half second (the edge window left
  // out). The first and the last of them mark the throttle's press and release.
  double idleRms = 0;
  for (size_t i = first + 1; i < first + 5; ++i) idleRms += rms[i] / 4;
  const double idle = freq[first + 2];
  auto engineLoop = [&](size_t i) { return rms[i] > idleRms * 1.2; };
  size_t onset = first + 5, release = end;
  while (onset < end && !engineLoop(onset)) ++onset;
  while (release > onset && !engineLoop(release - 1)) --release;
  ASSERT_LT(onset, end) << "the engine loop never started (idle RMS " << idleRms << ")";
  // Two seconds of throttle on the clock, however the frames fell in them.
  ASSERT_GE(release - onset, 15u) << "the engine loop played " << (release - onset) * 0.1 << " s";
  ASSERT_GE(end - release, 4u) << "no idling after the release";
  // Its pitch: low just after the press (the bike at a standstill), higher later while the
  // throttle is held, back to the idle loop's after the release.
  double early = 1e9, late = 0, after = 0;
  for (size_t i = onset + 1; i < onset + 3; ++i) early = std::min(early, freq[i]);
  for (size_t i = onset + 3; i + 1 < release; ++i) late = std::max(late, freq[i]);
  for (size_t i = release + 1; i + 1 < end; ++i) after = std::max(after, freq[i]);
  EXPECT_GT(late, early * 1.4) << "first throttle " << early << " Hz, later " << late << " Hz";
  EXPECT_LT(after, late / 1.4) << "idling again at the end";
  // And the idle loop's level again (below the engine loop's by the marks' making, so the
  // check is that it is the idling heard at the start, not some quieter sound).
  double afterRms = 0;
  for (size_t i = release + 1; i + 1 < end; ++i) afterRms += rms[i] / double(end - release - 2);
  EXPECT_NEAR(afterRms / idleRms, 1.0, 0.15) << "idle " << idleRms << ", after the release " << afterRms;
  std::printf("engine sound: heard %.1f-%.1f s, the engine loop %.1f-%.1f s; idle %.0f Hz, "
              "first throttle %.0f Hz, highest later %.0f Hz, after the release %.0f Hz\n",
              first * 0.1, end * 0.1, onset * 0.1, release * 0.1, idle, early, late, after);
  fs::remove_all(rec.dir);
}

}  // namespace
}  // namespace km::game::testing
