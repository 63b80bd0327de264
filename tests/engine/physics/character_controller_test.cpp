// The walking capsule on a small course: ledges, slopes it can and cannot climb, steep
// ground it slides down, moves too long for one step, and a long random walk.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Ground;

// A ramp rising toward +z from (x, 0, z0) at `degrees`, `length` along the ground, 6 m wide,
// with a flat top beyond it.
Entity* Ramp(Engine& engine, const char* name, float x, float z0, float degrees, float length) {
  float top = std::tan(degrees * kDeg2Rad) * length;
  Entity* e = engine.CreateEntity(name);
  auto* m = e->AddComponent<MeshCollider>();
  m->vertices = {{x - 3, 0, z0}, {x + 3, 0, z0}, {x - 3, top, z0 + length}, {x + 3, top, z0 + length},
                 {x - 3, top, z0 + length + 20}, {x + 3, top, z0 + length + 20}};
  m->indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
  return e;
}

CharacterController* Walker(Engine& engine, Vec3 at) {
  Entity* e = engine.CreateEntity("Walker");
  e->transform().SetPosition(at);
  return e->AddComponent<CharacterController>();
}

// `n` steps of 0.02 s walking by `velocity` with a fall speed that grows while the capsule
// does not stand on walkable ground (the way a walker's owner moves it).
void Walk(CharacterController* c, Vec3 velocity, int n, float* fall = nullptr) {
  float speed = 0;
  for (int i = 0; i < n; ++i) {
    bool standing = c->isGrounded() && c->Walkable(c->GroundNormal());
    speed = standing ? 0 : speed - 9.8f * 0.02f;
    c->Move(Vec3{velocity.x, speed, velocity.z} * 0.02f);
  }
  if (fall) *fall = speed;
}

TEST(CharacterController, StepsOntoLowLedgesAndIsStoppedByHighOnes) {
  struct Case {
    float ledge;
    bool climbs;
  } cases[] = {{0.1f, true}, {0.28f, true}, {0.33f, false}, {0.45f, false}, {1.0f, false}};
  for (const Case& k : cases) {
    Engine engine;
    Ground(engine);
    Entity* ledge = engine.CreateEntity("Ledge");
    ledge->transform().SetPosition({0, k.ledge / 2, 5});
    ledge->AddComponent<BoxCollider>()->size = {6, k.ledge, 4};
    CharacterController* c = Walker(engine, {0, 0.2f, 0});
    Walk(c, {0, 0, 0}, 20);
    ASSERT_TRUE(c->isGrounded()) << "settles on the ground";
    EXPECT_NEAR(c->transform().Position().y, c->skinWidth, 0.01f);
    Walk(c, {0, 0, 3}, 100);  // 6 m toward the ledge at z 3..7
    Vec3 p = c->transform().Position();
    if (k.climbs) {
      EXPECT_NEAR(p.y, k.ledge + c->skinWidth, 0.02f) << "on a " << k.ledge << " m ledge";
      EXPECT_NEAR(p.z, 6, 0.05f);
    } else {
      EXPECT_NEAR(p.y, c->skinWidth, 0.02f) << "below a " << k.ledge << " m ledge";
      // The rounded foot may lean over the ledge's edge, never stand on it.
      EXPECT_LT(p.z, 3 - c->radius / 2) << "stopped at its face";
      EXPECT_GT(p.z, 3 - c->radius - c->skinWidth - 0.01f);
    }
  }
}

TEST(CharacterController, WalksUpGentleSlopesAndNotUpSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{15, true}, {35, true}, {44, true}, {50, false}, {65, false}};
  for (const Case& k : cases) {
    Engine engine;
    Ground(engine);
    Ramp(engine, "Ramp", 0, 2, k.degrees, 3);
    CharacterController* c = Walker(engine, {0, 0.1f, 0});
    Walk(c, {0, 0, 4}, 250);  // 20 m of walking toward the ramp
    Vec3 p = c->transform().Position();
    float top = std::tan(k.degrees * kDeg2Rad) * 3;
    if (k.climbs) {
      EXPECT_NEAR(p.y, top + c->skinWidth, 0.03f) << k.degrees << " degrees: on the top";
      EXPECT_GT(p.z, 15) << k.degrees;
    } else {
      EXPECT_LT(p.y, c->stepOffset + 0.05f) << k.degrees << " degrees: no climb";
      EXPECT_LT(p.z, 2.5f) << k.degrees << " degrees: held at the foot";
    }
  }
}

TEST(CharacterController, SlidesDownGroundTooSteepToStandOn) {
  Engine engine;
  Ground(engine);
  Ramp(engine, "Steep", 0, 0, 60, 6);  // top at 10.4 m
  CharacterController* c = Walker(engine, {0, 6, 3.3f});
  float startZ = c->transform().Position().z;
  Walk(c, {0, 0, 0}, 200);
  Vec3 p = c->transform().Position();
  EXPECT_NEAR(p.y, c->skinWidth, 0.02f) << "slid to the foot of the slope";
  EXPECT_LT(p.z, startZ - 1) << "away from the slope";
  EXPECT_TRUE(c->Walkable(c->GroundNormal()));
}

TEST(CharacterController, NothingIsPassedThroughHoweverFarOneMoveGoes) {
  Engine engine;
  Ground(engine, 0, {100, 0.05f, 100});  // a thin floor
  Entity* wall = engine.CreateEntity("Wall");
  wall->transform().SetPosition({0, 1, 10});
  wall->AddComponent<BoxCollider>()->size = {20, 2, 0.05f};
  CharacterController* c = Walker(engine, {0, 30, 0});
  uint32_t flags = c->Move({0, -500, 0});
  EXPECT_TRUE(flags & kCollidedBelow);
  EXPECT_NEAR(c->transform().Position().y, c->skinWidth, 0.01f);
  flags = c->Move({0, 0, 300});
  EXPECT_TRUE(flags & kCollidedSides);
  EXPECT_LT(c->transform().Position().z, 10 - c->radius);
}

TEST(CharacterController, StartingInsideSomethingIsPushedOut) {
  Engine engine;
  Ground(engine);
  CharacterController* c = Walker(engine, {0, -0.3f, 0});  // feet 30 cm into the ground
  c->Move({0, 0, 0});
  EXPECT_GE(c->transform().Position().y, -0.01f);
  Walk(c, {0, 0, 0}, 10);
  EXPECT_NEAR(c->transform().Position().y, c->skinWidth, 0.02f);
}

TEST(CharacterController, ABadMoveIsRefusedAndItStandsStill) {
  Engine engine;
  Ground(engine);
  CharacterController* c = Walker(engine, {0, 0.08f, 0});
  Vec3 before = c->transform().Position();
  c->Move({NAN, 1, 0});
  EXPECT_TRUE(c->transform().Position().IsFinite());
  EXPECT_NEAR(Distance(c->transform().Position(), before), 0, 0.01f);
}

// Bumpy ground of triangles, boxes lying about, slopes of every kind: in a long random walk
// with jumps, the capsule is never below the ground under it.
TEST(CharacterController, ALongRandomWalkNeverFallsThroughTheGround) {
  Engine engine;
  Entity* terrain = engine.CreateEntity("Terrain");
  auto* mesh = terrain->AddComponent<MeshCollider>();
  const int n = 40;
  const float cell = 2;
  auto height = [](float x, float z) { return 0.6f * std::sin(x * 0.35f) * std::cos(z * 0.3f); };
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      float x = (i - n / 2) * cell, z = (j - n / 2) * cell;
      mesh->vertices.push_back({x, height(x, z), z});
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int a = i * (n + 1) + j, b = a + 1, c = a + (n + 1), d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, b, c, b, d, c});
    }
  Random rng(21);
  for (int k = 0; k < 30; ++k) {
    Entity* box = engine.CreateEntity("Rock");
    box->transform().SetPositionAndRotation(
        {rng.Range(-30.0f, 30.0f), 0, rng.Range(-30.0f, 30.0f)},
        Quat::Euler(rng.Range(-40.0f, 40.0f), rng.Range(0.0f, 360.0f), 0));
    box->AddComponent<BoxCollider>()->size = {rng.Range(0.3f, 3.0f), rng.Range(0.2f, 1.5f),
                                              rng.Range(0.3f, 3.0f)};
  }
  CharacterController* c = Walker(engine, {0, 2, 0});
  Vec3 heading{1, 0, 0};
  float fall = 0;
  int below = 0;
  for (int step = 0; step < 20000; ++step) {
    if (step % 40 == 0) {
      float a = rng.Range(0.0f, 6.2832f);
      heading = Vec3{std::cos(a), 0, std::sin(a)} * rng.Range(0.0f, 8.0f);
    }
    Vec3 p = c->transform().Position();
    if (std::fabs(p.x) > 35 || std::fabs(p.z) > 35) heading = Vec3{-p.x, 0, -p.z}.Normalized() * 5;
    bool standing = c->isGrounded() && c->Walkable(c->GroundNormal());
    fall = standing ? (rng.Range(0.0f, 1.0f) < 0.01f ? 7.0f : 0.0f) : fall - 9.8f * 0.02f;
    c->Move(Vec3{heading.x, fall, heading.z} * 0.02f);
    // The ground under the capsule's centre must be under its feet, never over them.
    p = c->transform().Position();
    auto hit = Physics::Raycast(p + c->center, Vec3::Down(), 100);
    if (!hit || hit->point.y > p.y + 0.02f) ++below;
  }
  EXPECT_EQ(below, 0) << "steps that ended under the terrain";
}

}  // namespace
}  // namespace km
