#pragma once
// The audio service of an engine: the backend, the clip cache, loading by resource path
// (at once or spread over frames) and the global listener volume.
//
// Timing: the backend runs on real time, like a sound device, which plays on while game
// time is stopped (a paused ride still hears its music). Once a frame, at the start of the
// frame, the service advances the backend by the real frame time; the silent backend moves
// every voice's position by it, so a clip ends after its length in real seconds exactly as
// it would with sound. Timers of the game that remove finished sound objects are delayed
// calls on scaled time, like the game's other waits.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace km {

class AudioSource;

// An asynchronous load; done on a later frame, with `clip` null when nothing was loaded.
struct AudioLoadRequest {
  std::string path;
  bool done = false;
  std::shared_ptr<const AudioClip> clip;
  bool IsDone() const { return done; }
};

class AudioSystem : public Service {
 public:
  AudioSystem();
  ~AudioSystem() override;
  // The engine's audio service, hooked into its frame; silent until OpenDevice.
  static AudioSystem& Of(Engine& engine);

  // Opens OpenAL on the default device; without one, runs silent and says so in one log
  // line. Call before the first source is made.
  void OpenDevice();
  // Replaces the backend (tests, tools). Voices of existing sources are made again.
  void UseBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() { return *backend_; }

  // The clip at a resource path ("Sounds/Button": a .wav, .ogg or .flac file), decoded once
  // and then shared. Null when there is no such file or it does not decode (the reason is
  // logged as a warning).
  std::shared_ptr<const AudioClip> Load(const std::string& resourcePath);
  // The same, completed at the start of the next frame.
  std::shared_ptr<AudioLoadRequest> LoadAsync(const std::string& resourcePath);
  void ClearCache() { cache_.clear(); }

  // The global listener volume, 0..1 (every source is scaled by it).
  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume_; }

  // Sources register themselves so a backend change can give them new voices.
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

 private:
  void Attach(Engine& engine);
  void StartOfFrame(Engine& engine);
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> cache_;
  std::vector<std::shared_ptr<AudioLoadRequest>> pending_;
  std::vector<AudioSource*> sources_;
  float listenerVolume_ = 1;
  bool attached_ = false;
};

// The listener of the current engine.
struct AudioListener {
  static void SetVolume(float volume) {
    AudioSystem::Of(Engine::Current()).SetListenerVolume(volume);
  }
  static float Volume() { return AudioSystem::Of(Engine::Current()).ListenerVolume(); }
};

}  // namespace km
