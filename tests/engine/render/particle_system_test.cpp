// The particle emitter: births at its rate, deaths at the end of a lifetime, a pool whose
// slots are reused and never grows, size and colour over life, world or local space, and
// the streams by material, which keep their storage from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/particle_batches.h"
#include "engine/render/particle_system.h"

namespace km {
namespace {

class Particles : public ::testing::Test {
 protected:
  ParticleSystem* Emitter(const char* name = "Emitter") {
    Entity* e = engine_.CreateEntity(name);
    return e->AddComponent<ParticleSystem>();
  }
  void Run(ParticleSystem* s, double seconds, double dt = 1.0 / 60.0) {
    for (int i = 0; i < int(std::lround(seconds / dt)); ++i) s->Simulate(float(dt));
  }
  Engine engine_;
};

TEST_F(Particles, TheRateBirthsItsShareOfEachSecondAtAnyFrameRate) {
  struct Case {
    float rate;
    double dt;
  };
  for (Case c : {Case{50, 1 / 60.0}, Case{50, 1 / 30.0}, Case{50, 1 / 144.0}, Case{7, 1 / 60.0},
                 Case{200, 1 / 60.0}}) {
    ParticleSystem* s = Emitter();
    s->rate = c.rate;
    s->lifetime = 100;
    s->maxParticles = 2000;
    s->OnCreate();
    Run(s, 2.0, c.dt);
    // Two seconds at the rate, within one birth of the fraction carried over.
    EXPECT_NEAR(double(s->Born()), 2.0 * c.rate, 1.0) << c.rate << " at " << 1 / c.dt << " fps";
    EXPECT_EQ(s->LiveCount(), s->Born());
    s->emitting = false;
    Run(s, 1.0, c.dt);
    EXPECT_EQ(s->LiveCount(), s->Born()) << "stopped: no more births, none died yet";
  }
}

TEST_F(Particles, EachParticleDiesAtTheEndOfItsLifetime) {
  ParticleSystem* s = Emitter();
  s->emitting = false;
  s->lifetime = 1;
  s->OnCreate();
  s->Emit(20);
  EXPECT_EQ(s->LiveCount(), 20);
  Run(s, 0.95);
  EXPECT_EQ(s->LiveCount(), 20) << "all still alive just before their lifetime";
  Run(s, 0.1);
  EXPECT_EQ(s->LiveCount(), 0) << "and all gone just after it";

  // Shortened lifetimes stay within their share, and each particle keeps its own.
  s->lifetimeRandom = 0.5f;
  s->Emit(100);
  float shortest = 1, longest = 0;
  for (const auto& p : s->Particles()) {
    shortest = std::min(shortest, p.lifetime);
    longest = std::max(longest, p.lifetime);
  }
  EXPECT_GE(shortest, 0.5f * 0.95f);
  EXPECT_LE(longest, 1.0f);
  EXPECT_LT(shortest, 0.7f) << "the random share is used";
  Run(s, 0.6);
  EXPECT_GT(s->LiveCount(), 0);
  EXPECT_LT(s->LiveCount(), 100) << "the shorter ones died first";
}

TEST_F(Particles, AFullPoolSkipsBirthsAndReusesTheSlotsOfTheDead) {
  ParticleSystem* s = Emitter();
  s->maxParticles = 30;
  s->rate = 120;
  s->lifetime = 0.5f;
  s->OnCreate();
  Run(s, 0.2);  // the pool fills
  const auto* storage = s->Particles().data();
  int most = 0;
  for (int i = 0; i < 600; ++i) {
    s->Simulate(1 / 60.0f);
    most = std::max(most, s->LiveCount());
    ASSERT_EQ(s->Particles().data(), storage) << "the pool never moves";
  }
  EXPECT_EQ(most, 30);
  EXPECT_EQ(s->Capacity(), 30);
  // 120 a second for 10 s through 30 slots that each free up twice a second.
  EXPECT_GT(s->Born(), 30 * 15);
  s->Emit(100);
  EXPECT_EQ(s->LiveCount(), 30) << "a burst is capped by the pool too";
}

TEST_F(Particles, SizeAndColourFollowTheirCurvesOverLife) {
  ParticleSystem* s = Emitter();
  s->startSize = 2;
  s->sizeOverLife = Curve::Linear(0, 0.5f, 1, 2);
  s->colorStart = {1, 0, 0, 1};
  s->colorEnd = {0, 0, 1, 1};
  s->alphaOverLife = Curve::Linear(0, 1, 1, 0);
  EXPECT_FLOAT_EQ(s->SizeAt(0), 1);
  EXPECT_FLOAT_EQ(s->SizeAt(1), 4);
  EXPECT_FLOAT_EQ(s->ColorAt(0).r, 1);
  EXPECT_FLOAT_EQ(s->ColorAt(0.5f).b, 0.5f);
  EXPECT_FLOAT_EQ(s->ColorAt(0.5f).a, 0.5f);
  EXPECT_FLOAT_EQ(s->ColorAt(1).a, 0);
  // A colour curve that holds the start colour most of the life, then turns.
  s->colorOverLife = Curve({{0, 0}, {0.8f, 0}, {1, 1}});
  EXPECT_FLOAT_EQ(s->ColorAt(0.5f).r, 1);
  EXPECT_FLOAT_EQ(s->ColorAt(1).b, 1);

  // What the drawing takes at half a life.
  s->emitting = false;
  s->lifetime = 2;
  s->OnCreate();
  s->Emit(1);
  s->Simulate(1.0f);
  ParticleBatches batches;
  batches.Gather({s});
  ASSERT_EQ(batches.Count(), 1u);
  const ParticleInstance& in = batches.Batches()[0].instances.at(0);
  EXPECT_NEAR(in.size, 2 * 1.25f, 1e-4f);
  EXPECT_EQ(in.rgba[0], 255);
  EXPECT_EQ(in.rgba[3], 128);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitterAndLocalOnesTravelWithIt) {
  for (bool world : {true, false}) {
    ParticleSystem* s = Emitter();
    s->worldSpace = world;
    s->startSpeed = 0;
    s->emitting = false;
    s->lifetime = 10;
    s->OnCreate();
    s->Emit(1);
    s->transform().SetPosition({5, 0, 0});
    s->Simulate(0.1f);
    ParticleBatches batches;
    batches.Gather({s});
    const ParticleInstance& in = batches.Batches()[0].instances.at(0);
    EXPECT_NEAR(in.centre[0], world ? 0.0f : 5.0f, 1e-4f) << (world ? "world" : "local");
  }
  // A moving emitter spreads a frame's births along its way, not in one clump.
  ParticleSystem* s = Emitter();
  s->startSpeed = 0;
  s->rate = 600;
  s->maxParticles = 1000;
  s->OnCreate();
  s->Simulate(1 / 60.0f);
  const int before = s->LiveCount();
  s->transform().SetPosition({0, 0, 10});
  s->Simulate(1 / 60.0f);
  float lo = 1e9f, hi = -1e9f;
  for (int i = before; i < s->LiveCount(); ++i) {
    lo = std::min(lo, s->Particles()[size_t(i)].position.z);
    hi = std::max(hi, s->Particles()[size_t(i)].position.z);
  }
  EXPECT_LT(lo, 1.5f);
  EXPECT_GT(hi, 8.5f);
}

TEST_F(Particles, EmittersOfOneMaterialShareOneStreamThatKeepsItsStorage) {
  std::vector<ParticleSystem*> all;
  for (int i = 0; i < 3; ++i) all.push_back(Emitter("Dust"));
  all.push_back(Emitter("Sparks"));
  all.back()->blend = "additive";
  all.push_back(Emitter("Idle"));  // no particles: no stream
  all.back()->emitting = false;
  for (ParticleSystem* s : all) {
    s->rate = 300;
    s->lifetime = 0.5f;
    s->maxParticles = 200;
    s->OnCreate();
  }
  ParticleBatches batches;
  auto frame = [&] {
    for (ParticleSystem* s : all) s->Simulate(1 / 60.0f);
    batches.Gather(all);
  };
  for (int i = 0; i < 60; ++i) frame();  // steady: births and deaths balance
  ASSERT_EQ(batches.Count(), 2u);
  const auto& alpha = batches.Batches()[0];
  const auto& additive = batches.Batches()[1];
  EXPECT_FALSE(alpha.additive);
  EXPECT_TRUE(additive.additive);
  EXPECT_EQ(alpha.instances.size(),
            size_t(all[0]->LiveCount() + all[1]->LiveCount() + all[2]->LiveCount()));
  EXPECT_EQ(additive.instances.size(), size_t(all[3]->LiveCount()));
  EXPECT_EQ(batches.Instances(), alpha.instances.size() + additive.instances.size());
  const auto* a = alpha.instances.data();
  const auto* b = additive.instances.data();
  for (int i = 0; i < 120; ++i) {
    frame();
    ASSERT_EQ(batches.Batches()[0].instances.data(), a) << "frame " << i;
    ASSERT_EQ(batches.Batches()[1].instances.data(), b) << "frame " << i;
  }
}

TEST_F(Particles, BadSettingsAreLoggedAndReplaced) {
  LogCapture log;
  ParticleSystem* s = Emitter();
  s->maxParticles = 0;
  s->blend = "glow";
  s->lifetime = -1;
  s->OnCreate();
  EXPECT_EQ(s->maxParticles, 200);
  EXPECT_FALSE(s->Additive());
  EXPECT_FLOAT_EQ(s->lifetime, 1);
  EXPECT_TRUE(log.Contains("maxParticles 0"));
  EXPECT_TRUE(log.Contains("unknown blend 'glow'"));
  // A bad frame time moves nothing.
  s->Emit(5);
  s->Simulate(std::numeric_limits<float>::quiet_NaN());
  s->Simulate(-1);
  EXPECT_EQ(s->LiveCount(), 5);
  EXPECT_FLOAT_EQ(s->Particles()[0].age, 0);
}

}  // namespace
}  // namespace km
