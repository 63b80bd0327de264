/*
 * Keeps hold of one looping ride sound: Attach finds the source of the loop just started, Follow
 * pauses or tunes it each frame, and Stop ends it and clears the state.
 */
#include "game/panels/motor_sound.h"

#include "game/audio/bk_music.h"

namespace km::game {

void MotorSound::Stop(BKMusic* music) {
  if (playing_ && music && res_) music->stopSound1(res_);
  source_ = {};
  res_ = nullptr;
  playing_ = false;
  attached_ = false;
}

void MotorSound::Attach(BKMusic* music, const char* res) {
  res_ = res;
  source_ = {};
  // The manager appends the loop it has just made.
  if (music->soundObjects.empty()) return;
  Entity* made = music->soundObjects.back().Get();
  // The name test keeps an older loop at the back from being taken for this one.
  if (made && made->Name() == std::string("LoopSound_") + res)
    source_ = Ref<AudioSource>(made->GetComponent<AudioSource>());
  attached_ = bool(source_);
}

void MotorSound::Follow(const RideGauges& gauges, bool timeStopped) {
  AudioSource* s = source_.Get();
  if (!s) return;
  if (timeStopped) {
    if (s->IsPlaying()) s->Pause();
    return;
  }
  if (s->IsPaused()) s->UnPause();
  // A load of 0.5 gives pitch 1.3; the idle loop's pitch is left alone.
  if (throttle_) s->SetPitch(EnginePitch(gauges.EngineLoad()));
}

}  // namespace km::game
