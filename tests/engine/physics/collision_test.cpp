/*
 * Bodies are dropped, slid into each other and flown through a trigger, and the reports they get
 * are checked for number and content. A recording component on both parties stores what the
 * callbacks deliver while the engine steps, and the tests read it afterwards. Each side should get
 * the same event from its own point of view, with its own collider as thisCollider and the
 * relative velocity reversed. Entries are counted per body, however many colliders it has.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Box;
using test::Ground;
using test::Steps;

// Collisions are copied so that they can be read after the callback returns. The collider pointers
// inside them and in triggers are not owned and are good only while those colliders exist.
struct CollisionLog : Component {
  std::vector<Collision> collisions;
  std::vector<Collider*> triggers;
  void OnCollisionEnter(const Collision& c) override { collisions.push_back(c); }
  void OnTriggerEnter(Collider& c) override { triggers.push_back(&c); }
};

TEST(PhysicsCollision, DroppedBoxReportsTheImpactSpeedOnce) {
  for (float h : {0.5f, 1.0f, 3.0f}) {
    Engine engine;
    Entity* ground = Ground(engine);
    // The box is 1 m high, so a centre at h + 0.5 leaves a fall of exactly h.
    Entity* box = Box(engine, "box", {0, h + 0.5f, 0}, 2);
    auto* seen = box->AddComponent<CollisionLog>();
    auto* groundSeen = ground->AddComponent<CollisionLog>();
    // The longest fall, 3 m, takes about 0.8 s of these 3 s. For the rest of the time the box lies
    // on the ground, and that lasting contact must not be reported as another entry.
    Steps(engine, 150);
    ASSERT_EQ(seen->collisions.size(), 1u) << "drop " << h;
    const Collision& c = seen->collisions[0];
    const float expected = std::sqrt(2 * 9.81f * h);
    // For h = 1 the speed is sqrt(19.62) = 4.43 m/s. The 5 percent allows for fixed steps, which
    // do not land at the exact moment of impact.
    EXPECT_NEAR(c.relativeVelocity.Length(), expected, 0.05f * expected) << "drop " << h;
    EXPECT_LT(c.relativeVelocity.y, 0) << "the box moves down relative to the ground";
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_EQ(c.contacts[0].thisCollider, box->GetComponent<Collider>());
    EXPECT_EQ(c.contacts[0].otherCollider, ground->GetComponent<Collider>());
    // The normal points from the other collider toward this one, so it is up for a box on the
    // ground.
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_EQ(c.entity, ground);
    // The ground has a collider but no RigidBody, so this is null and entity is what identifies
    // it.
    EXPECT_EQ(c.rigidbody, nullptr);
    // The ground sees the same contact from its side.
    ASSERT_EQ(groundSeen->collisions.size(), 1u);
    EXPECT_EQ(groundSeen->collisions[0].entity, box);
    EXPECT_EQ(groundSeen->collisions[0].contacts[0].thisCollider, ground->GetComponent<Collider>());
    EXPECT_NEAR(groundSeen->collisions[0].relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    // And the box rests on top.
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.03f);
  }
}

TEST(PhysicsCollision, ContactsNameTheChildColliderThatTouched) {
  Engine engine;
  Ground(engine);
  Entity* bike = engine.CreateEntity("bike");
  bike->transform().SetPosition({0, 2, 0});
  auto* body = bike->AddComponent<RigidBody>();
  body->SetMass(10);
  Entity* low = engine.CreateEntity("low", bike);
  low->transform().SetLocalPosition({0, -0.5f, 0});
  auto* lowBox = low->AddComponent<BoxCollider>();
  lowBox->size = {1, 0.2f, 1};
  Entity* high = engine.CreateEntity("high", bike);
  high->transform().SetLocalPosition({0, 0.5f, 0});
  high->AddComponent<BoxCollider>()->size = {0.5f, 0.2f, 0.5f};
  auto* seen = bike->AddComponent<CollisionLog>();
  // An obstacle body whose tagged collider sits on a child.
  Entity* crate = Box(engine, "crate", {1.6f, 0.5f, 0}, 5, {0.1f, 0.1f, 0.1f});
  // The 1 m box is centred on the crate and encloses its own 0.1 m box, so the bike meets the
  // child first.
  Entity* side = engine.CreateEntity("side", crate);
  side->SetTag("Engel");
  side->AddComponent<BoxCollider>()->size = {1, 1, 1};
  auto* crateSeen = crate->AddComponent<CollisionLog>();
  Steps(engine, 100);
  ASSERT_EQ(seen->collisions.size(), 1u);
  // The low box lands first and holds the high one well above the ground, so it alone may appear
  // here.
  for (auto& p : seen->collisions[0].contacts) EXPECT_EQ(p.thisCollider, lowBox);
  // The children ride along with the body.
  EXPECT_NEAR(low->transform().Position().y, 0.1f, 0.03f);
  EXPECT_NEAR(high->transform().Position().y, 1.1f, 0.03f);
  // The bike slides into the crate: the collision names the child collider and its entity.
  bike->GetComponent<RigidBody>()->SetVelocity({4, 0, 0});
  // The gap is 0.6 m, from the low box's edge at 0.5 to the crate's side at 1.1. At 4 m/s that
  // takes about 8 steps, and the rest allow for friction.
  Steps(engine, 30);
  std::vector<const Collision*> withCrate;
  // The earlier landing on the ground is in the same list, so the crate's entries are picked by
  // body. The pointers refer into that vector and would dangle if further steps made it grow.
  for (auto& c : seen->collisions)
    if (c.rigidbody == crate->GetComponent<RigidBody>()) withCrate.push_back(&c);
  ASSERT_EQ(withCrate.size(), 1u);
  const Collision& hit = *withCrate[0];
  EXPECT_EQ(hit.entity, side);
  EXPECT_TRUE(hit.entity->CompareTag("Engel"));
  EXPECT_EQ(hit.rigidbody, crate->GetComponent<RigidBody>());
  EXPECT_GT(hit.relativeVelocity.x, 1.0f) << "the bike closes in along +x";
  int bikeHits = 0;
  for (auto& c : crateSeen->collisions)
    if (c.rigidbody == bike->GetComponent<RigidBody>()) {
      ++bikeHits;
      // From the crate's side the entity is the bike's child that touched, while rigidbody still
      // names the whole bike.
      EXPECT_EQ(c.entity, low);
      EXPECT_EQ(c.contacts[0].thisCollider, side->GetComponent<Collider>());
    }
  EXPECT_EQ(bikeHits, 1);
  EXPECT_EQ(lowBox->AttachedRigidbody(), body);
}

TEST(PhysicsCollision, TriggerEntryFiresOncePerEntry) {
  Engine engine;
  // Without gravity the bike needs no floor and flies straight through the middle of the gate.
  Physics::SetGravity({0, 0, 0});
  Entity* gate = engine.CreateEntity("gate");
  gate->SetTag("Finish");
  gate->transform().SetPosition({0, 0, 10});
  auto* gateBox = gate->AddComponent<BoxCollider>();
  gateBox->size = {4, 4, 1};
  gateBox->isTrigger = true;
  auto* gateSeen = gate->AddComponent<CollisionLog>();
  // A body of two colliders passes the gate: one entry, not one per collider.
  Entity* bike = Box(engine, "bike", {0, 0, 0}, 100);
  Entity* extra = engine.CreateEntity("extra", bike);
  extra->AddComponent<SphereCollider>()->radius = 0.3f;
  // The sphere reaches 1.1 m ahead of the bike's centre, so it enters the gate, whose near face is
  // at z = 9.5, when the bike is at 8.4. The main box follows later and must not count as a second
  // entry.
  extra->transform().SetLocalPosition({0, 0, 0.8f});
  auto* seen = bike->AddComponent<CollisionLog>();
  auto* body = bike->GetComponent<RigidBody>();
  Steps(engine, 1);
  body->SetVelocity({0, 0, 10});
  Steps(engine, 100);  // through the gate and well past it
  ASSERT_EQ(seen->triggers.size(), 1u);
  EXPECT_EQ(seen->triggers[0], gateBox);
  EXPECT_EQ(gateSeen->triggers.size(), 1u);
  EXPECT_TRUE(seen->collisions.empty()) << "a trigger never collides";
  // 100 steps at 10 m/s cover 20 m; the entity is drawn one step behind, at about 19.8.
  EXPECT_GT(bike->transform().Position().z, 19) << "a trigger does not stop the body";
  // Back through it: a second entry.
  body->SetVelocity({0, 0, -10});
  // The list is not cleared between passes, so the return trip brings the total to 2.
  Steps(engine, 100);
  EXPECT_EQ(seen->triggers.size(), 2u);
}

TEST(PhysicsCollision, StaticTriggerSeesNothingStatic) {
  Engine engine;
  Ground(engine);
  Entity* zone = engine.CreateEntity("zone");
  auto* z = zone->AddComponent<BoxCollider>();
  z->isTrigger = true;
  // The zone is centred on the origin and overlaps the ground from the start. Neither has a
  // RigidBody, so no entry is reported.
  z->size = {10, 10, 10};
  auto* seen = zone->AddComponent<CollisionLog>();
  Steps(engine, 10);
  EXPECT_TRUE(seen->triggers.empty());
}

}  // namespace
}  // namespace km
