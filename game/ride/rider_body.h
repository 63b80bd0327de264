#pragma once
// Small pieces of the rider's body: `PlayerRotate` gives a model a fixed yaw when it
// starts; `pedalkontrol` switches between the pedalling and the free-wheeling sound (its
// three calls come from animation or scene events); `RiderLean` bends the rider's upper
// body into a bend by the chassis's lean.
#include "engine/anim/humanoid_animator.h"
#include "engine/assets/registry.h"
#include "engine/audio/audio_source.h"

namespace km::game {

class PlayerRotate : public Component {
 public:
  KM_COMPONENT(PlayerRotate)
  float Ydeger = 0;  // yaw to apply, degrees

  void VisitFields(FieldVisitor& v) override { v.Field("Ydeger", Ydeger); }
  void OnStart() override;
};

class pedalkontrol : public Component {
 public:
  KM_COMPONENT(pedalkontrol)
  AssetPath pedal, bosta;  // the pedalling and the rolling sounds
  AudioSource* ses = nullptr;  // found at start on the same object

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void pedalda();          // pedalling
  void pedalsizgidiyor();  // rolling without pedalling
  void duruyor();          // standing
  // The three as named messages (animation or scene events).
  bool OnMessage(const std::string& method, const std::string& text) override;

 private:
  std::shared_ptr<const AudioClip> pedalClip_, bostaClip_;
};

// Sets the animator's lean from how far `chassis` is rolled against `bike` (its parent
// frame): at `fullLean` degrees of roll the rider's lean pose is fully on, the way of the
// bend. The lean eases at `rate` per second so a wobble of the chassis is not copied.
class RiderLean : public Component {
 public:
  KM_COMPONENT(RiderLean)
  Ref<Entity> chassis;
  float fullLean = 30;  // degrees
  float rate = 8;       // 1/s
  HumanoidAnimator* animator = nullptr;  // found at start on the same object

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  Ref<HumanoidAnimator> animatorRef_;  // the animator may be destroyed first
};

}  // namespace km::game
