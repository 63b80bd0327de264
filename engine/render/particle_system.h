#pragma once
// A particle emitter: small camera-facing quads (soft round puffs, or streaks stretched
// along their motion) born at a rate or in bursts, each living a while and changing size and
// colour over its life by curves. Particles live in a pool sized once (`maxParticles`):
// a dead particle's slot is reused, and an emitter whose pool is full skips births rather
// than growing, so a running emitter allocates nothing.
//
// The simulation runs in OnUpdate on scaled time (a paused game freezes its smoke). Drawing
// gathers every emitter of a material (its blend) into one stream and one draw call (see
// particle_batches.h); "alpha" particles take the sun's and the sky's light, "additive"
// ones (sparks, fireworks) shine on their own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vec.h"

namespace km {

class ParticleSystem : public Component {
 public:
  KM_COMPONENT(ParticleSystem)

  // ---- emission
  bool emitting = true;  // births at `rate` (bursts through Emit go out regardless)
  float rate = 10;       // particles per second
  int maxParticles = 200;  // the pool (1 to 20000), fixed when the emitter is made
  int seed = 1;            // its own random source: no other random sequence moves
  // ---- each particle at birth
  float lifetime = 1;        // s
  float lifetimeRandom = 0;  // 0..1: the share a lifetime may be shorter
  float startSize = 0.5f;    // m
  float sizeRandom = 0;      // 0..1: the share a size may be smaller
  float startSpeed = 1;      // m/s along the direction
  float speedRandom = 0;     // 0..1: the share a speed may be lower
  Vec3 direction{0, 1, 0};   // in the emitter's frame
  float spread = 30;         // degrees: the cone's half angle round the direction
  Vec3 box{0, 0, 0};         // m: births spread over a box this size round the emitter
  // ---- over its life (curve times run 0 at birth to 1 at death)
  Curve sizeOverLife;   // times startSize; empty: 1
  Color colorStart = Color::White();
  Color colorEnd = Color::White();
  Curve colorOverLife;  // the blend from colorStart to colorEnd; empty: the age itself
  Curve alphaOverLife;  // times the colour's alpha; empty: 1
  float gravity = 0;    // times 9.81 m/s² downwards (negative rises)
  float drag = 0;       // per second: the share of speed lost
  // ---- look
  bool worldSpace = true;  // false: particles move with the emitter
  std::string blend = "alpha";  // "alpha" or "additive"
  float stretch = 0;  // s: a streak as long as this much travel (0: a round puff)

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

  // Births `count` particles now (capped by the pool).
  void Emit(int count);
  // Kills every particle.
  void Clear();
  // Ages, moves and kills the particles and births the rate's share of `dt` seconds.
  void Simulate(float dt);

  struct Particle {
    Vec3 position;  // world space, or the emitter's frame when !worldSpace
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;  // the particle's own share of startSize
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  int LiveCount() const { return int(particles_.size()); }
  int Capacity() const { return int(particles_.capacity()); }
  long long Born() const { return born_; }
  bool Additive() const { return additive_; }

  // What a particle looks like at `age / lifetime`.
  float SizeAt(float life) const;
  Color ColorAt(float life) const;

 private:
  void Birth(Vec3 at, float age);
  Vec3 RandomDirection();

  std::vector<Particle> particles_;
  Random random_;
  double pending_ = 0;  // the rate's births not yet made
  long long born_ = 0;
  Vec3 lastPosition_{};
  bool havePosition_ = false;
  bool additive_ = false;
};

}  // namespace km
