// The audio manager on the silent output, with the game's generated sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/resources.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/audio/bk_music.h"

namespace km::game {
namespace {

// Each test gets a fresh engine and log capture. The temporary sounds are looked up from outside
// the manager, by the tag "TempSounds" and by an object name whose prefix tells how the sound was
// started: SoundTemp_, LoopSound_, TimedSound_ or Voice_.
class BKMusicTest : public ::testing::Test {
 protected:
  // The volumes are read when the component is added, so the store has to be in place before a
  // test calls Make.
  void SetUp() override { Prefs::UseMemory(); }
  void TearDown() override { Prefs::UseMemory(); }

  BKMusic* Make(const char* name = "BKMusic") {
    return engine.CreateEntity(name)->AddComponent<BKMusic>();
  }
  // Frames of 0.01 s, so removal times can be checked to the hundredth.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame. In doubles 0.29 * 100 comes out just under 29, and a
    // plain cast would run 28 frames.
    for (int i = 0, n = int(seconds * 100 + 0.5); i < n; ++i) engine.Frame(0.01);
  }
  // Tests that stop a sound run a frame before they count, so that the removal of its object has
  // taken effect.
  int Count(const std::string& name) {
    int n = 0;
    for (Entity* e : engine.FindAllWithTag("TempSounds"))
      if (e->Name() == name) ++n;
    return n;
  }
  // The tests use the order of this list: with two sounds of one name, the first entry is the one
  // started first. The pointers hold only while the objects live, so the list is taken again after
  // a step that removes some.
  std::vector<AudioSource*> Sources(const std::string& name) {
    std::vector<AudioSource*> out;
    for (Entity* e : engine.FindAllWithTag("TempSounds"))
      if (e->Name() == name) out.push_back(e->GetComponent<AudioSource>());
    return out;
  }
  Engine engine;
  LogCapture log;
};

TEST_F(BKMusicTest, FreshInstallStartsAtFullVolume) {
  BKMusic* m = Make();
  EXPECT_EQ(m->MusicValue(), 1.0f);
  EXPECT_EQ(m->SoundValue(), 1.0f);
  // An assert and not an expect, because the lines below dereference both sources.
  ASSERT_TRUE(m->_bgmSource && m->_btnSource);
  EXPECT_TRUE(m->_bgmSource->Loop());
  EXPECT_FALSE(m->_bgmSource->IsPlaying());
  EXPECT_FALSE(m->_btnSource->Loop());
  EXPECT_EQ(m->_bgmSource->SpatialBlend(), 0.0f);
}

TEST_F(BKMusicTest, StoredVolumesAreReadOnceAtStart) {
  // A string where a float belongs falls back to full volume without a warning. A float outside 0
  // to 1 is clamped, 7 to 1 and -1 to 0, and does warn.
  struct Case {
    const char* what;
    std::function<void()> store;
    float music, sound;
    bool warns;
  } cases[] = {
      {"stored", [] { Prefs::SetFloat("MusicValue", 0.3f), Prefs::SetFloat("SoundValue", 0.6f); },
       0.3f, 0.6f, false},
      {"wrong type", [] { Prefs::SetString("MusicValue", "loud"), Prefs::SetInt("SoundValue", 1); },
       1.0f, 1.0f, false},
      {"out of range",
       [] { Prefs::SetFloat("MusicValue", 7.0f), Prefs::SetFloat("SoundValue", -1); }, 1.0f, 0.0f,
       true},
  };
  for (auto& c : cases) {
    // The engine ends with its case and takes its manager along, so the next case's manager is
    // again the only one and does not remove itself as a second.
    Engine e;
    Prefs::UseMemory();
    c.store();
    // Without this a warning from an earlier case could be taken for one of this case.
    log.Clear();
    auto* m = e.CreateEntity("BKMusic")->AddComponent<BKMusic>();
    EXPECT_EQ(m->MusicValue(), c.music) << c.what;
    EXPECT_EQ(m->SoundValue(), c.sound) << c.what;
    EXPECT_FLOAT_EQ(m->_bgmSource->Volume(), c.music) << c.what;
    EXPECT_FLOAT_EQ(m->_btnSource->Volume(), c.sound) << c.what;
    EXPECT_EQ(log.Contains(LogLevel::Warning, "音量"), c.warns) << c.what;
  }
}

TEST_F(BKMusicTest, ASecondManagerRemovesItselfAndTheMusicPlaysOn) {
  engine.SetBuildList({"StartScene", "MenuScene"});
  engine.LoadScene("StartScene");
  // Applies the load at once, so that the manager is made after it and the load of MenuScene is
  // the first one it has to outlive.
  engine.ApplyPendingSceneLoad();
  BKMusic* first = Make();
  first->PlayMusic("Sounds/BGM");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "播放音乐"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "播放背景音乐: BGM"));
  Run(0.5);
  engine.LoadScene("MenuScene");
  // The requested load happens within these frames. With the 0.5 s before, the music stands near
  // 0.6 s; restarted by the load, it could not be past 0.1 s.
  Run(0.1);
  ASSERT_EQ(BKMusic::Instance(), first);
  EXPECT_TRUE(first->_bgmSource->IsPlaying());
  EXPECT_NEAR(first->_bgmSource->Time(), 0.6, 0.02) << "not restarted by the scene load";

  Entity* copy = engine.CreateEntity("BKMusic");
  copy->AddComponent<BKMusic>();
  // The copy is gone only after a frame has run, so the count of managers waits for it.
  Run(0.01);
  EXPECT_EQ(BKMusic::Instance(), first);
  EXPECT_EQ(engine.FindObjectsOfType<BKMusic>().size(), 1u);
  EXPECT_TRUE(first->_bgmSource->IsPlaying());

  // Playing the music again starts it over.
  first->PlayMusic("Sounds/BGM");
  // Less than one frame into the clip, and no frame has run since the call.
  EXPECT_LT(first->_bgmSource->Time(), 0.01);
}

TEST_F(BKMusicTest, MusicThatDoesNotLoadKeepsWhatPlays) {
  BKMusic* m = Make();
  // No clip is set yet, which is only a warning; the name that fails to load below is an error.
  // Neither starts the source.
  m->PlayBackgroundMusic();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "无法播放背景音乐：没有设置bgmClip"));
  m->PlayMusic("Sounds/NoSuchMusic");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音乐资源: Sounds/NoSuchMusic"));
  EXPECT_FALSE(m->_bgmSource->IsPlaying());
}

TEST_F(BKMusicTest, OverlappingOneShotsEachGoAfterTheirOwnClip) {
  BKMusic* m = Make();
  const double len = AudioSystem::Of(engine).Load("Sounds/Button")->Length();  // 0.15 s
  // The first sound starts at 0, ends at 0.15 s and its object goes at 0.25 s; the second, started
  // at 0.05 s, ends at 0.20 s and goes at 0.30 s. The checks fall between these times, at 0.17,
  // 0.27 and 0.32 s.
  m->PlaySound("Sounds/Button");
  Run(0.05);
  m->PlaySound("Sounds/Button");
  EXPECT_EQ(Count("SoundTemp_Sounds/Button"), 2);
  for (AudioSource* s : Sources("SoundTemp_Sounds/Button")) EXPECT_TRUE(s->IsPlaying());

  Run(len - 0.05 + 0.02);  // the first clip has ended, its object waits 0.1 s more
  auto left = Sources("SoundTemp_Sounds/Button");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_FALSE(left[0]->IsPlaying());
  EXPECT_TRUE(left[1]->IsPlaying());
  Run(0.1);  // 0.27 s after the first: it is gone
  EXPECT_EQ(Count("SoundTemp_Sounds/Button"), 1);
  Run(0.05);
  EXPECT_EQ(Count("SoundTemp_Sounds/Button"), 0);
  EXPECT_EQ(m->soundObjects.size(), 2u) << "removed objects stay listed until a volume change";
  m->UpdateVolumeSettings();
  EXPECT_TRUE(m->soundObjects.empty());
}

TEST_F(BKMusicTest, SoundsThatDoNotLoadLogTheirLineAndMakeNothing) {
  BKMusic* m = Make();
  m->PlaySound("Sounds/Nothing");
  m->PlayLoopingSound("Sounds/Nothing");
  m->PlaySound1("Sounds/Nothing");
  m->PlaySound("Sounds/Nothing", 2.0f);
  m->talkVoiceRes = {"Nothing"};
  m->PlayVoice();
  // The timed sound, PlaySound1 and the voice load on a later frame, so their failures show only
  // once frames have run.
  Run(0.05);
  // The texts for effects and for loops differ before the name, so neither count takes in lines of
  // the other. Five calls give four such lines, two of each kind.
  EXPECT_EQ(log.Count("无法加载音效资源: Sounds/Nothing"), 2);
  EXPECT_EQ(log.Count("无法加载循环音效资源: Sounds/Nothing"), 2);
  EXPECT_TRUE(engine.FindAllWithTag("TempSounds").empty());
  EXPECT_TRUE(m->soundObjects.empty());
}

TEST_F(BKMusicTest, AnUndecodableFileIsAnErrorLineAndNothingPlays) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("km_bkmusic_broken-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sounds");
  // The file begins with Ogg's page marker but holds no page. It can be found, so what fails is
  // the decoding and not the lookup. The temporary stream closes at the end of the statement,
  // which puts the text on disk before the first load.
  std::ofstream(dir / "Sounds" / "Broken.ogg") << "OggS but nothing after it";
  const auto roots = Resources::Roots();
  // The folder is added to the game's roots instead of replacing them, so the usual sounds can
  // still be found.
  auto more = roots;
  more.push_back(dir.string());
  Resources::SetRoots(more);
  BKMusic* m = Make();
  m->PlaySound("Sounds/Broken");
  m->PlayLoopingSound("Sounds/Broken");
  m->PlayMusic("Sounds/Broken");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音效资源: Sounds/Broken"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载循环音效资源: Sounds/Broken"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音乐资源: Sounds/Broken"));
  EXPECT_TRUE(engine.FindAllWithTag("TempSounds").empty());
  EXPECT_FALSE(m->_bgmSource->IsPlaying());
  // The roots are set through static calls and not on this test's engine, so they are put back
  // before the folder is removed; later tests would otherwise search a folder that is gone.
  Resources::SetRoots(roots);
  std::filesystem::remove_all(dir);
}

TEST_F(BKMusicTest, ButtonClipsByIndex) {
  BKMusic* m = Make();
  m->BtnClips = {AudioSystem::Of(engine).Load("Sounds/Button"), nullptr};
  // With two slots, -1 and 2 are out of range and 1 is in range but holds no clip. All three end
  // in the same warning.
  for (int bad : {-1, 1, 2}) {
    m->PlaySound(bad);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "按钮音效索引无效或未设置: " + std::to_string(bad)));
    EXPECT_FALSE(m->_btnSource->IsPlaying());
  }
  m->SetSoundValue(0.4f);
  m->PlaySound(0);
  EXPECT_TRUE(m->_btnSource->IsPlaying());
  EXPECT_FLOAT_EQ(m->_btnSource->Volume(), 0.4f);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "播放按钮音效: Button"));
}

TEST_F(BKMusicTest, StopSoundTakesTheFirstLoopAndStopSound1TakesEvery) {
  BKMusic* m = Make();
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->PlayLoopingSound("Sounds/Bosta");
  Run(3);  // loops outlive their clips
  EXPECT_EQ(Count("LoopSound_Sounds/BikeLoop"), 2);
  for (AudioSource* s : Sources("LoopSound_Sounds/BikeLoop")) EXPECT_TRUE(s->IsPlaying());

  // Only the address is kept, to compare with after the entity has been removed; it is not
  // dereferenced then. The surviving loop was alive at the same time, so its address must be a
  // different one.
  Entity* first = Sources("LoopSound_Sounds/BikeLoop")[0]->entity().SharedFromThis().get();
  m->stopSound("Sounds/BikeLoop");
  Run(0.01);
  auto left = Sources("LoopSound_Sounds/BikeLoop");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(&left[0]->entity(), first);
  // The stopped loop leaves the list with its object, unlike a one-shot that ran out: one BikeLoop
  // and Bosta remain.
  EXPECT_EQ(m->soundObjects.size(), 2u);

  // Back to two BikeLoops, so that stopSound1 has more than one to take.
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->stopSound1("Sounds/BikeLoop");
  Run(0.01);
  EXPECT_EQ(Count("LoopSound_Sounds/BikeLoop"), 0);
  EXPECT_EQ(Count("LoopSound_Sounds/Bosta"), 1) << "another sound's loop stays";
  ASSERT_EQ(m->soundObjects.size(), 1u);
}

TEST_F(BKMusicTest, VolumeChangesClampStoreAndReachPlayingSounds) {
  BKMusic* m = Make();
  m->PlayMusic("Sounds/BGM");
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->PlaySound("Sounds/Win");
  AudioSource* loop = Sources("LoopSound_Sounds/BikeLoop")[0];
  AudioSource* once = Sources("SoundTemp_Sounds/Win")[0];

  // Values outside 0 to 1 are clamped before they are stored: 1.7 becomes 1 and -0.2 becomes 0.
  // The fallback of -1 lies outside that range, so a key that was never written fails the check.
  m->ChangeMusicValue(1.7f);
  EXPECT_EQ(m->MusicValue(), 1.0f);
  EXPECT_EQ(Prefs::GetFloat("MusicValue", -1), 1.0f);
  m->ChangeSoundValue(-0.2f);
  EXPECT_EQ(m->SoundValue(), 0.0f);
  EXPECT_EQ(Prefs::GetFloat("SoundValue", -1), 0.0f);

  // Two different values, so that each source shows which of the two volumes it follows.
  m->ChangeMusicValue(0.3f);
  m->ChangeSoundValue(0.6f);
  EXPECT_FLOAT_EQ(m->_bgmSource->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(m->_btnSource->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(loop->Volume(), 0.3f) << "loops follow the music volume";
  EXPECT_FLOAT_EQ(once->Volume(), 0.6f);

  // A new loop starts at the effect volume until the volumes are applied again.
  m->PlayLoopingSound("Sounds/Bosta");
  AudioSource* idle = Sources("LoopSound_Sounds/Bosta")[0];
  EXPECT_FLOAT_EQ(idle->Volume(), 0.6f);
  m->UpdateVolumeSettings();
  EXPECT_FLOAT_EQ(idle->Volume(), 0.3f);
}

TEST_F(BKMusicTest, MuteThenUnmuteResumesAtTheFormerVolumesAndPlaces) {
  BKMusic* m = Make();
  m->ChangeMusicValue(0.4f);
  m->ChangeSoundValue(0.7f);
  m->PlayMusic("Sounds/BGM");
  m->PlayLoopingSound("Sounds/BikeLoop");
  AudioSource* loop = Sources("LoopSound_Sounds/BikeLoop")[0];
  m->ChangeMusicValue(0.4f);  // the loop now follows the music volume
  Run(0.5);
  const double musicAt = m->_bgmSource->Time();

  // Muting both turns the listener down to 0 and pauses the sources. With the listener alone the
  // music would run on unheard, and the second run below would move its position.
  m->StopSounds();
  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  EXPECT_TRUE(m->_bgmSource->IsPaused());
  EXPECT_TRUE(loop->IsPaused());
  EXPECT_TRUE(m->isStopVoice);
  Run(1.0);
  EXPECT_DOUBLE_EQ(m->_bgmSource->Time(), musicAt);

  // Opening undoes both halves: the listener returns to 1 and the paused sources go on from where
  // they stood. The manager's own volumes still read 0.4 and 0.7.
  m->OpenSounds();
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
  EXPECT_TRUE(m->_bgmSource->IsPlaying());
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_DOUBLE_EQ(m->_bgmSource->Time(), musicAt);
  EXPECT_FLOAT_EQ(m->_bgmSource->Volume(), 0.4f);
  EXPECT_FLOAT_EQ(loop->Volume(), 0.4f);
  EXPECT_EQ(m->MusicValue(), 0.4f);
  EXPECT_EQ(m->SoundValue(), 0.7f);
}

TEST_F(BKMusicTest, MutingReachesTheListenerOfTheManagersOwnEngine) {
  BKMusic* m = Make();
  Engine newer;  // the current engine from here on, with a listener of its own
  m->StopSounds();
  EXPECT_EQ(AudioSystem::Of(engine).ListenerVolume(), 0.0f);
  EXPECT_EQ(AudioSystem::Of(newer).ListenerVolume(), 1.0f);
  // 0.5 is neither of the values that muting and unmuting set, 0 and 1, so a write to the wrong
  // listener would show.
  AudioSystem::Of(newer).SetListenerVolume(0.5f);
  m->OpenSounds();
  EXPECT_EQ(AudioSystem::Of(engine).ListenerVolume(), 1.0f);
  EXPECT_EQ(AudioSystem::Of(newer).ListenerVolume(), 0.5f);
}

TEST_F(BKMusicTest, UnmuteStartsStoppedMusicAgain) {
  BKMusic* m = Make();
  m->PlayMusic("Sounds/BGM");
  // Stopped and not paused, so there is nothing to resume: OpenSounds has to start the music
  // itself, even though no StopSounds came before.
  m->_bgmSource->Stop();
  m->OpenSounds();
  EXPECT_TRUE(m->_bgmSource->IsPlaying());
}

TEST_F(BKMusicTest, TimedSoundsLoadOnTheNextFrameAndGoAfterTheirTime) {
  BKMusic* m = Make();
  // The second argument selects the timed form and gives the seconds the sound may last. The
  // object is made on the next frame, so none is there yet.
  m->PlaySound("Sounds/BGM", 0.2f);
  EXPECT_EQ(Count("TimedSound_Sounds/BGM"), 0);
  Run(0.01);
  ASSERT_EQ(Count("TimedSound_Sounds/BGM"), 1);
  // 0.19 s after the call, just short of the 0.2 s; the next run takes it to 0.22 s.
  Run(0.18);
  EXPECT_EQ(Count("TimedSound_Sounds/BGM"), 1);
  Run(0.03);
  EXPECT_EQ(Count("TimedSound_Sounds/BGM"), 0) << "cut before the clip ends";

  // This also waits a frame for its load, but makes a looping object under the same name as
  // PlayLoopingSound.
  m->PlaySound1("Sounds/Bosta");
  Run(0.01);
  auto loops = Sources("LoopSound_Sounds/Bosta");
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0]->Loop());
}

TEST_F(BKMusicTest, VoicesChainUntilCleared) {
  BKMusic* m = Make();
  // The list holds names without their folder; "Sounds/" is put in front. With a single name, each
  // link of the chain is the same clip and its timing is known.
  m->talkVoiceRes = {"jump"};  // 0.35 s
  m->PlayVoice();
  Run(0.01);
  EXPECT_EQ(Count("Voice_Sounds/jump"), 1);
  Run(0.36);  // the clip's length: the next voice has started
  // Two, because the first voice's object is still there for a moment after its clip when the next
  // one starts.
  EXPECT_EQ(Count("Voice_Sounds/jump"), 2);

  // Clearing removes the objects that are there and also ends the chain; without the second part a
  // new voice would turn up during the 1 s run below.
  m->ClaerVoice();
  Run(0.01);
  EXPECT_EQ(Count("Voice_Sounds/jump"), 0);
  Run(1.0);
  EXPECT_EQ(Count("Voice_Sounds/jump"), 0) << "the chain has ended";

  // After a clear every voice plays one clip and goes 0.1 s after it.
  m->PlayVoice();
  Run(0.01);
  EXPECT_EQ(Count("Voice_Sounds/jump"), 1);
  // 0.51 s after the call, past the 0.35 s clip and the 0.1 s its object waits. A chain still
  // running would have left a newer voice here.
  Run(0.5);
  EXPECT_EQ(Count("Voice_Sounds/jump"), 0);
}

TEST_F(BKMusicTest, VoicesFromClipsKeepTheirVolumeAndEndWithAnEffectVolumeChange) {
  BKMusic* m = Make();
  auto clip = AudioSystem::Of(engine).Load("Sounds/FDBtn");
  // Given clips instead of names there is nothing to load, so the object exists without a frame in
  // between, named after the clip alone.
  m->PlayVoice({clip});
  ASSERT_EQ(Count("Voice_FDBtn"), 1);
  m->PlaySound("Sounds/Button");
  m->ChangeMusicValue(0.5f);
  m->UpdateVolumeSettings();
  EXPECT_FLOAT_EQ(Sources("Voice_FDBtn")[0]->Volume(), 1.0f);

  // A change of the effect volume ends the voice, while the one-shot started beside it plays on at
  // the new 0.2. One frame is enough for the removal and far less than the button clip's 0.15 s.
  m->ChangeSoundValue(0.2f);
  Run(0.01);
  EXPECT_EQ(Count("Voice_FDBtn"), 0);
  EXPECT_FLOAT_EQ(Sources("SoundTemp_Sounds/Button")[0]->Volume(), 0.2f);
  // An empty list is accepted and makes no voice.
  m->PlayVoice(std::vector<std::shared_ptr<const AudioClip>>{});
  EXPECT_EQ(Count("Voice_FDBtn"), 0);
}

// The variants that load first: nothing starts them in the game, so they are checked here
// against what their at-once counterparts do.
TEST_F(BKMusicTest, AsyncMusicAndOneShotsStartOnTheNextFrame) {
  BKMusic* m = Make();
  m->PlayMusicAsync("Sounds/BGM");
  m->PlaySoundAsync("Sounds/Button");
  EXPECT_FALSE(m->_bgmSource->IsPlaying());
  EXPECT_EQ(Count("SoundTemp_Sounds/Button"), 0);
  Run(0.01);
  EXPECT_TRUE(m->_bgmSource->IsPlaying());
  ASSERT_TRUE(m->bgmClip);
  EXPECT_EQ(m->bgmClip->Name(), "BGM");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "播放背景音乐: BGM"));
  ASSERT_EQ(Count("SoundTemp_Sounds/Button"), 1);
  EXPECT_TRUE(Sources("SoundTemp_Sounds/Button")[0]->IsPlaying());
  // The 0.12 s covers the 0.1 s the object waits after its clip, with two frames to spare.
  Run(AudioSystem::Of(engine).Load("Sounds/Button")->Length() + 0.12);
  EXPECT_EQ(Count("SoundTemp_Sounds/Button"), 0) << "removed after its clip, as a one-shot";

  m->PlayMusicAsync("Sounds/NoSuchMusic");
  m->PlaySoundAsync("Sounds/NoSuchSound");
  Run(0.01);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音乐资源: Sounds/NoSuchMusic"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音效资源: Sounds/NoSuchSound"));
  EXPECT_TRUE(m->_bgmSource->IsPlaying()) << "the music that plays goes on";
  EXPECT_TRUE(engine.FindAllWithTag("TempSounds").empty());
}

// Clearing the voices ends every load still under way, not only the voices' own.
TEST_F(BKMusicTest, ClearingVoicesCancelsPlaysStillLoading) {
  BKMusic* m = Make();
  m->talkVoiceRes = {"jump"};
  // The first four plays are still waiting for the next frame when the clear comes, as no frame
  // runs in between. A Run before ClaerVoice would let them start and the test would no longer
  // cover pending loads.
  m->PlaySound("Sounds/Win", 1.0f);
  m->PlaySound1("Sounds/Bosta");
  m->PlaySoundAsync("Sounds/Button");
  m->PlayVoice();
  m->PlaySound("Sounds/Lost");  // loaded at once: already playing, and kept
  m->ClaerVoice();
  Run(0.05);
  for (const char* name : {"TimedSound_Sounds/Win", "LoopSound_Sounds/Bosta",
                           "SoundTemp_Sounds/Button", "Voice_Sounds/jump"})
    EXPECT_EQ(Count(name), 0) << name;
  EXPECT_EQ(Count("SoundTemp_Sounds/Lost"), 1);
  EXPECT_TRUE(m->isStopVoice);
}

TEST_F(BKMusicTest, OnlyActiveLoopsFollowAMusicVolumeChange) {
  BKMusic* m = Make();
  // Set before the loops are made, because a loop starts at the effect volume. 0.8 then tells a
  // loop that was left alone from one moved to the music's 0.3.
  m->ChangeSoundValue(0.8f);
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->PlayLoopingSound("Sounds/Bosta");
  AudioSource* shown = Sources("LoopSound_Sounds/BikeLoop")[0];
  AudioSource* hidden = Sources("LoopSound_Sounds/Bosta")[0];
  hidden->entity().SetActive(false);
  m->ChangeMusicValue(0.3f);
  EXPECT_FLOAT_EQ(shown->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(hidden->Volume(), 0.8f) << "an inactive loop keeps its volume";
  // Applying the volumes reaches every tracked sound, active or not.
  m->UpdateVolumeSettings();
  EXPECT_FLOAT_EQ(hidden->Volume(), 0.3f);
}

TEST_F(BKMusicTest, ClipsNamedInTheSceneLoadAtStart) {
  // The three slots are a clip that loads, a name that does not and an empty name.
  auto file = Resources::Parse(R"({"name": "BKMusic", "components": [
      {"type": "BKMusic", "fields": {"bgmClip": "Sounds/BGM",
                                     "BtnClips": ["Sounds/Button", "Sounds/NoSuchButton", ""]}}]})",
                               "music");
  ASSERT_TRUE(file);
  Entity* e = Resources::Instantiate(*file);
  ASSERT_TRUE(e);
  BKMusic* m = e->GetComponent<BKMusic>();
  ASSERT_TRUE(m);
  EXPECT_EQ(BKMusic::Instance(), m);
  ASSERT_TRUE(m->bgmClip);
  EXPECT_EQ(m->bgmClip->Name(), "BGM");
  // A slot without a clip stays in the list as null, so the others keep the index that PlaySound
  // is called with.
  ASSERT_EQ(m->BtnClips.size(), 3u);
  EXPECT_TRUE(m->BtnClips[0]);
  EXPECT_FALSE(m->BtnClips[1]);
  EXPECT_FALSE(m->BtnClips[2]);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载音效资源: Sounds/NoSuchButton"));
  EXPECT_EQ(log.Count("无法加载音效资源: "), 1) << "an empty slot is not an error";
  EXPECT_FALSE(m->_bgmSource->IsPlaying()) << "nothing plays until asked";
  m->PlayBackgroundMusic();
  EXPECT_TRUE(m->_bgmSource->IsPlaying());
  // A slot whose clip failed to load counts as not set when it is played.
  m->PlaySound(1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "按钮音效索引无效或未设置: 1"));
}

TEST_F(BKMusicTest, ASceneLoadTakesTheTemporarySounds) {
  engine.SetBuildList({"MenuScene", "GameScene"});
  BKMusic* m = Make();
  m->PlayLoopingSound("Sounds/BikeLoop");
  m->PlaySound("Sounds/Impact1");
  engine.LoadScene("GameScene");
  // The load happens in this frame. It takes the loop and the one-shot, while the manager itself
  // lives on and is used below.
  Run(0.01);
  EXPECT_TRUE(engine.FindAllWithTag("TempSounds").empty());
  m->stopSound1("Sounds/BikeLoop");  // walks only what still exists
  m->ChangeSoundValue(0.5f);
  EXPECT_TRUE(m->soundObjects.empty());
}

TEST_F(BKMusicTest, SoundsTakenByManySceneLoadsAreNotKept) {
  // A ride starts its engine loop and the next ride's scene load takes it: a long session
  // must not keep a handle per ride.
  engine.SetBuildList({"MenuScene", "GameScene"});
  BKMusic* m = Make();
  for (int ride = 0; ride < 50; ++ride) {
    m->PlayLoopingSound("Sounds/BikeLoop");
    engine.LoadScene("GameScene");
    Run(0.01);
  }
  m->PlayLoopingSound("Sounds/BikeLoop");
  // No volume change comes in between to clear the list. If the loops taken by the 50 loads were
  // still in it, the size would be 51.
  EXPECT_EQ(m->soundObjects.size(), 1u);
  EXPECT_EQ(Count("LoopSound_Sounds/BikeLoop"), 1);
}

}  // namespace
}  // namespace km::game
