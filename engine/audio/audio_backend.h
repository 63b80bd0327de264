#pragma once
// The output behind the audio sources: OpenAL when a device opens, else silent. Each source
// owns one voice of the backend.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio/audio_clip.h"

namespace km {

using VoiceId = uint32_t;
enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  virtual bool Silent() const = 0;

  virtual VoiceId CreateVoice() = 0;  // 0 when no voice could be made
  virtual void DestroyVoice(VoiceId v) = 0;
  // Stops the voice and sets its clip (null: none).
  virtual void SetClip(VoiceId v, std::shared_ptr<const AudioClip> clip) = 0;
  virtual void SetGain(VoiceId v, float gain) = 0;
  // Playback rate: 1 as recorded, 2 an octave up and twice as fast (clamped to 0.25..4).
  virtual void SetPitch(VoiceId v, float pitch) = 0;
  virtual void SetLooping(VoiceId v, bool loop) = 0;
  virtual void Play(VoiceId v) = 0;    // from the start, also when playing or paused
  virtual void Pause(VoiceId v) = 0;   // only a playing voice
  virtual void Resume(VoiceId v) = 0;  // only a paused voice
  virtual void Stop(VoiceId v) = 0;    // back to the start
  virtual VoiceState State(VoiceId v) = 0;
  virtual double Position(VoiceId v) = 0;  // seconds into the clip
  virtual void SetPosition(VoiceId v, double seconds) = 0;
  virtual void SetListenerGain(float gain) = 0;
  // Once per frame with the real time since the last frame.
  virtual void Advance(double realSeconds) = 0;
};

// Plays nothing, but keeps each voice's position on the real clock, so playing state, clip
// ends and loops behave as they would with sound.
class SilentAudioBackend : public AudioBackend {
 public:
  const char* Name() const override { return "silent"; }
  bool Silent() const override { return true; }
  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId v) override { voices_.erase(v); }
  void SetClip(VoiceId v, std::shared_ptr<const AudioClip> clip) override;
  void SetGain(VoiceId v, float gain) override;
  void SetPitch(VoiceId v, float pitch) override;
  void SetLooping(VoiceId v, bool loop) override;
  void Play(VoiceId v) override;
  void Pause(VoiceId v) override;
  void Resume(VoiceId v) override;
  void Stop(VoiceId v) override;
  VoiceState State(VoiceId v) override;
  double Position(VoiceId v) override;
  void SetPosition(VoiceId v, double seconds) override;
  void SetListenerGain(float gain) override { listenerGain_ = gain; }
  void Advance(double realSeconds) override;

  float Gain(VoiceId v) const;
  float Pitch(VoiceId v) const;
  float ListenerGain() const { return listenerGain_; }
  size_t VoiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceState state = VoiceState::Stopped;
    double offset = 0;  // position when `since` was taken
    double since = 0;   // the clock when the voice last started or resumed
    float gain = 1;
    bool loop = false;
    float pitch = 1;  // the clip's seconds per second of the clock
  };
  Voice* Find(VoiceId v);
  double Raw(const Voice& voice) const;
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
  double clock_ = 0;
  float listenerGain_ = 1;
};

// OpenAL Soft on the default device. Null (with the reason) when no device opens.
std::unique_ptr<AudioBackend> OpenOpenAlBackend(std::string* error);

}  // namespace km
