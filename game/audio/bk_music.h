#pragma once
// The game's one audio manager: the background music on its own looping source, button
// clips on a second source, and every other sound on a temporary object named after it
// ("SoundTemp_", "LoopSound_", "TimedSound_", "Voice_" + the path), tagged "TempSounds",
// tracked in `soundObjects` so volumes, muting and stopping reach sounds already playing.
// The first manager of a run (of an engine) wins and is kept across scene loads; later ones remove
// themselves. Music and effect volumes persist as "MusicValue" and "SoundValue".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace km::game {

class BKMusic : public Component {
 public:
  KM_COMPONENT(BKMusic)
  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

  // The live manager of the current engine, or null.
  static BKMusic* Instance();

  // ---- what the game calls
  void PlayMusic(const std::string& res);
  void PlaySound(const std::string& res);
  void PlayLoopingSound(const std::string& res);

  // ---- further operations
  void PlayBackgroundMusic();
  void PlaySound(int num);
  void PlaySound1(const std::string& res);
  void PlaySound(const std::string& res, float desTime);
  void PlayMusicAsync(const std::string& res);
  void PlaySoundAsync(const std::string& res);
  void stopSound(const std::string& res);
  void stopSound1(const std::string& res);
  void PlayVoice();
  void PlayVoice(const std::vector<std::shared_ptr<const AudioClip>>& audioClips);
  void ClaerVoice();
  void StopSounds();
  void OpenSounds();
  void UpdateVolumeSettings();
  void ChangeMusicValue(float value);
  void ChangeSoundValue(float value);

  float SoundValue() const { return soundValue_; }
  void SetSoundValue(float v) { soundValue_ = v; }
  float MusicValue() const { return musicValue_; }
  void SetMusicValue(float v) { musicValue_ = v; }

  std::shared_ptr<const AudioClip> bgmClip;
  std::vector<std::shared_ptr<const AudioClip>> BtnClips;
  std::vector<std::string> talkVoiceRes;
  bool isStopVoice = false;
  std::vector<Ref<Entity>> soundObjects;

  Ref<AudioSource> _bgmSource;
  Ref<AudioSource> _btnSource;

  static constexpr const char* kTempTag = "TempSounds";

 private:
  AudioSource* MakeSoundObject(const std::string& name,
                               const std::shared_ptr<const AudioClip>& clip, bool loop);
  static void RemoveAfter(AudioSource* source, double seconds);
  std::shared_ptr<const AudioClip> LoadNow(const std::string& res);
  Routine LoadThen(std::string res, std::string error,
                   std::function<void(std::shared_ptr<const AudioClip>)> then);
  Routine Voice(std::vector<std::shared_ptr<const AudioClip>> clips);
  void PruneSoundObjects();

  float soundValue_ = 1.0f;
  float musicValue_ = 1.0f;
  AssetPath bgmClipPath_;
  std::vector<AssetPath> btnClipPaths_;
  bool isInstance_ = false;
};

}  // namespace km::game
