/*
 * Casts rays into small hand-built scenes and checks which collider answers and at what distance,
 * point and normal. Layer masks, trigger handling, ray length and malformed rays decide what
 * counts as a hit. Each test builds its own Engine, adds colliders and casts straight away with no
 * frame in between, so a query has to see colliders as soon as they are added. The expected
 * distances follow from the shapes: a box or sphere is met half its size before its centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/layers.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Box;
using test::Ground;

TEST(PhysicsLayers, NamesAndMasks) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Bike"), Layers::kBike);
  EXPECT_EQ(Layers::LayerToName(Layers::kBike), "Bike");
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::GetMask({"Default", "Bike"}), 1 | (1 << Layers::kBike));
  // A definition needs both a free index and an unused name, so repeating "Ramps" on 21 and
  // renaming the bike layer both fail.
  EXPECT_TRUE(Layers::Define(20, "Ramps"));
  EXPECT_EQ(Layers::NameToLayer("Ramps"), 20);
  EXPECT_FALSE(Layers::Define(21, "Ramps")) << "names are unique";
  EXPECT_FALSE(Layers::Define(Layers::kBike, "Other")) << "a named layer keeps its name";
  // A mask has 32 bits, one per layer, so 31 is the last index that can be defined.
  EXPECT_FALSE(Layers::Define(32, "Far"));
}

// The ride's wheel probe: a ray down from the wheel that must see the road, not the bike.
TEST(PhysicsRaycast, TheBikeLayerCanBeLeftOut) {
  Engine engine;
  Entity* ground = Ground(engine);
  Entity* bike = Box(engine, "bike", {0, 1, 0});
  bike->SetLayer(Layers::kBike);
  // Inverting the single bit leaves every other layer in the mask, so the ground is still seen.
  const int notBike = ~Layers::Bit(Layers::NameToLayer("Bike"));
  // From y = 3 the unit box centred at y = 1 is met at its top, 1.5, after 1.5 m, and the ground
  // at y = 0 after 3 m. An empty mask matches nothing, which the null entity stands for.
  struct Case {
    int mask;
    Entity* expected;
    float distance;
  } cases[] = {{Layers::kDefaultRaycast, bike, 1.5f}, {notBike, ground, 3.0f}, {0, nullptr, 0}};
  for (auto& c : cases) {
    auto hit = Physics::Raycast({0, 3, 0}, Vec3::Down(), 10, c.mask);
    ASSERT_EQ(bool(hit), c.expected != nullptr) << c.mask;
    if (!hit) continue;
    EXPECT_EQ(hit->entity(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit->point.y, 3 - c.distance, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-5f);
  }
}

// Both boxes belong to the rigid body on the root, but only one child is on the bike layer. With
// that layer masked out, the ray at x = 0 passes through to the ground while the ray at x = 2
// stops at the bumper. That hit names the child's collider together with the root's rigid body.
TEST(PhysicsRaycast, CompoundChildrenAreFilteredByTheirOwnLayer) {
  Engine engine;
  Entity* ground = Ground(engine);
  Entity* bike = engine.CreateEntity("bike");
  bike->transform().SetPosition({0, 1, 0});
  bike->AddComponent<RigidBody>()->SetUseGravity(false);
  Entity* body = engine.CreateEntity("body", bike);
  body->SetLayer(Layers::kBike);
  body->AddComponent<BoxCollider>();
  Entity* bumper = engine.CreateEntity("bumper", bike);
  bumper->transform().SetLocalPosition({2, 0, 0});
  auto* bumperBox = bumper->AddComponent<BoxCollider>();
  const int notBike = ~Layers::Bit(Layers::kBike);
  auto throughBody = Physics::Raycast({0, 3, 0}, Vec3::Down(), 10, notBike);
  ASSERT_TRUE(throughBody);
  EXPECT_EQ(throughBody->entity(), ground);
  auto throughBumper = Physics::Raycast({2, 3, 0}, Vec3::Down(), 10, notBike);
  ASSERT_TRUE(throughBumper);
  EXPECT_EQ(throughBumper->collider, bumperBox);
  EXPECT_EQ(throughBumper->rigidbody, bike->GetComponent<RigidBody>());
}

TEST(PhysicsRaycast, NearestHitTriggersOnRequestAndLength) {
  Engine engine;
  Ground(engine);
  // The farther box is created first, so taking the first collider found instead of the nearest
  // would fail.
  Entity* far = engine.CreateEntity("far");
  far->transform().SetPosition({0, 1, 10});
  far->AddComponent<BoxCollider>();
  Entity* near = engine.CreateEntity("near");
  near->transform().SetPosition({0, 1, 5});
  near->AddComponent<SphereCollider>()->radius = 0.5f;
  Entity* gate = engine.CreateEntity("gate");
  gate->transform().SetPosition({0, 1, 2});
  auto* g = gate->AddComponent<BoxCollider>();
  g->isTrigger = true;
  // Distance is in metres, not in multiples of the direction: the sphere's near side is at 5 - 0.5
  // = 4.5, where unscaled lengths would give 2.25. The trigger at z = 2 is passed over by default.
  auto hit = Physics::Raycast({0, 1, 0}, {0, 0, 2}, 100);  // direction need not be unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->entity(), near);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
  auto withTriggers = Physics::Raycast({0, 1, 0}, Vec3::Forward(), 100, Layers::kAll,
                                       TriggerQuery::Collide);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->collider, g);
  EXPECT_NEAR(withTriggers->distance, 1.5f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vec3::Forward(), 4.0f)) << "too short";
  // A ray with no direction, a NaN in it or a negative length reports a miss.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vec3::Zero(), 100));
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {NAN, 0, 1}, 100));
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vec3::Forward(), -1));
}

TEST(PhysicsRaycast, MeshHitPointAndNormal) {
  Engine engine;
  auto* ramp = engine.CreateEntity("ramp")->AddComponent<MeshCollider>();
  // A ramp rising 1 m over 2 m toward +z.
  ramp->vertices = {{-5, 0, 0}, {5, 0, 0}, {5, 1, 2}, {-5, 1, 2}};
  // Wound so the normals point up: the edges from corner 0 to 2 and from 0 to 1 give (10, 1, 2) ×
  // (10, 0, 0) = (0, 20, -10), along the normal expected below.
  ramp->indices = {0, 2, 1, 0, 3, 2};
  // At x = 0, z = 1 the ray meets the diagonal shared by both triangles, so a gap along that seam
  // would show up as a miss.
  auto hit = Physics::Raycast({0, 5, 1}, Vec3::Down(), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ramp);
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  Vec3 n = Vec3{0, 2, -1}.Normalized();
  EXPECT_NEAR(Distance(hit->normal, n), 0, 1e-4f);
}

}  // namespace
}  // namespace km
