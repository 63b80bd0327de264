#pragma once
// The ride's particle effects: the dust and tyre smoke a wheel throws up, and the sparks and
// dust of a crash. The emitters are engine ParticleSystems in the level's data; these
// components only decide how much they emit.
#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/render/particle_system.h"

namespace km {
class WheelCollider;
}

namespace km::game {

// On the wheel-slip effect made for each wheel (it hangs under the wheel collider): dust
// that grows with the speed over the ground and smoke that grows with the tyre's slip,
// both born where the tyre meets the ground, and nothing while the wheel is in the air or
// the bike stands.
class WheelSlipEffect : public Component {
 public:
  KM_COMPONENT(WheelSlipEffect)
  Ref<ParticleSystem> dust;
  Ref<ParticleSystem> smoke;
  float dustRate = 40;      // particles per second at fullSpeed
  float fullSpeed = 90;     // km/h
  float minSpeed = 4;       // km/h: below it no dust
  float smokeRate = 60;     // particles per second at full slip
  float slipStart = 0.35f;  // the share of the tyre's grip peak where smoke begins
  float slipFull = 1.2f;    // and where it is thickest

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;

  // How strong the smoke is (0..1) for a longitudinal slip ratio and a slip angle (radians),
  // measured against the grip peaks of the tyre's two friction curves.
  float SlipAmount(float forwardSlip, float sidewaysSlip, float forwardPeak, float sidewaysPeak) const;
  // How strong the dust is (0..1) at a speed (km/h).
  float DustAmount(float kmh) const;

 private:
  Ref<WheelCollider> wheel_;
};

// A crash's sparks and dust: when the bike it watches ends its ride without a finish, it
// moves to the bike and bursts, more the faster the bike went.
class CrashEffect : public Component {
 public:
  KM_COMPONENT(CrashEffect)
  Ref<Entity> target;  // the bike (its KestrelMotorcycleController)
  Ref<ParticleSystem> sparks;
  Ref<ParticleSystem> dust;
  int sparkCount = 90;    // at fullSpeed
  int dustCount = 40;
  float fullSpeed = 80;   // km/h
  int minimum = 12;       // particles of each, however slow the crash

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
  bool Fired() const { return fired_; }

 private:
  bool fired_ = false;
  float lastSpeed_ = 0;  // km/h, while the ride ran (the end handling stops the bike)
};

}  // namespace km::game
