/*
 * Turns the emitters' live particles into world-space records grouped by blend and layer. Gather
 * empties the batches, samples each non-empty emitter's curves into look_, then writes one record
 * per particle into the batch that BatchFor finds or opens. The first used_ batches are current;
 * later ones are spare storage.
 */
#include "engine/render/particle_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/math/mathf.h"

namespace km {

namespace {
uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

void ParticleBatches::Gather(Engine& engine) {
  engine.FindObjectsOfType(systems_);
  Gather(systems_);
}

// The reference holds only until the next call, since emplace_back may move the batches.
ParticleBatches::Batch& ParticleBatches::BatchFor(bool additive, int layer) {
  for (size_t i = 0; i < used_; ++i)
    if (batches_[i].additive == additive && batches_[i].layer == layer) return batches_[i];
  if (used_ == batches_.size()) batches_.emplace_back();
  Batch& b = batches_[used_++];
  b.additive = additive;
  b.layer = layer;
  b.instances.clear();
  return b;
}

void ParticleBatches::Gather(const std::vector<ParticleSystem*>& systems) {
  for (Batch& b : batches_) b.instances.clear();
  used_ = 0;
  for (const ParticleSystem* s : systems) {
    // Skipped before BatchFor, so no batch is opened without a particle to put in it.
    if (s->Particles().empty()) continue;
    Batch& b = BatchFor(s->Additive(), s->entity().Layer());
    const bool local = !s->worldSpace;
    const Transform& t = s->transform();
    const Vec3 origin = local ? t.Position() : Vec3{};
    const Quat q = local ? t.Rotation() : Quat::Identity();
    const float stretch = s->stretch > 0 && std::isfinite(s->stretch) ? s->stretch : 0.0f;
    for (int i = 0; i <= kLook; ++i) {
      const float life = float(i) / float(kLook);
      const Color c = s->ColorAt(life);
      look_[i].size = std::max(0.0f, s->SizeAt(life));
      look_[i].rgba[0] = Byte(c.r), look_[i].rgba[1] = Byte(c.g), look_[i].rgba[2] = Byte(c.b);
      look_[i].rgba[3] = Byte(c.a);
    }
    for (const ParticleSystem::Particle& p : s->Particles()) {
      // Picks the nearest of the 65 samples: age 0.5 of lifetime 2 gives 16.5, so entry 16. The
      // clamp catches a particle born older than its lifetime in a long frame.
      const int k = std::clamp(int(p.age / p.lifetime * float(kLook) + 0.5f), 0, kLook);
      const Look& look = look_[k];
      const Vec3 at = local ? origin + q * p.position : p.position;
      // Velocity times seconds is a length: 10 m/s with stretch 0.05 gives a 0.5 m streak.
      const Vec3 axis = stretch > 0 ? (local ? q * p.velocity : p.velocity) * stretch : Vec3{};
      ParticleInstance in;
      in.centre[0] = at.x, in.centre[1] = at.y, in.centre[2] = at.z;
      in.size = look.size * p.size;
      in.axis[0] = axis.x, in.axis[1] = axis.y, in.axis[2] = axis.z;
      std::memcpy(in.rgba, look.rgba, 4);
      b.instances.push_back(in);
    }
  }
}

size_t ParticleBatches::Instances() const {
  size_t n = 0;
  for (size_t i = 0; i < used_; ++i) n += batches_[i].instances.size();
  return n;
}

}  // namespace km
