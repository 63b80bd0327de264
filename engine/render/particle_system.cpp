/*
 * Simulates one emitter's particles in a pool of fixed size. Each update, Simulate first ages,
 * moves and removes the living, then turns rate and elapsed time into births, which Birth places
 * using RandomDirection. Emit reaches Birth directly, without the rate. Births draw from one
 * seeded random_, so the order of draws shapes the sequence. OnCreate must run first, as it checks
 * the fields, reserves the pool and seeds the source.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace km {

KM_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr int kMaxPool = 20000;
constexpr float kGravity = 9.81f;

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void ParticleSystem::VisitFields(FieldVisitor& v) {
  v.Field("emitting", emitting);
  v.Field("rate", rate);
  v.Field("maxParticles", maxParticles);
  v.Field("seed", seed);
  v.Field("lifetime", lifetime);
  v.Field("lifetimeRandom", lifetimeRandom);
  v.Field("startSize", startSize);
  v.Field("sizeRandom", sizeRandom);
  v.Field("startSpeed", startSpeed);
  v.Field("speedRandom", speedRandom);
  v.Field("direction", direction);
  v.Field("spread", spread);
  v.Field("box", box);
  v.Field("sizeOverLife", sizeOverLife);
  v.Field("colorStart", colorStart);
  v.Field("colorEnd", colorEnd);
  v.Field("colorOverLife", colorOverLife);
  v.Field("alphaOverLife", alphaOverLife);
  v.Field("gravity", gravity);
  v.Field("drag", drag);
  v.Field("worldSpace", worldSpace);
  v.Field("blend", blend);
  v.Field("stretch", stretch);
}

void ParticleSystem::OnCreate() {
  if (maxParticles < 1 || maxParticles > kMaxPool) {
    Log::Error("ParticleSystem on '" + entity().Path() + "': maxParticles " +
               std::to_string(maxParticles) + " is outside 1.." + std::to_string(kMaxPool) +
               "; 200 used");
    maxParticles = 200;
  }
  if (blend != "alpha" && blend != "additive")
    Log::Error("ParticleSystem on '" + entity().Path() + "': unknown blend '" + blend +
               "' (alpha or additive); alpha used");
  // Read once here: a later change to blend has no effect until OnCreate runs again.
  additive_ = blend == "additive";
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(lifetime > 0) || !std::isfinite(lifetime)) {
    Log::Error("ParticleSystem on '" + entity().Path() + "': lifetime must be above 0; 1 s used");
    lifetime = 1;
  }
  // reserve never shrinks a vector, so a different size needs a new one swapped in, which also
  // drops the living particles.
  if (particles_.capacity() != size_t(maxParticles)) {
    std::vector<Particle> pool;
    pool.reserve(size_t(maxParticles));
    particles_.swap(pool);
  }
  // The unsigned 32-bit cast gives negative seeds a defined value, and adding 1 keeps seed 0 from
  // seeding with zero.
  random_.Seed(uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + 1);
}

// Particles still alive are kept; only the owed births and the last position are forgotten.
void ParticleSystem::OnEnable() {
  // A fresh start each time it is shown: births from now on, spread from here.
  pending_ = 0;
  havePosition_ = false;
}

void ParticleSystem::OnUpdate() { Simulate(float(Time::deltaTime())); }

void ParticleSystem::Clear() { particles_.clear(); }

Vec3 ParticleSystem::RandomDirection() {
  Vec3 d = direction.SqrLength() > 1e-12f ? direction.Normalized() : Vec3{0, 1, 0};
  const float half = Clamp(spread, 0.0f, 180.0f) * kDeg2Rad;
  // A zero spread returns before drawing, so it uses no random numbers here.
  if (half <= 0) return d;
  // Uniform over the cap of the cone: cos θ uniform in [cos half, 1].
  const float cosT = 1 - random_.Value() * (1 - std::cos(half));
  const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
  const float phi = random_.Value() * 2 * kPi;
  // The helper axis must not be nearly parallel to d, or the cross product below would shrink
  // towards zero and could not be normalised.
  Vec3 a = std::fabs(d.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 u = Cross(a, d).Normalized();
  Vec3 w = Cross(d, u);
  return d * cosT + u * (sinT * std::cos(phi)) + w * (sinT * std::sin(phi));
}

void ParticleSystem::Birth(Vec3 at, float age) {
  if (int(particles_.size()) >= maxParticles) return;  // the pool is full: no birth
  Particle p;
  Vec3 local{(random_.Value() - 0.5f) * box.x, (random_.Value() - 0.5f) * box.y,
             (random_.Value() - 0.5f) * box.z};
  Vec3 dir = RandomDirection();
  // The random share only slows: startSpeed 4 with speedRandom 0.25 gives speeds from 3 to 4.
  const float speed = Finite(startSpeed, 0) * (1 - Clamp01(speedRandom) * random_.Value());
  // World-space particles take the emitter's rotation now and keep it; local ones ignore `at` and
  // are placed when drawn.
  if (worldSpace) {
    const Quat q = transform().Rotation();
    p.position = at + q * local;
    p.velocity = q * dir * speed;
  } else {
    p.position = local;
    p.velocity = dir * speed;
  }
  // The 0.95 leaves at least a twentieth of the lifetime, so age / lifetime never divides by zero:
  // 2 s at full randomness gives no less than 0.1 s.
  p.lifetime = lifetime * (1 - Clamp01(lifetimeRandom) * 0.95f * random_.Value());
  p.size = 1 - Clamp01(sizeRandom) * random_.Value();
  p.age = 0;
  particles_.push_back(p);
  // Born partway through the frame: moved on by the time it has lived already.
  if (age > 0) {
    Particle& n = particles_.back();
    n.age = age;
    n.position = n.position + n.velocity * age;
  }
  // Counts births that found room; those skipped by a full pool return earlier.
  ++born_;
}

void ParticleSystem::Emit(int count) {
  const Vec3 at = transform().Position();
  for (int i = 0; i < count; ++i) Birth(at, 0);
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const float fall = Finite(gravity, 0) * kGravity * dt;
  // Drag 0.5 over 0.1 s keeps 0.95 of the velocity. The floor of 0 stops a long step from
  // reversing the motion.
  const float keep = std::max(0.0f, 1 - Finite(drag, 0) * dt);
  // Age and move; the dead give their slot to the last one (order does not matter).
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // i stays put, so the particle moved into this slot is still aged and moved in this step.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= fall;
    p.velocity = p.velocity * keep;
    p.position = p.position + p.velocity * dt;
    ++i;
  }
  const Vec3 now = transform().Position();
  const Vec3 before = havePosition_ ? lastPosition_ : now;
  // Recorded even while not emitting, so switching on again does not lay a trail from where births
  // last stopped.
  lastPosition_ = now;
  havePosition_ = true;
  if (!emitting || !(rate > 0) || !std::isfinite(rate)) {
    // Owed births are dropped, so a pause cannot end in a burst.
    pending_ = 0;
    return;
  }
  // The fraction carries over: rate 10 at 0.016 s adds 0.16 a frame, so the seventh frame reaches
  // 1.12, births one and keeps 0.12.
  pending_ += double(rate) * dt;
  const int n = int(pending_);
  pending_ -= n;
  // Spread along the way the emitter went this frame, each as old as its share of the
  // frame: a fast emitter leaves an even trail, not clumps.
  for (int i = 0; i < n; ++i) {
    const float f = (float(i) + 0.5f) / float(n);
    // With two births f is 0.25 and 0.75, and the ages are 0.75 and 0.25 of dt. They come after
    // the ageing loop, so this frame is not counted twice.
    Birth(worldSpace ? before + (now - before) * f : now, dt * (1 - f));
  }
}

// Leaves out the particle's own size share, which the caller multiplies in.
float ParticleSystem::SizeAt(float life) const {
  const float k = sizeOverLife.Empty() ? 1.0f : sizeOverLife.Evaluate(life);
  return startSize * k;
}

Color ParticleSystem::ColorAt(float life) const {
  const float t = colorOverLife.Empty() ? life : colorOverLife.Evaluate(life);
  Color c = Lerp(colorStart, colorEnd, t);
  if (!alphaOverLife.Empty()) c.a *= Clamp01(alphaOverLife.Evaluate(life));
  return c;
}

}  // namespace km
