// The ride's particles on a real level: no dust while the bike stands, dust behind the
// wheels growing with the speed, tyre smoke with the slip, and a crash's sparks and dust
// burst once where the bike crashed (not at a finish).
#include "engine/physics/box_collider.h"
#include "game/ride/ride_particles.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

class RideParticles : public RideTest {
 protected:
  WheelSlipEffect* Effect(int wheel) {
    Entity* e = bike->WheelParticles.at(size_t(wheel)).Get();
    return e ? e->GetComponent<WheelSlipEffect>() : nullptr;
  }
  CrashEffect* Crash() { return engine.FindObjectOfType<CrashEffect>(); }
};

TEST_F(RideParticles, NoDustAtRestAndMoreTheFasterTheBikeGoes) {
  ASSERT_NE(Load("Level1"), nullptr);
  WheelSlipEffect* front = Effect(0);
  WheelSlipEffect* rear = Effect(1);
  ASSERT_TRUE(front && rear);
  ASSERT_TRUE(rear->dust && rear->smoke);
  Seconds(1.5);  // settled on its wheels, standing
  EXPECT_EQ(rear->dust->Born() + front->dust->Born(), 0) << "a standing bike raises no dust";
  EXPECT_EQ(rear->dust->LiveCount(), 0);

  Commands().motorInput = 1;
  Seconds(1.0);
  const float slowRate = rear->dust->rate;
  const float slowSpeed = bike->Speed;
  Seconds(2.0);
  EXPECT_GT(bike->Speed, slowSpeed + 20);
  EXPECT_GT(rear->dust->rate, slowRate) << "faster: more dust";
  EXPECT_GT(rear->dust->LiveCount(), 10);
  EXPECT_GT(front->dust->LiveCount(), 10);
  // The dust is born at the tyre's foot, and left behind in the world as the bike goes on.
  WheelHit hit;
  ASSERT_TRUE(bike->RearWheelCollider->GetGroundHit(hit));
  EXPECT_LT((rear->dust->transform().Position() - hit.point).Length(), 0.2f);
  float behind = 0;
  const Vec3 fwd = bike->transform().Forward();
  for (const auto& p : rear->dust->Particles())
    behind = std::max(behind, Dot(hit.point - p.position, fwd));
  EXPECT_GT(behind, 5.0f) << "the oldest dust lies metres behind the bike";
  EXPECT_EQ(rear->entity().Parent(), &bike->RearWheelCollider->entity()) << "still hung on its wheel";
}

TEST_F(RideParticles, SmokeFollowsTheSlipAndDustTheSpeed) {
  WheelSlipEffect e;
  struct Case {
    float forward, sideways, smoke;
  };
  // Peaks of 0.4 (slip ratio) and 0.2 rad; smoke from 35 % of a peak, thickest at 120 %.
  for (Case c : {Case{0, 0, 0}, Case{0.1f, 0.05f, 0}, Case{0.14f, 0, 0}, Case{0.48f, 0, 1},
                 Case{-0.48f, 0, 1}, Case{0, 0.24f, 1}, Case{0, -0.5f, 1}, Case{0.31f, 0, 0.5f},
                 Case{NAN, 0, 0}}) {
    EXPECT_NEAR(e.SlipAmount(c.forward, c.sideways, 0.4f, 0.2f), c.smoke, 1e-4f)
        << c.forward << ", " << c.sideways;
  }
  EXPECT_EQ(e.DustAmount(0), 0);
  EXPECT_EQ(e.DustAmount(3), 0) << "below the walking pace";
  EXPECT_NEAR(e.DustAmount(45), 0.5f, 1e-5f);
  EXPECT_EQ(e.DustAmount(200), 1);
  EXPECT_EQ(e.DustAmount(INFINITY), 0);
}

TEST_F(RideParticles, ACrashBurstsSparksAndDustOnceWhereTheBikeCrashed) {
  ASSERT_NE(Load("Level1"), nullptr);
  CrashEffect* crash = Crash();
  ASSERT_NE(crash, nullptr);
  ASSERT_TRUE(crash->sparks && crash->dust);
  Commands().motorInput = 1;
  int frames = 0;
  for (; frames < 900 && bike->oyunaktif; ++frames) Frame();  // into the crate on the straight
  ASSERT_FALSE(bike->oyunaktif);
  ASSERT_FALSE(bike->isOver);
  Frame();
  EXPECT_TRUE(crash->Fired());
  EXPECT_GT(crash->sparks->LiveCount(), crash->minimum) << "a fast crash throws more than the least";
  EXPECT_GT(crash->dust->LiveCount(), 0);
  EXPECT_LT((crash->transform().Position() - bike->transform().Position()).Length(), 1.0f);
  const long long sparks = crash->sparks->Born();
  Seconds(1.5);
  EXPECT_EQ(crash->sparks->Born(), sparks) << "once";
  EXPECT_EQ(crash->sparks->LiveCount(), 0) << "and gone within their lifetime";
}

TEST_F(RideParticles, AFinishShowsTheVictoryNotTheCrash) {
  ASSERT_NE(Load("Level1"), nullptr);
  Commands().motorInput = 1;
  Seconds(1);
  bike->pointSayisi = 1;
  for (Entity* e : engine.FindAllWithTag("Finish")) {
    bike->OnTriggerEnter(*e->GetComponent<Collider>());
    break;
  }
  ASSERT_TRUE(bike->isOver);
  Seconds(1);
  EXPECT_FALSE(Crash()->Fired());
  EXPECT_EQ(Crash()->sparks->LiveCount(), 0);
  int victory = 0;
  for (ParticleSystem* p : bike->kazaneffect->GetComponentsInChildren<ParticleSystem>())
    victory += p->LiveCount();
  EXPECT_GT(victory, 100) << "the finish's fountains";
}

}  // namespace
}  // namespace km::game::testing
