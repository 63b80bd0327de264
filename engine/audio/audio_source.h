#pragma once
// A sound player on an entity: one clip, volume, loop and mute; play, pause, resume, stop.
// Sources are 2D (heard the same wherever they are); `spatialBlend` is kept for layouts.
#include <memory>

#include "engine/assets/registry.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"

namespace km {

class AudioSource : public Component {
 public:
  KM_COMPONENT(AudioSource)
  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
  // Stops the source and sets the clip.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  // Playback rate: 1 as recorded, 2 an octave up (clamped to 0.25..4).
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  bool Mute() const { return mute_; }
  void SetMute(bool mute);
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b) { spatialBlend_ = b; }

  void Play();  // from the start
  void Pause();
  void UnPause();  // resumes a paused source
  void Stop();
  bool IsPlaying();
  bool IsPaused();
  // Seconds into the clip.
  double Time();
  void SetTime(double seconds);

  // Used by the audio service when the backend changes.
  void DropVoice();
  void MakeVoice();

 private:
  AudioBackend* Out();
  void ApplyGain();
  std::shared_ptr<const AudioClip> clip_;
  AssetPath clipPath_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0;
  VoiceId voice_ = 0;
  AudioBackend* backend_ = nullptr;
  bool registered_ = false;
};

}  // namespace km
