// Static colliders never pair with each other: building and stepping a scene costs what its
// moving objects meet, not the square of its static colliders.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Box;
using test::Ground;

TEST(StaticColliders, APileOfThemIsNeverTestedPairByPair) {
  // 400 static boxes overlapping one another (a pile of props, a level's merged walls):
  // tested pair by pair that is 80,000 broadphase checks when the scene is built and as many
  // again on every step. A box falls onto the ground beside them and lands as before.
  Engine engine;
  constexpr int kPile = 400;
  for (int i = 0; i < kPile; ++i) {
    Entity* e = engine.CreateEntity("Prop");
    e->transform().SetPosition({40 + 0.01f * float(i), 0.5f, 0});
    e->AddComponent<BoxCollider>();
  }
  Ground(engine, 0, {20, 1, 20});
  Entity* box = Box(engine, "Falling", {0, 3, 0});
  for (int i = 0; i < 100; ++i) engine.Frame(0.02);
  EXPECT_NEAR(box->GetComponent<RigidBody>()->Position().y, 0.5f, 0.02f) << "it lands on the ground";
  // What is left is the falling box meeting the ground and the pile's bounds never moving.
  EXPECT_LT(PhysicsWorld::Of(engine).PairChecks(), 5 * kPile);
}

}  // namespace
}  // namespace km
