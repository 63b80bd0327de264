// OpenAL Soft output. Every source is 2D: relative to the listener, at its position.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/stderr_capture.h"

namespace km {
namespace {

// A VoiceId here is the OpenAL source name itself. sourceClips_ lists the live voices and holds
// their clips; buffers_ keeps one OpenAL buffer per clip, shared by the voices that play it.
class OpenAlBackend : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenAlBackend() override {
    // The order matters: OpenAL refuses to delete a buffer that a source still uses, so the
    // sources go first. The context must then stop being current before it is destroyed, and the
    // device closes last.
    for (auto& [id, clip] : sourceClips_) {
      ALuint s = id;
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
      alDeleteSources(1, &s);
    }
    sourceClips_.clear();
    for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  const char* Name() const override { return "openal"; }
  bool Silent() const override { return false; }

  VoiceId CreateVoice() override {
    ALuint s = 0;
    // Reading the error also clears it, so an older failure is not taken for one of alGenSources.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) return 0;
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    // The null entry marks the voice as live before it has a clip; the lookups in the other
    // methods rely on it.
    sourceClips_[s] = nullptr;
    return s;
  }
  void DestroyVoice(VoiceId v) override {
    // An unknown or already destroyed id erases nothing and ends here, so a source is not deleted
    // twice.
    if (!sourceClips_.erase(v)) return;
    ALuint s = v;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
  }
  void SetClip(VoiceId v, std::shared_ptr<const AudioClip> clip) override {
    auto it = sourceClips_.find(v);
    if (it == sourceClips_.end()) return;
    // OpenAL does not let the buffer of a playing or paused source be changed, so the source stops
    // first.
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, clip ? ALint(BufferOf(clip)) : 0);
    it->second = std::move(clip);
  }
  void SetGain(VoiceId v, float gain) override { alSourcef(v, AL_GAIN, gain); }
  void SetPitch(VoiceId v, float pitch) override {
    // std::clamp would let NaN through, so a pitch that is not finite becomes 1 before the limits
    // apply.
    alSourcef(v, AL_PITCH, std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f));
  }
  void SetLooping(VoiceId v, bool loop) override {
    alSourcei(v, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  void Play(VoiceId v) override {
    if (!HasClip(v)) return;
    // Without the stop, playing a paused source would resume it where it was instead of starting
    // over.
    alSourceStop(v);
    alSourcePlay(v);
  }
  void Pause(VoiceId v) override {
    if (State(v) == VoiceState::Playing) alSourcePause(v);
  }
  void Resume(VoiceId v) override {
    if (State(v) == VoiceState::Paused) alSourcePlay(v);
  }
  void Stop(VoiceId v) override {
    if (sourceClips_.count(v)) alSourceStop(v);
  }
  // A source that was never played is in OpenAL's initial state, which also reads as Stopped.
  VoiceState State(VoiceId v) override {
    if (!sourceClips_.count(v)) return VoiceState::Stopped;
    ALint st = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING  ? VoiceState::Playing
           : st == AL_PAUSED ? VoiceState::Paused
                             : VoiceState::Stopped;
  }
  double Position(VoiceId v) override {
    if (!sourceClips_.count(v)) return 0;
    ALfloat s = 0;
    alGetSourcef(v, AL_SEC_OFFSET, &s);
    return s;
  }
  void SetPosition(VoiceId v, double seconds) override {
    if (HasClip(v)) alSourcef(v, AL_SEC_OFFSET, ALfloat(std::max(0.0, seconds)));
  }
  void SetListenerGain(float gain) override { alListenerf(AL_GAIN, gain); }

  // The time step is ignored because the device keeps its own time. Every 120th call sweeps the
  // buffers, about once in two seconds at 60 frames a second.
  void Advance(double) override {
    // Buffers whose clip no voice and no cache holds any more are freed now and then.
    if (++frames_ % 120) return;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      // A count of 1 means only this entry holds the clip. A voice using it would hold a second
      // reference through sourceClips_, so no attached buffer is deleted here.
      if (it->second.clip.use_count() == 1) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  // Holding the clip keeps its address from being reused by another clip while buffers_ has that
  // address as a key.
  struct BufferEntry {
    std::shared_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  bool HasClip(VoiceId v) const {
    auto it = sourceClips_.find(v);
    return it != sourceClips_.end() && it->second;
  }
  ALuint BufferOf(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, so 176400 bytes.
    alBufferData(b, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->Samples().data(), ALsizei(clip->Samples().size() * sizeof(int16_t)),
                 clip->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      Log::Error("audio: OpenAL refused the sound '" + clip->Name() + "'");
      alDeleteBuffers(1, &b);
      // Nothing is stored for a refused clip, so the next SetClip with it tries again.
      return 0;
    }
    buffers_[clip.get()] = {clip, b};
    return b;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::map<VoiceId, std::shared_ptr<const AudioClip>> sourceClips_;
  std::map<const AudioClip*, BufferEntry> buffers_;
  long long frames_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenAlBackend(std::string* error) {
  // With no sound device, OpenAL and ALSA print their own error lines; they go to the log
  // file as details (the console shows them in verbose runs), and our one warning says it.
  StderrCapture driverLines;
  ALCdevice* device = alcOpenDevice(nullptr);
  // The capture ends before anything is logged, so it covers just the opening of the device.
  for (const std::string& line : driverLines.Finish()) Log::Debug("audio driver: " + line);
  if (!device) {
    if (error) *error = "no audio device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (error) *error = "the audio device gave no context";
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("audio: OpenAL on '") + (name ? name : "?") + "'");
  // From here the backend owns the device and the context, and its destructor releases both.
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace km
