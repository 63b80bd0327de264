/*
 * Sets how much the wheel and crash emitters give off, from the state of the bike. The wheel
 * effect works out its two rates on every update from the wheel's ground hit. The crash effect
 * polls the bike's controller, remembers the last speed while the ride runs and bursts once when
 * it has ended. Both scale their amounts over a range whose upper end is kept above the lower one,
 * so a zero fullSpeed or equal slip limits do not make it empty.
 */
#include "game/ride/ride_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game {

KM_REGISTER_COMPONENT(WheelSlipEffect);
KM_REGISTER_COMPONENT(CrashEffect);

void WheelSlipEffect::VisitFields(FieldVisitor& v) {
  v.Field("dust", dust);
  v.Field("smoke", smoke);
  v.Field("dustRate", dustRate);
  v.Field("fullSpeed", fullSpeed);
  v.Field("minSpeed", minSpeed);
  v.Field("smokeRate", smokeRate);
  v.Field("slipStart", slipStart);
  v.Field("slipFull", slipFull);
}

float WheelSlipEffect::SlipAmount(float forwardSlip, float sidewaysSlip, float forwardPeak,
                                  float sidewaysPeak) const {
  // A slip that is not finite or a peak close to zero counts as no slip, which keeps the division
  // from giving infinity or NaN.
  auto share = [](float slip, float peak) {
    return std::isfinite(slip) && peak > 1e-4f ? std::fabs(slip) / peak : 0.0f;
  };
  // The stronger direction decides; the two are not added. With the default fields, a forward slip
  // of 0.31 against a peak of 0.4 is a share of 0.775, halfway between 0.35 and 1.2, so the smoke
  // is 0.5 if the sideways share is lower.
  const float s = std::max(share(forwardSlip, forwardPeak), share(sidewaysSlip, sidewaysPeak));
  return InverseLerp(slipStart, std::max(slipFull, slipStart + 1e-3f), s);
}

float WheelSlipEffect::DustAmount(float kmh) const {
  if (!std::isfinite(kmh) || kmh < minSpeed) return 0;
  // The range starts at 0 and not at minSpeed, so dust sets in with a small step: at the defaults,
  // 4 km/h gives 4/90, about 0.04.
  return InverseLerp(0, std::max(fullSpeed, 1.0f), kmh);
}

void WheelSlipEffect::OnUpdate() {
  // The effect is made at the ride's start and hung under its wheel afterwards.
  if (!wheel_) wheel_ = entity().GetComponentInParent<WheelCollider>();
  WheelCollider* w = wheel_.Get();
  float dustK = 0, smokeK = 0;
  WheelHit hit;
  if (w && w->GetGroundHit(hit)) {
    RigidBody* body = w->AttachedRigidbody();
    const float kmh = body ? body->Velocity().Length() * 3.6f : 0.0f;
    dustK = DustAmount(kmh);
    smokeK = SlipAmount(hit.forwardSlip, hit.sidewaysSlip, w->forwardFriction.extremumSlip,
                        w->sidewaysFriction.extremumSlip);
    // Born where the tyre meets the ground (the effect itself stays where SmokeInit hung
    // it, on the wheel collider).
    const Vec3 at = hit.point + hit.normal * 0.08f;
    for (ParticleSystem* p : {dust.Get(), smoke.Get()})
      if (p) p->transform().SetPosition(at);
  }
  // The rates are written with or without contact: in the air both factors are still 0, which
  // stops new particles.
  if (ParticleSystem* d = dust.Get()) d->rate = dustRate * dustK;
  if (ParticleSystem* s = smoke.Get()) s->rate = smokeRate * smokeK;
}

void CrashEffect::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("sparks", sparks);
  v.Field("dust", dust);
  v.Field("sparkCount", sparkCount);
  v.Field("dustCount", dustCount);
  v.Field("fullSpeed", fullSpeed);
  v.Field("minimum", minimum);
}

void CrashEffect::OnUpdate() {
  if (fired_) return;
  Entity* bike = target.Get();
  auto* c = bike ? bike->GetComponent<KestrelMotorcycleController>() : nullptr;
  if (!c) return;
  if (c->oyunaktif) {
    lastSpeed_ = c->Speed;
    return;
  }
  // Ended: a finish shows the victory instead; a ride that never ran has nothing to show.
  if (c->isOver || lastSpeed_ <= 0) return;
  // Nothing here resets this flag, so one component bursts for one crash only.
  fired_ = true;
  transform().SetPosition(bike->transform().Position() + Vec3{0, 0.4f, 0});
  // At the defaults 40 km/h gives 0.5, so 45 sparks and 20 dust particles. At 8 km/h the products
  // are 9 and 4, and minimum lifts both to 12.
  const float k = InverseLerp(0, std::max(fullSpeed, 1.0f), lastSpeed_);
  if (ParticleSystem* s = sparks.Get())
    s->Emit(std::max(minimum, int(std::lround(float(sparkCount) * k))));
  if (ParticleSystem* d = dust.Get()) d->Emit(std::max(minimum, int(std::lround(float(dustCount) * k))));
}

}  // namespace km::game
