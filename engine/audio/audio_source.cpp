/*
 * Keeps a player's settings in the component and mirrors them to one voice of the audio backend.
 * Setters store the value first and forward it only when Out returns a backend, and MakeVoice
 * sends the stored values to a new voice. Playback calls store nothing here and have no effect
 * without a voice. DropVoice followed by MakeVoice moves a source to another backend.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(AudioSource);

namespace {
float Volume01(float v) {
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN reads as 0
}  // namespace

void AudioSource::VisitFields(FieldVisitor& v) {
  v.Field("clip", clipPath_);
  v.Field("volume", volume_);
  v.Field("pitch", pitch_);
  v.Field("loop", loop_);
  v.Field("mute", mute_);
  v.Field("playOnAwake", playOnAwake_);
  v.Field("spatialBlend", spatialBlend_);
}

void AudioSource::OnCreate() {
  AudioSystem& sys = AudioSystem::Of(engine());
  sys.Register(this);
  registered_ = true;
  // VisitFields writes into volume_ directly, past the clamp in SetVolume.
  volume_ = Volume01(volume_);
  MakeVoice();
  // A failed load is logged and leaves the source without a clip, which OnEnable then does not try
  // to play.
  if (!clipPath_.Empty()) {
    auto clip = sys.Load(clipPath_.path);
    if (!clip)
      Log::Error("AudioSource on '" + entity().Path() + "': no sound at '" + clipPath_.path + "'");
    SetClip(std::move(clip));
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

// Stops rather than pauses, so enabling again with playOnAwake_ starts the clip from the
// beginning.
void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  // Only OnCreate sets registered_, so a source that was never created, or is already destroyed,
  // is left alone.
  if (!registered_) return;
  DropVoice();
  if (auto* sys = engine().GetService<AudioSystem>()) sys->Unregister(this);
  registered_ = false;
}

void AudioSource::MakeVoice() {
  auto* sys = engine().GetService<AudioSystem>();
  if (!sys) return;
  backend_ = &sys->Backend();
  voice_ = backend_->CreateVoice();
  if (!voice_) {
    Log::Error("AudioSource on '" + entity().Path() + "': the audio output has no free voice");
    return;
  }
  // The clip and settings carry over to the new voice; playing state and position are not restored
  // here.
  backend_->SetClip(voice_, clip_);
  backend_->SetLooping(voice_, loop_);
  backend_->SetPitch(voice_, pitch_);
  ApplyGain();
}

void AudioSource::DropVoice() {
  if (backend_ && voice_) backend_->DestroyVoice(voice_);
  voice_ = 0;
  backend_ = nullptr;
}

AudioBackend* AudioSource::Out() {
  // Both are tested because a failed CreateVoice leaves backend_ set with voice_ at 0.
  return backend_ && voice_ ? backend_ : nullptr;
}

void AudioSource::ApplyGain() {
  // Muting leaves volume_ untouched: at 0.5 it sends 0, and unmuting sends 0.5 again.
  if (auto* b = Out()) b->SetGain(voice_, mute_ ? 0.0f : volume_);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  clip_ = std::move(clip);
  if (auto* b = Out()) b->SetClip(voice_, clip_);
}

void AudioSource::SetVolume(float volume) {
  volume_ = Volume01(volume);
  ApplyGain();
}

void AudioSource::SetPitch(float pitch) {
  // NaN would pass through std::clamp, so non-finite values become 1 first; a pitch of 10 becomes
  // 4.
  pitch_ = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
  if (auto* b = Out()) b->SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (auto* b = Out()) b->SetLooping(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  ApplyGain();
}

void AudioSource::Play() {
  if (auto* b = Out()) b->Play(voice_);
}
void AudioSource::Pause() {
  if (auto* b = Out()) b->Pause(voice_);
}
void AudioSource::UnPause() {
  if (auto* b = Out()) b->Resume(voice_);
}
void AudioSource::Stop() {
  if (auto* b = Out()) b->Stop(voice_);
}
bool AudioSource::IsPlaying() {
  auto* b = Out();
  return b && b->State(voice_) == VoiceState::Playing;
}
bool AudioSource::IsPaused() {
  auto* b = Out();
  return b && b->State(voice_) == VoiceState::Paused;
}
double AudioSource::Time() {
  auto* b = Out();
  return b ? b->Position(voice_) : 0.0;
}
void AudioSource::SetTime(double seconds) {
  if (auto* b = Out()) b->SetPosition(voice_, seconds);
}

}  // namespace km
