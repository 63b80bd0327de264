/*
 * Rigid bodies are run for a known number of 0.02 s steps and compared with positions and
 * velocities worked out by hand. Most tests build a fresh engine, place an entity with a collider
 * and a RigidBody, change settings and then step. The body holds the simulated state and the
 * entity's transform follows it, one step behind while moving. Other tests cover rejected input,
 * fields loaded before the body wakes, unusable meshes and what survives a scene change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/core/log.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Box;
using test::Ground;
using test::Steps;

TEST(PhysicsBody, FallsUnderGravityAndMovesItsEntity) {
  Engine engine;
  Entity* box = Box(engine, "box", {0, 100, 0});
  Steps(engine, 50);  // 1 s
  // Semi-implicit Euler: y = y0 - g dt² n(n+1)/2.
  const float expected = 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
  auto* body = box->GetComponent<RigidBody>();
  // Each step adds g * dt² = 0.003924 m to the fall per step so far, and 50 * 51 / 2 = 1275 of
  // these make 5.003 m, so the body is at 94.997. The continuous formula would give 4.905 m, far
  // outside the tolerance.
  EXPECT_NEAR(body->Position().y, expected, 1e-3f);
  EXPECT_NEAR(body->Velocity().y, -9.81f, 1e-3f);
  // The entity is drawn between the last two steps: one frame per step shows the one before.
  const float previous = 100 - 9.81f * 0.02f * 0.02f * 49 * 50 / 2;
  // After 49 steps the sum is 1225, a fall of 4.807 m, so the entity shows 95.193 while the body
  // is already about 0.2 m lower.
  EXPECT_NEAR(box->transform().Position().y, previous, 1e-3f);
}

TEST(PhysicsBody, SettingsTable) {
  struct Case {
    const char* what;
    std::function<void(RigidBody&)> set;
    Vec3 velocity;  // after 1 s from rest, no ground
  } cases[] = {
      {"gravity off", [](RigidBody& b) { b.SetUseGravity(false); }, {0, 0, 0}},
      {"kinematic", [](RigidBody& b) { b.SetKinematic(true); }, {0, 0, 0}},
      {"pushed", [](RigidBody& b) { b.SetUseGravity(false), b.SetVelocity({1, 0, 2}); }, {1, 0, 2}},
  };
  // Each row's velocity is constant for exactly 1 s, so the same vector serves as the expected
  // velocity and as the expected displacement from the start.
  for (auto& c : cases) {
    Engine engine;
    Entity* e = Box(engine, "box", {0, 10, 0});
    auto* body = e->GetComponent<RigidBody>();
    c.set(*body);
    Steps(engine, 50);
    EXPECT_NEAR(Distance(body->Velocity(), c.velocity), 0, 1e-4f) << c.what;
    EXPECT_NEAR(Distance(body->Position(), Vec3{0, 10, 0} + c.velocity), 0, 1e-3f) << c.what;
  }
}

TEST(PhysicsBody, TeleportMovesTheBodyAndKeepsItsVelocity) {
  Engine engine;
  Ground(engine);
  Entity* box = Box(engine, "box", {0, 0.5f, 0});
  auto* body = box->GetComponent<RigidBody>();
  Steps(engine, 20);
  // Without gravity the height after the teleport stays at exactly 10, and no ground friction
  // remains to slow the box.
  body->SetUseGravity(false);
  body->SetVelocity({2, 0, 0});
  // Writing the transform must move the body too; otherwise the next step would put the entity
  // back at its old place.
  box->transform().SetPosition({50, 10, 0});
  Steps(engine, 1);
  // The step after the teleport still moves the body: 50 + 2 * 0.02 = 50.04.
  EXPECT_NEAR(body->Position().x, 50.04f, 1e-3f);
  EXPECT_NEAR(body->Position().y, 10, 1e-3f);
  EXPECT_NEAR(body->Velocity().x, 2, 1e-4f);
  // A ray finds the body where the entity was put.
  auto hit = Physics::Raycast({50, 20, 0}, Vec3::Down(), 30);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, body);
}

TEST(PhysicsBody, CentreOfMassAndLocalFrame) {
  Engine engine;
  // With no gravity and no velocity the step changes nothing, so the positions below can be
  // compared exactly.
  Physics::SetGravity({0, 0, 0});
  Entity* e = Box(engine, "bike", {1, 2, 3});
  e->transform().SetRotation(Quat::Euler(0, 90, 0));
  auto* body = e->GetComponent<RigidBody>();
  body->SetCenterOfMass({0, 0, 1});
  Steps(engine, 1);
  // The centre of mass sits 1 m along the body's forward, which is world +x after the turn.
  EXPECT_NEAR(Distance(body->WorldCenterOfMass(), {2, 2, 3}), 0, 1e-4f);
  EXPECT_NEAR(Distance(e->transform().Position(), {1, 2, 3}), 0, 1e-4f) << "entity stays put";
  body->SetVelocity({0, 0, 5});
  // After the 90 degree yaw the body's right points along world -z, so a world velocity of +5
  // along z is -5 along its local x.
  EXPECT_NEAR(body->InverseTransformDirection(body->Velocity()).x, -5, 1e-4f);
  EXPECT_NEAR(Distance(body->TransformDirection({0, 0, 1}), {1, 0, 0}), 0, 1e-5f);
  // The point lies (1, 0, 0) from the entity's origin, which is the body's forward. Local points
  // are measured from that origin, not from the centre of mass.
  EXPECT_NEAR(Distance(body->InverseTransformPoint({2, 2, 3}), {0, 0, 1}), 0, 1e-5f);
  // A spin about the centre of mass: the entity origin, 1 m behind it, swings round.
  body->SetVelocity({0, 0, 0});
  body->SetAngularVelocity({0, 1, 0});
  // The origin lies at (-1, 0, 0) from the centre of mass, so 1 rad/s about y gives it 1 m/s along
  // +z. Measuring from the origin itself would give zero.
  EXPECT_NEAR(Distance(body->GetPointVelocity({1, 2, 3}), Cross({0, 1, 0}, Vec3{-1, 0, 0})), 0, 1e-4f);
}

TEST(PhysicsBody, MaximumAngularVelocityAndFrozenRoll) {
  Engine engine;
  Physics::SetGravity({0, 0, 0});
  Entity* e = Box(engine, "bike", {0, 0, 0}, 10, {0.4f, 0.4f, 1.6f});
  auto* body = e->GetComponent<RigidBody>();
  body->SetMaxAngularVelocity(2);
  body->SetFreezeRotation(false, false, true);
  body->SetAngularVelocity({0, 5, 0});
  Steps(engine, 1);
  // The cap shortens the 5 rad/s spin to 2; the check follows a step, so it reads the value the
  // simulation uses.
  EXPECT_NEAR(body->AngularVelocity().Length(), 2, 1e-4f);
  // Spun about yaw, pitch and roll together: roll stays 0, yaw and pitch are free.
  body->SetAngularVelocity({0.5f, 1.0f, 1.5f});
  for (int i = 0; i < 100; ++i) {
    // The torque pushes on the frozen axis as well, on each step, so roll must be held throughout
    // and not just cleared once.
    body->AddTorque({3, 5, 7});
    Steps(engine, 1);
    Vec3 euler = e->transform().EulerAngles();
    // DeltaAngle wraps the difference, so a roll read as 359.995 counts as 0.005 off and not as a
    // full turn. ASSERT stops at the first bad step.
    ASSERT_NEAR(DeltaAngle(euler.z, 0), 0, 0.01f) << "step " << i;
  }
  Vec3 euler = e->transform().EulerAngles();
  EXPECT_GT(std::fabs(DeltaAngle(euler.y, 0)), 10.0f) << "yawed";
  EXPECT_GT(std::fabs(DeltaAngle(euler.x, 0)), 1.0f) << "pitched";
}

TEST(PhysicsBody, BadInputIsLoggedAndIgnored) {
  Engine engine;
  LogCapture log;
  Entity* e = Box(engine, "box", {0, 5, 0}, 3);
  auto* body = e->GetComponent<RigidBody>();
  body->SetMass(0);
  body->SetMass(-2);
  body->SetMass(NAN);
  EXPECT_EQ(body->Mass(), 3);
  // NaN is refused with the same message as zero and negative masses, and the mass given at
  // creation stays.
  EXPECT_EQ(log.Count("is not positive"), 3);
  body->SetVelocity({NAN, 0, 0});
  body->SetAngularVelocity({0, INFINITY, 0});
  body->AddForce({0, NAN, 0});
  body->AddTorque({INFINITY, 0, 0});
  body->SetCenterOfMass({NAN, 0, 0});
  EXPECT_EQ(log.Count("non-finite"), 5);
  // Stepping afterwards shows that none of the refused values reached the simulation, where a
  // single NaN would spread to position and velocity.
  Steps(engine, 10);
  EXPECT_TRUE(e->transform().Position().IsFinite());
  EXPECT_TRUE(body->Velocity().IsFinite());
  EXPECT_TRUE(body->AngularVelocity().IsFinite());
}

TEST(PhysicsBody, FieldsFromSceneDataReachTheBody) {
  Engine engine;
  LogCapture log;
  Entity* e = engine.CreateEntity("box");
  e->transform().SetPosition({0, 10, 0});
  // Attached with false, the components are not awake until Awaken below, so the fields can be set
  // first.
  e->Attach(std::make_shared<BoxCollider>(), false);
  auto body = std::make_shared<RigidBody>();
  e->Attach(body, false);
  // As a scene file sets them, before the body exists; the mass is bad data.
  const auto fields = nlohmann::json::parse(
      R"({"mass": -5, "useGravity": false, "velocity": [0, 0, 3], "freezeRotationZ": true})");
  const std::string path = "box", type = "RigidBody";
  ReadContext ctx;
  FieldReader reader(fields, path, type, ctx);
  body->VisitFields(reader);
  reader.Finish();
  // The JSON is well formed and of the right types, so the reader has no complaint; the negative
  // mass is rejected by the body itself, which keeps a mass of 1.
  EXPECT_TRUE(ctx.errors.empty());
  engine.Awaken(e);
  Steps(engine, 50);
  EXPECT_EQ(body->Mass(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is not positive"));
  EXPECT_FALSE(body->UseGravity());
  EXPECT_TRUE(body->FreezeRotationZ());
  EXPECT_NEAR(Distance(body->Position(), {0, 10, 3}), 0, 1e-3f);
}

TEST(PhysicsBody, DegenerateMeshesAreDroppedWithALogLine) {
  struct Case {
    const char* what;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    const char* logged;
    bool hits;
  } cases[] = {
      {"empty", {}, {}, "no usable triangle", false},
      {"zero area", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, "no usable triangle", false},
      {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, "no usable triangle", false},
      {"non-finite vertex", {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "no usable triangle", false},
      {"one good, one bad",
       {{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, {1, 0, 0}},
       {0, 2, 1, 0, 0, 3},
       "1 degenerate",
       true},
  };
  // The last row mixes a large triangle around the origin with one that uses vertex 0 twice. The
  // bad one is dropped and the ray still hits the good one.
  for (auto& c : cases) {
    Engine engine;
    LogCapture log;
    auto* mesh = engine.CreateEntity("mesh")->AddComponent<MeshCollider>();
    mesh->vertices = c.vertices;
    mesh->indices = c.indices;
    // The arrays are plain fields written after the component was added, so the collider has to be
    // told that its shape changed.
    mesh->MarkShapeChanged();
    // The ray is cast before the first step, so the query itself must see the new shape.
    auto hit = Physics::Raycast({0, 5, 0}, Vec3::Down(), 10);
    EXPECT_EQ(bool(hit), c.hits) << c.what;
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    Steps(engine, 2);
  }
}

TEST(PhysicsBody, SceneLoadClearsTheWorldButKeptBodiesStay) {
  Engine engine;
  engine.SetBuildList({"A", "B"});
  engine.SetSceneBuilder([](Scene& s) {
    Ground(s.engine());
    return true;
  });
  engine.LoadScene("A");
  // LoadScene leaves the load pending; this call carries it out and runs the scene builder.
  engine.ApplyPendingSceneLoad();
  Entity* kept = Box(engine, "kept", {0, 5, 0});
  Box(engine, "local", {3, 5, 0});
  engine.KeepAcrossScenes(kept);
  Steps(engine, 5);
  // Five steps of gravity give about -0.98 m/s, which the kept body must still have after the
  // load.
  const float vy = kept->GetComponent<RigidBody>()->Velocity().y;
  auto* world = engine.GetService<PhysicsWorld>();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->StepCount(), 5);
  engine.LoadScene("B");
  engine.ApplyPendingSceneLoad();
  // The same world pointer is used before and after the load: the service stays and its contents
  // and step count start over.
  EXPECT_EQ(world->StepCount(), 0) << "a fresh world";
  EXPECT_EQ(engine.Find("local"), nullptr);
  EXPECT_NEAR(kept->GetComponent<RigidBody>()->Velocity().y, vy, 1e-5f);
  // Cast at x = 3, where the local box was, and clear of the kept box at x = 0.
  auto hit = Physics::Raycast({3, 20, 0}, Vec3::Down(), 30);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->entity()->Name(), "Ground") << "the old scene's box is gone from the world";
  // The remaining fall takes about 1 s, so 4 s leave time to settle. Resting at 0.5 also proves
  // that the kept body collides with ground created after it.
  Steps(engine, 200);
  EXPECT_NEAR(kept->transform().Position().y, 0.5f, 0.03f) << "lands on the new ground";
}

TEST(PhysicsBody, ShapesOfEveryKindCollide) {
  Engine engine;
  Ground(engine);
  Entity* s = engine.CreateEntity("sphere");
  s->transform().SetPosition({0, 3, 0});
  s->AddComponent<SphereCollider>()->radius = 0.25f;
  s->AddComponent<RigidBody>();
  Entity* c = engine.CreateEntity("capsule");
  c->transform().SetPosition({3, 3, 0});
  auto* cap = c->AddComponent<CapsuleCollider>();
  cap->radius = 0.2f;
  cap->height = 1.0f;
  cap->direction = 0;  // lying along x
  c->AddComponent<RigidBody>();
  Steps(engine, 200);
  // At rest the centre is one radius above the ground: 0.25 for the sphere, and 0.2 for the
  // capsule because it lies on its side.
  EXPECT_NEAR(s->transform().Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(c->transform().Position().y, 0.2f, 0.02f);
}

}  // namespace
}  // namespace km
