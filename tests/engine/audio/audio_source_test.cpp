// The audio layer on the silent output: clips by resource path, the play position on the
// real clock, loops, pause and resume, volumes and the listener.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {
namespace {

// One second of a quiet ramp at 1 kHz: easy lengths to reason about.
std::shared_ptr<const AudioClip> SecondClip() {
  // 1000 samples at 1000 per second on one channel last exactly 1 s, so positions in the tests
  // read as fractions of the clip.
  std::vector<int16_t> s(1000);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i);
  return std::make_shared<const AudioClip>("Second", 1000, 1, std::move(s));
}

// Each test gets a fresh engine, and its first source is the one whose gain the tests read as
// voice 1.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSource* Source(std::shared_ptr<const AudioClip> clip, bool loop = false) {
    auto* s = engine.CreateEntity("src")->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->SetLoop(loop);
    return s;
  }
  // Frames of 0.05 s of real time.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame count. In doubles 0.3 / 0.05 comes out just under 6,
    // and plain truncation would run 5 frames.
    for (int i = 0, n = int(seconds / 0.05 + 0.5); i < n; ++i) engine.Frame(0.05);
  }
  SilentAudioBackend& Silent() {
    // The cast to a reference throws if the engine runs on another backend, so a wrong set-up
    // fails at once.
    return dynamic_cast<SilentAudioBackend&>(AudioSystem::Of(engine).Backend());
  }
  Engine engine;
};

TEST_F(AudioSourceTest, PositionFollowsRealTimeAndTheClipEnds) {
  AudioSource* s = Source(SecondClip());
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  Run(0.5);
  EXPECT_NEAR(s->Time(), 0.5, 1e-9);
  // A stopped game clock does not stop a sound, as with a device.
  Time::SetTimeScale(0);
  // Nine more frames bring the position to 0.95, one frame short of the clip's end.
  Run(0.45);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.95, 1e-9);
  // This frame reaches 1.0. A clip that ends by itself goes back to position 0, just as a stopped
  // one does.
  Run(0.05);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0.0);
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
  AudioSource* s = Source(SecondClip(), true);
  s->Play();
  // 45 frames over a 1 s clip make two full passes and 0.25 s of a third. The wrap has to carry
  // the remainder over, not restart the count at a frame's edge.
  Run(2.25);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.25, 1e-9);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* s = Source(SecondClip());
  s->Play();
  Run(0.3);
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(s->IsPaused());
  // The wait is longer than the whole clip, so a position that secretly ran on would have reached
  // the end.
  Run(2.0);
  EXPECT_NEAR(s->Time(), 0.3, 1e-9);
  s->UnPause();
  // Continues from 0.3, so 0.2 s more gives 0.5.
  Run(0.2);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.5, 1e-9);
  // Play starts again from the start; Stop goes back to it.
  s->Play();
  // Play on a source that is already playing rewinds it: the position is 0.1 here, where carrying
  // on would give 0.6.
  Run(0.1);
  EXPECT_NEAR(s->Time(), 0.1, 1e-9);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0.0);
  // Resuming a stopped source does nothing.
  s->UnPause();
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClip) {
  // A null clip is accepted by SetClip, and Play then has no effect.
  AudioSource* s = Source(nullptr);
  s->Play();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0.0);
}

TEST_F(AudioSourceTest, VolumesClampAndMuteSilencesWithoutStopping) {
  AudioSource* s = Source(SecondClip());
  s->Play();
  // Volumes are held to 0 to 1. NaN needs its own row because comparisons with it are false, so an
  // ordinary clamp would let it through; here it has to become 0.
  struct Case {
    float in, want;
  } cases[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {std::nanf(""), 0.0f}};
  for (auto c : cases) {
    s->SetVolume(c.in);
    EXPECT_EQ(s->Volume(), c.want) << c.in;
  }
  s->SetVolume(0.6f);
  s->SetMute(true);
  EXPECT_TRUE(s->IsPlaying());
  // Mute brings the voice's gain to 0 while the source keeps its own volume, which is why 0.6
  // returns below without being set again.
  EXPECT_EQ(Silent().Gain(1), 0.0f);
  s->SetMute(false);
  EXPECT_FLOAT_EQ(Silent().Gain(1), 0.6f);

  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
  AudioListener::SetVolume(0.25f);
  // The listener's volume reaches the backend as a gain of its own, separate from the gain of each
  // voice.
  EXPECT_EQ(Silent().ListenerGain(), 0.25f);
}

TEST_F(AudioSourceTest, DisablingStopsAndDestroyingFreesTheVoice) {
  AudioSource* s = Source(SecondClip());
  s->Play();
  s->entity().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  s->entity().SetActive(true);
  // Disabling stopped the sound but kept the voice, so enabling again must not leave a second one
  // behind.
  EXPECT_EQ(Silent().VoiceCount(), 1u);
  Destroy(&s->entity());
  // Runs a frame so that the requested destruction has taken place before the voices are counted.
  // `s` must not be used after this.
  engine.Frame(0.05);
  EXPECT_EQ(Silent().VoiceCount(), 0u) << "the voice goes with its source";
}

TEST_F(AudioSourceTest, SceneFieldsLoadTheClipAndPlayOnAwake) {
  // The fields do not mention playing, and the test never calls Play, so the sound below starts
  // from the component's defaults.
  auto file = Resources::Parse(R"({"name": "Horn", "components": [
      {"type": "AudioSource", "fields": {"clip": "Sounds/Button", "volume": 0.5, "loop": true}}]})",
                               "horn");
  ASSERT_TRUE(file);
  Entity* e = Resources::Instantiate(*file);
  ASSERT_TRUE(e);
  auto* s = e->GetComponent<AudioSource>();
  ASSERT_TRUE(s && s->Clip());
  // The clip is named after the last part of its path, without the folder.
  EXPECT_EQ(s->Clip()->Name(), "Button");
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_TRUE(s->Loop());
  EXPECT_FLOAT_EQ(Silent().Gain(1), 0.5f);
}

// ---------------------------------------------------------------- loading

class AudioLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: CTest runs the tests of this fixture in parallel.
    dir = std::filesystem::temp_directory_path() /
          ("km_audio_load_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Sounds");
    std::ofstream(dir / "Sounds" / "Broken.wav") << "RIFF this is not a sound";
    // The roots are shared by the whole process, so they are kept here and put back in TearDown
    // for the tests that follow.
    saved = Resources::Roots();
    auto roots = saved;
    // The folder joins the existing roots instead of replacing them, so the generated sounds are
    // still found next to Broken.wav.
    roots.push_back(dir.string());
    Resources::SetRoots(roots);
  }
  void TearDown() override {
    Resources::SetRoots(saved);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::vector<std::string> saved;
  Engine engine;
};

TEST_F(AudioLoadTest, GeneratedSoundsLoadByResourcePath) {
  AudioSystem& audio = AudioSystem::Of(engine);
  struct Case {
    const char* path;
    // Exclusive bounds in seconds: the button sound, for example, must last more than 0.05 and
    // less than 0.5.
    double minLength, maxLength;
  } cases[] = {{"Sounds/Button", 0.05, 0.5}, {"Sounds/BGM", 15, 35},
               {"Sounds/BikeLoop", 0.5, 4},  {"Sounds/Bosta", 0.5, 4},
               {"Sounds/Win", 0.3, 4},       {"Sounds/Lost", 0.3, 4},
               {"Sounds/Impact1", 0.1, 2},   {"Sounds/CarStart", 0.3, 4},
               {"Sounds/FDBtn", 0.1, 2},     {"Sounds/jump", 0.1, 2}};
  for (auto c : cases) {
    auto clip = audio.Load(c.path);
    ASSERT_TRUE(clip) << c.path;
    EXPECT_GT(clip->Length(), c.minLength) << c.path;
    EXPECT_LT(clip->Length(), c.maxLength) << c.path;
    // Comparing shared pointers compares addresses, so a second decode with equal samples would
    // still fail.
    EXPECT_EQ(audio.Load(c.path), clip) << "decoded once, then shared";
  }
}

// The sound maker's promises: loops meet themselves at the seam, and effects sit at even
// levels without clipping.
TEST_F(AudioLoadTest, GeneratedLoopsAreSeamlessAndLevelsEven) {
  AudioSystem& audio = AudioSystem::Of(engine);
  for (const char* path : {"Sounds/BikeLoop", "Sounds/Bosta", "Sounds/BGM"}) {
    auto clip = audio.Load(path);
    ASSERT_TRUE(clip) << path;
    const auto& s = clip->Samples();
    // With more channels, neighbouring samples would belong to different channels and the step
    // measured below would mean nothing.
    ASSERT_EQ(clip->Channels(), 1) << path;
    int maxStep = 0;
    // Finds the largest step between neighbours within the clip. When it loops, the last sample is
    // followed by the first, and that step may be no larger than one the sound already contains.
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), maxStep) << path << ": a jump at the seam";
  }
  for (const char* path :
       {"Sounds/Button", "Sounds/Win", "Sounds/Lost", "Sounds/Impact1", "Sounds/CarStart",
        "Sounds/FDBtn", "Sounds/jump", "Sounds/BikeLoop", "Sounds/Bosta", "Sounds/BGM"}) {
    auto clip = audio.Load(path);
    ASSERT_TRUE(clip) << path;
    double sum = 0;
    int peak = 0;
    // Samples are widened before squaring, since 30000 squared does not fit 16 bits.
    for (int16_t v : clip->Samples()) sum += double(v) * v, peak = std::max(peak, std::abs(int(v)));
    // Level relative to full scale, where 32768 is 0 dB. The limits of -24 and -12 dB below stand
    // for an RMS of about 2070 and 8230, and the peak has to stay under 29491.2.
    const double rmsDb = 20 * std::log10(std::sqrt(sum / double(clip->Samples().size())) / 32768);
    EXPECT_GT(rmsDb, -24) << path;
    EXPECT_LT(rmsDb, -12) << path;
    EXPECT_LT(peak, 32768 * 0.9) << path;
  }
}

TEST_F(AudioLoadTest, MissingAndUndecodableFilesGiveNoClip) {
  AudioSystem& audio = AudioSystem::Of(engine);
  LogCapture log;
  EXPECT_FALSE(audio.Load("Sounds/NoSuchSound"));
  // The file exists and starts with RIFF, so this fails in decoding, not in the lookup, and the
  // warning names the file.
  EXPECT_FALSE(audio.Load("Sounds/Broken"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Broken.wav' does not decode"));
  // A path that climbs out with ".." yields no clip, like a missing one.
  EXPECT_FALSE(audio.Load("../etc/passwd"));
}

TEST_F(AudioLoadTest, AsyncLoadsFinishOnTheNextFrame) {
  AudioSystem& audio = AudioSystem::Of(engine);
  auto good = audio.LoadAsync("Sounds/jump");
  auto bad = audio.LoadAsync("Sounds/NoSuchSound");
  // Even a finished load is not reported before the next frame, so callers can rely on the request
  // being open when they receive it.
  EXPECT_FALSE(good->IsDone());
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(good->IsDone());
  EXPECT_TRUE(good->clip);
  // A failed load also counts as done. Code that waits on IsDone has to check `clip` before using
  // it.
  EXPECT_TRUE(bad->IsDone());
  EXPECT_FALSE(bad->clip);
}

}  // namespace
}  // namespace km
