// Long runs: the same inputs give the same world, and random riding on bumps never breaks it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/random.h"
#include "engine/physics/mesh_collider.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

constexpr float kHalf = 50;  // the course spans ±50 m

float Bumps(float x, float z) {
  return 0.12f * std::sin(0.9f * x) * std::cos(0.7f * z) + 0.05f * std::sin(2.3f * x + 1.7f * z);
}

// 100 × 100 cells of 1 m, 20,000 triangles.
Entity* BumpyCourse(Engine& engine) {
  auto* mesh = engine.CreateEntity("Course")->AddComponent<MeshCollider>();
  const int n = 100;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float x = -kHalf + i, z = -kHalf + j;
      mesh->vertices.push_back({x, Bumps(x, z), z});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
    }
  mesh->MarkShapeChanged();
  return &mesh->entity();
}

struct Rider {
  Random random;
  int hold = 0;
  void Drive(test::Bike& b) {
    if (hold-- > 0) return;
    hold = random.Range(5, 60);
    float throttle = random.Range(-0.3f, 1.0f);
    b.rear->motorTorque = throttle > 0 ? 1500 * throttle : 300 * throttle;
    bool braking = random.Value() < 0.25f;
    b.front->brakeTorque = braking ? random.Range(0.0f, 500.0f) : 100;
    b.rear->brakeTorque = b.front->brakeTorque * (braking ? 5 : 1);
    b.front->steerAngle = random.Range(-40.0f, 40.0f);
  }
};

void Mix(uint64_t& h, const void* p, size_t n) {
  auto* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
}

test::Bike CourseBike(Engine& engine) {
  BumpyCourse(engine);
  test::Bike b = test::MakeBike(engine, {0, 1.0f, 0});
  b.body->SetMaxAngularVelocity(2);
  return b;
}

// Every value of the body and the wheels, bit for bit.
uint64_t StateHash(const test::Bike& b) {
  uint64_t h = 1469598103934665603ull;
  Vec3 p = b.body->Position(), v = b.body->Velocity(), w = b.body->AngularVelocity();
  Quat q = b.body->Rotation();
  Mix(h, &p, sizeof p);
  Mix(h, &q, sizeof q);
  Mix(h, &v, sizeof v);
  Mix(h, &w, sizeof w);
  for (auto* wheel : {b.front, b.rear}) {
    float r = wheel->rpm(), c = wheel->State().compression;
    Mix(h, &r, sizeof r);
    Mix(h, &c, sizeof c);
  }
  return h;
}

uint64_t Ride(uint64_t seed, int steps) {
  Engine engine;
  test::Bike b = CourseBike(engine);
  Rider rider{Random(seed)};
  for (int i = 0; i < steps; ++i) {
    rider.Drive(b);
    engine.Frame(0.02);
  }
  return StateHash(b);
}

TEST(PhysicsSoak, SameInputsGiveTheSameState) {
  const uint64_t first = Ride(7, 3000);
  EXPECT_EQ(Ride(7, 3000), first);
  EXPECT_NE(Ride(8, 3000), first) << "the hash sees the ride";
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow every step about sevenfold; 300,000 steps (about 15 s there) still
// cover ten thousand input changes and many landings and teleports.
constexpr int kSoakSteps = 300000;
#else
constexpr int kSoakSteps = 1000000;
#endif

TEST(PhysicsSoak, RandomRidingOnBumpsStaysFiniteAndAboveTheGround) {
  Engine engine;
  test::Bike b = CourseBike(engine);
  PhysicsWorld& world = PhysicsWorld::Of(engine);
  Rider rider{Random(1234)};
  engine.Frame(0.0);  // starts the components
  float lowest = 1e9f, fastest = 0;
  int resets = 0, grounded = 0;
  for (int i = 0; i < kSoakSteps; ++i) {
    rider.Drive(b);
    world.Step(0.02f);  // the bare world loop: no frame around it
    const Vec3 p = b.body->Position();
    const Vec3 v = b.body->Velocity();
    const Vec3 w = b.body->AngularVelocity();
    ASSERT_TRUE(p.IsFinite() && v.IsFinite() && w.IsFinite() && b.body->Rotation().IsFinite())
        << "step " << i;
    ASSERT_TRUE(std::isfinite(b.front->rpm()) && std::isfinite(b.rear->rpm())) << "step " << i;
    // The chassis box reaches 0.2 m below the body's origin.
    const float clearance = p.y - Bumps(p.x, p.z);
    lowest = std::min(lowest, clearance);
    ASSERT_GT(clearance, 0.15f) << "step " << i << " at " << ToString(p);
    fastest = std::max(fastest, v.Length());
    grounded += b.rear->isGrounded();
    if (std::fabs(p.x) > kHalf - 5 || std::fabs(p.z) > kHalf - 5) {
      // Back to the middle, facing somewhere else.
      b.root->transform().SetPositionAndRotation({0, 1.0f, 0},
                                                 Quat::Euler(0, float(resets * 37 % 360), 0));
      b.body->SetVelocity({0, 0, 0});
      b.body->SetAngularVelocity({0, 0, 0});
      ++resets;
    }
  }
  EXPECT_GT(resets, 10) << "the rider got around";
  EXPECT_GT(fastest, 8.0f);
  EXPECT_GT(grounded, kSoakSteps / 2) << "mostly on the ground";
  RecordProperty("lowestClearance", std::to_string(lowest));
}

}  // namespace
}  // namespace km
