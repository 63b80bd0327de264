/*
 * Holds three independent components for the rider: one sets a model's yaw once at start, one
 * switches a single audio source between two clips and silence, and one eases the animator's lean
 * toward the chassis's roll on every update. The sound and lean components look up their source or
 * animator on their own object in OnStart and log an error if it is missing; their later calls
 * then return early.
 */
#include "game/ride/rider_body.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km::game {

KM_REGISTER_COMPONENT(PlayerRotate);
KM_REGISTER_COMPONENT(pedalkontrol);
KM_REGISTER_COMPONENT(RiderLean);

void PlayerRotate::OnStart() {
  // A yaw of 0 means "leave the rotation alone", not "turn to zero".
  if (Ydeger == 0) return;
  // The rotation's x and z components are taken as the angles, as the model was set up.
  const Quat q = transform().LocalRotation();
  // Components of a unit quaternion lie between -1 and 1, so read as degrees they leave at most
  // one degree of tilt on each axis.
  transform().SetLocalRotation(Quat::Euler(q.x, Ydeger, q.z));
}

void pedalkontrol::VisitFields(FieldVisitor& v) {
  v.Field("pedal", pedal);
  v.Field("bosta", bosta);
}

void pedalkontrol::OnStart() {
  ses = GetComponent<AudioSource>();
  if (!ses) Log::Error("pedalkontrol on \"" + entity().Path() + "\": no AudioSource on the object");
  AudioSystem& audio = AudioSystem::Of(engine());
  // An empty path and a failed load are logged with different messages; either leaves the clip
  // null and the start goes on.
  auto load = [&](const AssetPath& p, const char* field) {
    if (p.Empty()) {
      Log::Error("pedalkontrol on \"" + entity().Path() + "\": no sound for " + field);
      return std::shared_ptr<const AudioClip>();
    }
    auto clip = audio.Load(p.path);
    if (!clip) Log::Error("pedalkontrol on \"" + entity().Path() + "\": no sound at \"" + p.path + "\"");
    return clip;
  };
  pedalClip_ = load(pedal, "pedal");
  bostaClip_ = load(bosta, "bosta");
}

void pedalkontrol::pedalda() {
  if (!ses) return;
  // All three states share one source, so each sets its own volume and does not rely on what the
  // last one left.
  ses->SetVolume(0.55f);
  ses->SetClip(pedalClip_);
  ses->Play();
}

void pedalkontrol::pedalsizgidiyor() {
  if (!ses) return;
  ses->SetVolume(1);
  ses->SetClip(bostaClip_);
  ses->Play();
}

void pedalkontrol::duruyor() {
  if (!ses) return;
  ses->SetVolume(1);
  ses->Stop();
}

// The text is ignored, and an unknown method name returns false to show that it was not handled
// here.
bool pedalkontrol::OnMessage(const std::string& method, const std::string&) {
  if (method == "pedalda") pedalda();
  else if (method == "pedalsizgidiyor") pedalsizgidiyor();
  else if (method == "duruyor") duruyor();
  else return false;
  return true;
}

void RiderLean::VisitFields(FieldVisitor& v) {
  v.Field("chassis", chassis);
  v.Field("fullLean", fullLean);
  v.Field("rate", rate);
}

void RiderLean::OnStart() {
  animator = GetComponent<HumanoidAnimator>();
  animatorRef_ = Ref<HumanoidAnimator>(animator);
  if (!animator) Log::Error("RiderLean on \"" + entity().Path() + "\": no HumanoidAnimator on the object");
  if (!chassis) Log::Error("RiderLean on \"" + entity().Path() + "\": no chassis to lean with");
}

void RiderLean::OnUpdate() {
  Entity* c = chassis.Get();
  // Drops the raw pointer once the Ref no longer holds, so a destroyed animator is not followed.
  animator = animatorRef_ ? animator : nullptr;
  if (!animator || !c || !(fullLean > 0)) return;
  // The roll against the chassis's own parent: its right side up is a lean to the left,
  // the way a roll about the forward axis turns.
  const Vec3 right = c->transform().LocalRotation() * Vec3::Right();
  // Rounding can push right.y just past 1, where asin gives NaN, hence the clamp. A right.y of 0.5
  // is 30 degrees, a full lean of 1 at the default fullLean.
  const float roll = std::asin(std::clamp(right.y, -1.0f, 1.0f)) * 57.29578f;
  const float want = std::clamp(roll / fullLean, -1.0f, 1.0f);
  // The share of the remaining gap closed in this frame: rate 8 at 1/60 s gives about 0.13. The
  // cap at 1 keeps a long frame from overshooting.
  const float step = std::clamp(rate * float(engine().time().deltaTime), 0.0f, 1.0f);
  animator->lean += (want - animator->lean) * step;
}

}  // namespace km::game
