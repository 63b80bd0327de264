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

TEST(StaticColliders, ARowOfThemBuildsAShallowTree) {
  // A scene file lists its props row by row. Added in that order, each new box lands beside
  // the last one deep in the tree, and building the scene grows with the square of its boxes
  // (20,000 boxes took seconds). The tree must stay about as deep as a balanced one.
  Engine engine;
  constexpr int kBoxes = 4096;  // a balanced tree is 12 deep
  for (int i = 0; i < kBoxes; ++i) {
    Entity* e = engine.CreateEntity("Prop");
    e->transform().SetPosition({2.0f * float(i % 64), 0, 2.0f * float(i / 64)});
    e->AddComponent<BoxCollider>();
  }
  engine.Frame(0.02);
  const int depth = PhysicsWorld::Of(engine).StaticTreeDepth();
  EXPECT_GE(depth, 12);
  EXPECT_LE(depth, 3 * 12) << "the tree of static colliders is " << depth << " deep";
}

}  // namespace
}  // namespace km
