/*
 * Keeps time for sounds without playing them. Advance moves one shared clock by real seconds, and
 * a playing voice stores an offset plus the clock reading at which that offset was true. Raw
 * derives the position from the two, so whatever changes a playing voice's rate or position must
 * bring both up to date. Advance also wraps or stops the voices that have reached the end of their
 * clip.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"

namespace km {

SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId v) {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

VoiceId SilentAudioBackend::CreateVoice() {
  VoiceId id = next_++;
  voices_[id] = Voice{};
  return id;
}

void SilentAudioBackend::SetClip(VoiceId v, std::shared_ptr<const AudioClip> clip) {
  // A new clip stops and rewinds the voice, while gain, loop and pitch carry over.
  if (Voice* voice = Find(v))
    *voice = Voice{std::move(clip), VoiceState::Stopped, 0, 0, voice->gain, voice->loop, voice->pitch};
}

void SilentAudioBackend::SetGain(VoiceId v, float gain) {
  if (Voice* voice = Find(v)) voice->gain = gain;
}

// After 2 seconds at pitch 1, a change to pitch 2 stores offset 2; 3 seconds later Raw gives 2 + 3
// * 2 = 8.
void SilentAudioBackend::SetPitch(VoiceId v, float pitch) {
  Voice* voice = Find(v);
  if (!voice) return;
  // The position so far at the old rate, the rest at the new one.
  voice->offset = Raw(*voice);
  voice->since = clock_;
  voice->pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
}

float SilentAudioBackend::Pitch(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? 1.0f : it->second.pitch;
}

float SilentAudioBackend::Gain(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? 0.0f : it->second.gain;
}

void SilentAudioBackend::SetLooping(VoiceId v, bool loop) {
  if (Voice* voice = Find(v)) voice->loop = loop;
}

void SilentAudioBackend::Play(VoiceId v) {
  Voice* voice = Find(v);
  if (!voice || !voice->clip) return;
  voice->state = VoiceState::Playing;
  voice->offset = 0;
  voice->since = clock_;
}

void SilentAudioBackend::Pause(VoiceId v) {
  Voice* voice = Find(v);
  if (!voice || voice->state != VoiceState::Playing) return;
  // The position is read while the state is still Playing, because Raw ignores the clock in the
  // other states.
  voice->offset = Position(v);
  voice->state = VoiceState::Paused;
}

void SilentAudioBackend::Resume(VoiceId v) {
  Voice* voice = Find(v);
  if (!voice || voice->state != VoiceState::Paused) return;
  voice->state = VoiceState::Playing;
  // Counting starts again from now, so the time spent paused is left out.
  voice->since = clock_;
}

void SilentAudioBackend::Stop(VoiceId v) {
  if (Voice* voice = Find(v)) voice->state = VoiceState::Stopped, voice->offset = 0;
}

VoiceState SilentAudioBackend::State(VoiceId v) {
  Voice* voice = Find(v);
  return voice ? voice->state : VoiceState::Stopped;
}

double SilentAudioBackend::Raw(const Voice& voice) const {
  return voice.state == VoiceState::Playing ? voice.offset + (clock_ - voice.since) * voice.pitch
                                            : voice.offset;
}

double SilentAudioBackend::Position(VoiceId v) {
  Voice* voice = Find(v);
  if (!voice || !voice->clip) return 0;
  double p = Raw(*voice);
  double len = voice->clip->Length();
  // At 7.5 seconds into a 3 second clip, a looping voice reads 1.5 and any other reads 3.
  if (voice->loop && len > 0) return std::fmod(p, len);
  return std::min(p, len);
}

void SilentAudioBackend::SetPosition(VoiceId v, double seconds) {
  Voice* voice = Find(v);
  if (!voice || !voice->clip) return;
  voice->offset = std::clamp(seconds, 0.0, voice->clip->Length());
  voice->since = clock_;
}

void SilentAudioBackend::Advance(double realSeconds) {
  // A negative step counts as 0, so the clock does not run backwards.
  clock_ += std::max(0.0, realSeconds);
  for (auto& [id, voice] : voices_) {
    if (voice.state != VoiceState::Playing || !voice.clip) continue;
    double len = voice.clip->Length();
    double p = Raw(voice);
    if (p < len) continue;
    // The overshoot is kept so loops stay in time: 2.25 in a 2 second clip goes on from 0.25. A
    // looping clip of zero length stops instead.
    if (voice.loop && len > 0) {
      voice.offset = std::fmod(p, len);
      voice.since = clock_;
    } else {
      voice.state = VoiceState::Stopped;
      voice.offset = 0;
    }
  }
}

}  // namespace km
