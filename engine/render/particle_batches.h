#pragma once
// Every live particle of a frame, gathered by material into one stream each: a material is
// a blend ("alpha" or "additive") on a layer, and each stream is drawn in one call, whatever
// the number of emitters. The records face no camera (the vertex shader turns each to the
// one drawing it), so a frame fills them once for all its cameras. The streams keep their
// storage from frame to frame: a steady frame allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/render/particle_system.h"

namespace km {

class Engine;

// One particle as the shader takes it (32 bytes).
struct ParticleInstance {
  float centre[3];
  float size;      // m
  float axis[3];   // a streak's length and direction in world space; 0 for a round puff
  uint8_t rgba[4];
};
static_assert(sizeof(ParticleInstance) == 32);

class ParticleBatches {
 public:
  struct Batch {
    bool additive = false;
    int layer = 0;
    std::vector<ParticleInstance> instances;
  };
  // Refills the streams from the engine's active emitters.
  void Gather(Engine& engine);
  // The same from a given list (tests and the benchmark).
  void Gather(const std::vector<ParticleSystem*>& systems);
  // Streams with at least one particle come first; `Count()` of them.
  const std::vector<Batch>& Batches() const { return batches_; }
  size_t Count() const { return used_; }
  size_t Instances() const;

 private:
  Batch& BatchFor(bool additive, int layer);
  // An emitter's look over life, sampled once per frame: the curves are evaluated kLook
  // times per emitter instead of once per particle.
  static constexpr int kLook = 64;
  struct Look {
    float size;
    uint8_t rgba[4];
  };
  Look look_[kLook + 1];
  std::vector<ParticleSystem*> systems_;
  std::vector<Batch> batches_;
  size_t used_ = 0;
};

}  // namespace km
