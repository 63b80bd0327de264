/*
 * Plays music, button clicks, effects and voices for one engine's run through a single manager
 * that survives scene changes. Music and button clicks each have a fixed source on the manager's
 * entity, while other sounds get a temporary entity of their own, listed in soundObjects. The
 * prefix of that entity's name tells later calls what it is, so stopping, muting and volume
 * changes search the list by name or loop flag. Async variants wait in a routine for the clip and
 * then take the same path as the direct ones.
 */
#include "game/audio/bk_music.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/prefs.h"

namespace km::game {

KM_REGISTER_COMPONENT(BKMusic);

namespace {
// The manager of each engine's run.
struct ManagerSlot : Service {
  Ref<BKMusic> manager;
};
Ref<BKMusic>& TheInstance(Engine& engine) {
  return engine.Service<ManagerSlot>().manager;
}
// A reference may still resolve to an entity already marked as destroyed, so both conditions are
// needed before it is used.
bool Exists(const Ref<Entity>& e) {
  return e && !e->IsDestroyed();
}
bool StartsWith(const std::string& s, std::string_view p) {
  return s.compare(0, p.size(), p) == 0;
}
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
float Clamp01(float v) {
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// A stored volume outside 0..1 (or not a number) comes from a damaged store: it is clamped,
// and the store keeps what it had until the player changes the volume.
float ReadVolume(const char* key, float current) {
  if (!Prefs::HasKey(key)) return current;
  float v = Prefs::GetFloat(key, current);
  // Written as a negated range test so that not-a-number, which fails both comparisons, is caught
  // too.
  if (!(v >= 0.0f && v <= 1.0f)) {
    float safe = Clamp01(v);
    Log::Warning(fmt::format("音量 {} 的存储值 {} 无效，改用 {}", key, v, safe));
    return safe;
  }
  return v;
}
}  // namespace

// Looks in the current engine's slot, so it is null without an engine as well as before a manager
// has been created there. Member functions use engine() instead, which stays right when several
// engines exist.
BKMusic* BKMusic::Instance() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? TheInstance(*engine).Get() : nullptr;
}

void BKMusic::VisitFields(FieldVisitor& v) {
  v.Field("bgmClip", bgmClipPath_);
  v.Field("BtnClips", btnClipPaths_);
  v.Field("SoundValue", soundValue_);
  v.Field("MusicValue", musicValue_);
  v.Field("talkVoiceRes", talkVoiceRes);
}

// The first manager of an engine claims the slot. A later one destroys its own entity and returns
// before adding sources or setting isInstance_, so its OnDestroy leaves the first one's slot
// alone.
void BKMusic::OnCreate() {
  BKMusic* current = TheInstance(engine()).Get();
  if (current && current != this) {
    Destroy(&entity());
    return;
  }
  TheInstance(engine()) = Ref<BKMusic>(this);
  isInstance_ = true;
  engine().KeepAcrossScenes(&entity());

  auto* bgm = entity().AddComponent<AudioSource>();
  bgm->SetPlayOnAwake(false);
  bgm->SetLoop(true);
  bgm->SetSpatialBlend(0);
  _bgmSource = Ref<AudioSource>(bgm);
  auto* btn = entity().AddComponent<AudioSource>();
  btn->SetPlayOnAwake(false);
  btn->SetSpatialBlend(0);
  _btnSource = Ref<AudioSource>(btn);

  // A stored volume wins over the one set in the scene, which serves as the fallback when the key
  // is missing.
  musicValue_ = ReadVolume("MusicValue", musicValue_);
  soundValue_ = ReadVolume("SoundValue", soundValue_);
  bgm->SetVolume(musicValue_);
  btn->SetVolume(soundValue_);

  // Clips named in the scene; a path that names no clip gets the same error line as a call.
  if (!bgmClipPath_.Empty()) {
    bgmClip = LoadNow(bgmClipPath_.path);
    if (!bgmClip) Log::Error("无法加载音乐资源: " + bgmClipPath_.path);
  }
  if (!btnClipPaths_.empty()) {
    BtnClips.clear();
    for (auto& p : btnClipPaths_) {
      // An empty path or a failed load still takes up a place as null, so indexes keep matching
      // the scene's list: with the second of three paths empty, PlaySound(2) still plays the
      // third.
      BtnClips.push_back(p.Empty() ? nullptr : LoadNow(p.path));
      if (!p.Empty() && !BtnClips.back()) Log::Error("无法加载音效资源: " + p.path);
    }
  }
}

void BKMusic::OnDestroy() {
  Ref<BKMusic>& slot = TheInstance(engine());
  if (isInstance_ && slot.Get() == this) slot.Reset();
}

std::shared_ptr<const AudioClip> BKMusic::LoadNow(const std::string& res) {
  return AudioSystem::Of(engine()).Load(res);
}

// Every temporary sound is made here, tagged and listed so that later calls can find it. The
// caller's name prefix matters: stopSound, stopSound1 and ChangeMusicValue look for "LoopSound_",
// ClaerVoice for "Voice_".
AudioSource* BKMusic::MakeSoundObject(const std::string& name,
                                      const std::shared_ptr<const AudioClip>& clip, bool loop) {
  // Sounds a scene load took are dropped here too, or a long session of rides (a loop made
  // per ride) would grow the list, and every stop walking it, without end.
  PruneSoundObjects();
  Entity* e = engine().CreateEntity(name);
  e->SetTag(kTempTag);
  auto* s = e->AddComponent<AudioSource>();
  s->SetPlayOnAwake(false);
  s->SetClip(clip);
  s->SetVolume(soundValue_);
  s->SetLoop(loop);
  s->SetSpatialBlend(0);
  s->Play();
  soundObjects.emplace_back(e);
  return s;
}

void BKMusic::RemoveAfter(AudioSource* source, double seconds) {
  // The timer belongs to the sound object itself, so it ends with it.
  Entity* e = &source->entity();
  source->Invoke([e] { Destroy(e); }, seconds);
}

// ---------------------------------------------------------------- music

void BKMusic::PlayMusic(const std::string& res) {
  Log::Info("播放音乐");
  // Assigned before the check, so a failed load leaves bgmClip null while the source keeps the
  // clip it had. PlayMusicAsync differs: its callback is not run on failure, and bgmClip stays.
  bgmClip = LoadNow(res);
  if (!bgmClip) {
    Log::Error("无法加载音乐资源: " + res);
    return;
  }
  PlayBackgroundMusic();
}

void BKMusic::PlayBackgroundMusic() {
  if (!bgmClip) {
    Log::Warning("无法播放背景音乐：没有设置bgmClip");
    return;
  }
  AudioSource* s = _bgmSource.Get();
  if (!s) return;
  s->SetClip(bgmClip);
  s->SetVolume(musicValue_);
  // This unmutes the source alone. The listener volume that StopSounds set to 0 is untouched, so
  // music begun while muted stays silent until OpenSounds.
  s->SetMute(false);
  s->Play();
  Log::Info("播放背景音乐: " + bgmClip->Name());
}

void BKMusic::PlayMusicAsync(const std::string& res) {
  Log::Info("播放音乐");
  StartRoutine(LoadThen(res, "无法加载音乐资源: ", [this](std::shared_ptr<const AudioClip> clip) {
    bgmClip = std::move(clip);
    PlayBackgroundMusic();
  }));
}

// ---------------------------------------------------------------- effects

void BKMusic::PlaySound(const std::string& res) {
  auto clip = LoadNow(res);
  if (!clip) {
    Log::Error("无法加载音效资源: " + res);
    return;
  }
  AudioSource* s = MakeSoundObject("SoundTemp_" + res, clip, false);
  // The extra tenth of a second keeps removal from clipping the end: a 1.5 s clip is removed after
  // 1.6 s.
  RemoveAfter(s, clip->Length() + 0.1);
}

void BKMusic::PlaySoundAsync(const std::string& res) {
  StartRoutine(
      LoadThen(res, "无法加载音效资源: ", [this, res](std::shared_ptr<const AudioClip> clip) {
        AudioSource* s = MakeSoundObject("SoundTemp_" + res, clip, false);
        RemoveAfter(s, clip->Length() + 0.1);
      }));
}

void BKMusic::PlaySound(int num) {
  if (num >= 0 && num < int(BtnClips.size()) && BtnClips[size_t(num)]) {
    if (AudioSource* s = _btnSource.Get()) {
      // All button sounds share one source, so a quick second press replaces the first sound
      // instead of overlapping it.
      s->SetClip(BtnClips[size_t(num)]);
      s->SetVolume(soundValue_);
      s->Play();
      Log::Info("播放按钮音效: " + BtnClips[size_t(num)]->Name());
    }
    return;
  }
  Log::Warning(fmt::format("按钮音效索引无效或未设置: {0}", num));
}

void BKMusic::PlayLoopingSound(const std::string& res) {
  auto clip = LoadNow(res);
  if (!clip) {
    Log::Error("无法加载循环音效资源: " + res);
    return;
  }
  MakeSoundObject("LoopSound_" + res, clip, true);
}

void BKMusic::PlaySound1(const std::string& res) {
  StartRoutine(
      LoadThen(res, "无法加载循环音效资源: ", [this, res](std::shared_ptr<const AudioClip> clip) {
        MakeSoundObject("LoopSound_" + res, clip, true);
      }));
}

void BKMusic::PlaySound(const std::string& res, float desTime) {
  StartRoutine(LoadThen(
      res, "无法加载音效资源: ", [this, res, desTime](std::shared_ptr<const AudioClip> clip) {
        AudioSource* s = MakeSoundObject("TimedSound_" + res, clip, false);
        // The time counts from when the loaded clip starts, not from the call; a desTime below the
        // clip's length cuts it short.
        RemoveAfter(s, desTime);
      }));
}

// Shared by the async variants. The arguments are taken by value because the coroutine outlives
// the caller's strings. On failure the callback is skipped and the error logged, unless the error
// text is empty.
Routine BKMusic::LoadThen(std::string res, std::string error,
                          std::function<void(std::shared_ptr<const AudioClip>)> then) {
  std::shared_ptr<AudioLoadRequest> request = AudioSystem::Of(engine()).LoadAsync(res);
  std::function<bool()> loaded = [request] { return request->IsDone(); };
  co_await Until(loaded);
  if (!request->clip) {
    if (!error.empty()) Log::Error(error + res);
    co_return;
  }
  then(request->clip);
}

// Removes one loop per call, the earliest made that matches; with two loops of the same path the
// second plays on. stopSound1 goes through the whole list instead.
void BKMusic::stopSound(const std::string& res) {
  const std::string key = "LoopSound_" + res;
  auto snapshot = soundObjects;
  for (auto& ref : snapshot) {
    if (!Exists(ref) || ref->Name().find(key) == std::string::npos) continue;
    Entity* e = ref.Get();
    if (auto* s = e->GetComponent<AudioSource>(); s && s->IsPlaying()) s->Stop();
    Destroy(e);
    soundObjects.erase(std::find(soundObjects.begin(), soundObjects.end(), ref));
    return;
  }
}

void BKMusic::stopSound1(const std::string& res) {
  const std::string key = "LoopSound_" + res;
  // The loop walks a copy because erasing from soundObjects while iterating over it would
  // invalidate the iterators.
  auto snapshot = soundObjects;
  for (auto& ref : snapshot) {
    if (!Exists(ref) || !EndsWith(ref->Name(), key)) continue;
    Entity* e = ref.Get();
    if (auto* s = e->GetComponent<AudioSource>(); s && s->IsPlaying()) s->Stop();
    Destroy(e);
    soundObjects.erase(std::find(soundObjects.begin(), soundObjects.end(), ref));
  }
}

// ---------------------------------------------------------------- voices

void BKMusic::PlayVoice() {
  if (talkVoiceRes.empty()) return;
  StartRoutine(Voice({}));
}

void BKMusic::PlayVoice(const std::vector<std::shared_ptr<const AudioClip>>& audioClips) {
  if (audioClips.empty()) return;
  StartRoutine(Voice(audioClips));
}

// One voice of a chain: with no clips given, a random name of talkVoiceRes, loaded first.
Routine BKMusic::Voice(std::vector<std::shared_ptr<const AudioClip>> clips) {
  std::shared_ptr<const AudioClip> clip;
  std::string name;
  if (clips.empty()) {
    // PlayVoice has returned early for an empty talkVoiceRes, so there is an entry to pick.
    const int i = Random::Shared().Range(0, int(talkVoiceRes.size()));
    const std::string res = "Sounds/" + talkVoiceRes[size_t(i)];
    std::shared_ptr<AudioLoadRequest> request = AudioSystem::Of(engine()).LoadAsync(res);
    std::function<bool()> loaded = [request] { return request->IsDone(); };
    co_await Until(loaded);
    if (!request->clip) co_return;  // voices that do not load end silently
    clip = request->clip;
    name = "Voice_" + res;
  } else {
    clip = clips[size_t(Random::Shared().Range(0, int(clips.size())))];
    if (!clip) co_return;
    name = "Voice_" + clip->Name();
  }
  AudioSource* source = MakeSoundObject(name, clip, false);
  const double length = clip->Length();
  // With isStopVoice set the voice plays once and the chain ends here, with no follow-up started.
  if (isStopVoice) {
    RemoveAfter(source, length + 0.1);
    co_return;
  }
  // The sound object can be destroyed during the wait, by a scene load for instance, so it is held
  // by a reference and checked again afterwards.
  Ref<AudioSource> ref(source);
  co_await Seconds(length);
  // The next link is a new routine that picks at random again from the same source of clips. A 2 s
  // clip starts its successor after 2 s, and its own object goes about 2.1 s after that.
  if (clips.empty())
    PlayVoice();
  else
    PlayVoice(clips);
  if (AudioSource* s = ref.Get(); s && !s->IsDestroyed()) RemoveAfter(s, length + 0.1);
}

void BKMusic::ClaerVoice() {
  // Async loads run through StartRoutine just as voice chains do, so sounds still loading are
  // dropped here too. Stopping the routines first keeps a waiting chain from starting another
  // voice after the sweep.
  StopAllRoutines();
  isStopVoice = true;
  auto snapshot = soundObjects;
  for (auto& ref : snapshot) {
    if (!Exists(ref) || !StartsWith(ref->Name(), "Voice_")) continue;
    Destroy(ref.Get());
    soundObjects.erase(std::find(soundObjects.begin(), soundObjects.end(), ref));
  }
}

// ---------------------------------------------------------------- muting and volumes

void BKMusic::StopSounds() {
  // Paused rather than stopped, so OpenSounds can continue from the same position.
  for (auto* s : {_bgmSource.Get(), _btnSource.Get()})
    if (s && s->IsPlaying()) s->Pause();
  for (auto& ref : soundObjects) {
    if (!Exists(ref)) continue;
    if (auto* s = ref->GetComponent<AudioSource>(); s && s->IsPlaying()) s->Pause();
  }
  // The listener of the manager's own engine, which need not be the newest one.
  AudioSystem::Of(engine()).SetListenerVolume(0);
  ClaerVoice();
}

void BKMusic::OpenSounds() {
  AudioSystem::Of(engine()).SetListenerVolume(1);
  if (AudioSource* bgm = _bgmSource.Get(); bgm && !bgm->IsPlaying() && bgm->Clip()) {
    // UnPause resumes a source that StopSounds paused. One that was not paused is still silent
    // afterwards, and Play then starts its clip.
    bgm->UnPause();
    if (!bgm->IsPlaying()) bgm->Play();
  }
  for (auto& ref : soundObjects) {
    if (!Exists(ref)) continue;
    auto* s = ref->GetComponent<AudioSource>();
    if (!s || s->IsPlaying()) continue;
    s->UnPause();
    if (!s->IsPlaying() && s->Clip()) s->Play();
  }
  UpdateVolumeSettings();
}

void BKMusic::PruneSoundObjects() {
  std::erase_if(soundObjects, [](const Ref<Entity>& e) { return !Exists(e); });
}

void BKMusic::UpdateVolumeSettings() {
  if (auto* s = _bgmSource.Get()) s->SetVolume(musicValue_);
  if (auto* s = _btnSource.Get()) s->SetVolume(soundValue_);
  // The loop below uses each reference without a check, so dead entries must go first. The same
  // holds in both Change functions.
  PruneSoundObjects();
  for (auto& ref : soundObjects) {
    auto* s = ref->GetComponent<AudioSource>();
    if (!s || StartsWith(ref->Name(), "Voice_")) continue;
    // Loops count as music, one-shots as effects: with music at 0.3 and sound at 0.8, a loop gets
    // 0.3 and a one-shot 0.8. Voices keep the volume they started with.
    s->SetVolume(s->Loop() ? musicValue_ : soundValue_);
  }
}

void BKMusic::ChangeMusicValue(float value) {
  // Clamped before it is stored, so this call writes nothing outside 0..1 to the prefs.
  musicValue_ = Clamp01(value);
  Prefs::SetFloat("MusicValue", musicValue_);
  if (auto* s = _bgmSource.Get()) s->SetVolume(musicValue_);
  PruneSoundObjects();
  for (auto& ref : soundObjects) {
    if (!ref->ActiveInHierarchy() || !StartsWith(ref->Name(), "LoopSound_")) continue;
    if (auto* s = ref->GetComponent<AudioSource>(); s && s->Loop()) s->SetVolume(musicValue_);
  }
}

void BKMusic::ChangeSoundValue(float value) {
  soundValue_ = Clamp01(value);
  Prefs::SetFloat("SoundValue", soundValue_);
  if (auto* s = _btnSource.Get()) s->SetVolume(soundValue_);
  PruneSoundObjects();
  for (auto& ref : soundObjects) {
    auto* s = ref->GetComponent<AudioSource>();
    if (!s || s->Loop() || StartsWith(ref->Name(), "Voice_")) continue;
    s->SetVolume(soundValue_);
  }
  // Voices are skipped above and ended here instead of being adjusted, which also cancels effects
  // still loading.
  ClaerVoice();
}

}  // namespace km::game
