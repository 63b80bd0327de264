/*
 * Ties sound output to the engine's frame. The first call to Of adds a hook, and from then on each
 * frame advances the backend and then completes the queued loads. Sources register as raw
 * pointers, so that a change of backend can take their voices off the old one and make them again
 * on the new one. Immediate and queued loads share one cache of decoded clips.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace km {

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  // Sources outlive nothing here (entities go before services), but a tool may hold one.
  for (AudioSource* s : sources_) s->DropVoice();
}

AudioSystem& AudioSystem::Of(Engine& engine) {
  AudioSystem& s = engine.Service<AudioSystem>();
  if (!s.attached_) s.Attach(engine);
  return s;
}

void AudioSystem::Attach(Engine& engine) {
  attached_ = true;
  engine.AddStageHook(Stage::Messages, [this, &engine] { StartOfFrame(engine); });
}

void AudioSystem::StartOfFrame(Engine& engine) {
  backend_->Advance(engine.time().unscaledDeltaTime);
  if (pending_.empty()) return;
  // The queue is emptied before the walk, so a request added during it would wait for the next
  // frame and not disturb the iteration.
  auto batch = std::move(pending_);
  pending_.clear();
  for (auto& r : batch) {
    r->clip = Load(r->path);
    r->done = true;
  }
}

void AudioSystem::OpenDevice() {
  std::string why;
  if (auto al = OpenOpenAlBackend(&why)) {
    UseBackend(std::move(al));
    return;
  }
  Log::Warning("audio: " + why + "; running silent (sources still keep time)");
  UseBackend(std::make_unique<SilentAudioBackend>());
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
  // Voices go while backend_ is still the one that made them, since their ids belong to it.
  for (AudioSource* s : sources_) s->DropVoice();
  backend_ = std::move(backend);
  backend_->SetListenerGain(listenerVolume_);
  for (AudioSource* s : sources_) s->MakeVoice();
}

std::shared_ptr<const AudioClip> AudioSystem::Load(const std::string& resourcePath) {
  auto it = cache_.find(resourcePath);
  if (it != cache_.end()) return it->second;
  auto file = Resources::FindFile(resourcePath, {".wav", ".ogg", ".flac"});
  // Failures are not cached: a later call for the same path searches again.
  if (!file) return nullptr;
  std::string why;
  auto clip = AudioClip::Decode(*file, &why);
  if (!clip) {
    Log::Warning("audio: '" + *file + "' does not decode: " + why);
    return nullptr;
  }
  cache_.emplace(resourcePath, clip);
  return clip;
}

std::shared_ptr<AudioLoadRequest> AudioSystem::LoadAsync(const std::string& resourcePath) {
  auto r = std::make_shared<AudioLoadRequest>();
  r->path = resourcePath;
  pending_.push_back(r);
  return r;
}

void AudioSystem::SetListenerVolume(float volume) {
  listenerVolume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN reads as 0
  backend_->SetListenerGain(listenerVolume_);
}

void AudioSystem::Register(AudioSource* source) {
  sources_.push_back(source);
}
void AudioSystem::Unregister(AudioSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

}  // namespace km
