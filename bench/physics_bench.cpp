// One physics step of a 250 kg two-wheeler standing on a 20,000-triangle mesh: on our wheel
// colliders (the whole engine step: wheels, Bullet, entity poses, contact scan) and on
// Bullet's own raycast vehicle in a bare Bullet world. Both bodies are kept awake.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace km {
namespace {

constexpr int kCells = 100;  // 100 × 100 cells, two triangles each
constexpr float kMass = 250;

// Bumps of at most 5 cm. Along x = 0, where both bikes start, the sine is zero and the ground is
// exactly at height 0.
float Height(float x, float z) { return 0.05f * std::sin(0.9f * x) * std::cos(0.7f * z); }

// Appends a 101 × 101 grid at 1 m spacing, from -50 to 50 on both axes: 10,201 vertices and 60,000
// indices. The indices count from 0, so the vectors must come in empty.
void CourseMesh(std::vector<Vec3>& vertices, std::vector<int>& indices) {
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      float x = -50.0f + i, z = -50.0f + j;
      vertices.push_back({x, Height(x, z), z});
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      // A row holds 101 vertices, so the next row's neighbour is 101 further on: cell i = 2, j = 1
      // has the corners 103, 104, 204 and 205.
      int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
      // Both triangles share the edge b-c and are wound so that their normals point up.
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
}

void BM_WheelStep(benchmark::State& state) {
  Engine engine;
  auto* mesh = engine.CreateEntity("Course")->AddComponent<MeshCollider>();
  CourseMesh(mesh->vertices, mesh->indices);
  // The vertices and indices were filled in directly through the fields, so the collider has to be
  // told.
  mesh->MarkShapeChanged();
  Entity* bike = engine.CreateEntity("Bike");
  bike->transform().SetPosition({0, 0.6f, 0});
  bike->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 1.6f};
  auto* body = bike->AddComponent<RigidBody>();
  body->SetMass(kMass);
  body->SetCanSleep(false);
  body->SetFreezeRotation(false, false, true);
  body->SetMaxAngularVelocity(2);
  for (float z : {0.7f, -0.7f}) {
    Entity* w = engine.CreateEntity("Wheel", bike);
    w->transform().SetLocalPosition({0, -0.2f, z});
    auto* wheel = w->AddComponent<WheelCollider>();
    wheel->radius = 0.3f;
    wheel->suspensionDistance = 0.2f;
    wheel->brakeTorque = 100;
  }
  engine.Frame(0.0);
  PhysicsWorld& world = PhysicsWorld::Of(engine);
  for (int i = 0; i < 200; ++i) world.Step(0.02f);  // settled
  bench::AllocScope allocs(state);
  // Steps the physics world directly, which keeps the rest of the engine's frame out of the
  // timing.
  for (auto _ : state) world.Step(0.02f);
  benchmark::DoNotOptimize(body->Position());
}
BENCHMARK(BM_WheelStep);

void BM_BulletRaycastVehicleStep(benchmark::State& state) {
  // Bullet's world keeps pointers to these parts and does not own them, so they are declared
  // before it and destroyed after it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});

  std::vector<Vec3> v;
  std::vector<int> idx;
  CourseMesh(v, idx);
  std::vector<btVector3> vertices;
  for (Vec3 p : v) vertices.emplace_back(p.x, p.y, p.z);
  // The array refers to idx and vertices without copying them; both must stay unchanged and alive
  // as long as the shape is used. The stride is that of btVector3, which is wider than three
  // floats.
  btTriangleIndexVertexArray array(int(idx.size() / 3), idx.data(), 3 * sizeof(int),
                                   int(vertices.size()), &vertices[0][0], sizeof(btVector3));
  btBvhTriangleMeshShape meshShape(&array, true);
  btCollisionObject ground;
  ground.setCollisionShape(&meshShape);
  world.addCollisionObject(&ground);

  // Bullet takes half extents: this is the same 0.4 × 0.4 × 1.6 box as in BM_WheelStep.
  btBoxShape box({0.2f, 0.2f, 0.8f});
  btCompoundShape chassisShape;  // as our bodies: a compound of the colliders
  chassisShape.addChildShape(btTransform::getIdentity(), &box);
  btVector3 inertia;
  chassisShape.calculateLocalInertia(kMass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassisShape, inertia);
  info.m_startWorldTransform.setOrigin({0, 0.6f, 0});
  btRigidBody chassis(info);
  chassis.setActivationState(DISABLE_DEACTIVATION);
  chassis.setAngularFactor({1, 1, 0});  // the same roll lock, heading along z
  world.addRigidBody(&chassis);

  btRaycastVehicle::btVehicleTuning tuning;
  // Bullet multiplies the suspension force by the chassis mass, so the constants are divided by it
  // first: 35000 / 250 = 140 and 4500 / 250 = 18.
  tuning.m_suspensionStiffness = 35000 / kMass;
  tuning.m_suspensionCompression = 4500 / kMass;
  tuning.m_suspensionDamping = 4500 / kMass;
  // In centimetres: the 0.2 m of the other bike's suspension.
  tuning.m_maxSuspensionTravelCm = 20;
  btDefaultVehicleRaycaster raycaster(&world);
  btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
  vehicle.setCoordinateSystem(0, 1, 2);
  // Registers the vehicle as an action of the world, so stepSimulation updates its wheels too.
  world.addVehicle(&vehicle);
  for (float z : {0.7f, -0.7f}) {
    // The mount starts 0.4 m above the ground and the ray reaches 0.2 + 0.3 = 0.5 m, so the wheels
    // touch from the first step.
    vehicle.addWheel({0, -0.2f, z}, {0, -1, 0}, {-1, 0, 0}, 0.2f, 0.3f, tuning, z > 0);
  }
  // The other bike's brake torque of 100 over the wheel radius, about 333 at the rim.
  for (int i = 0; i < vehicle.getNumWheels(); ++i) vehicle.setBrake(100 / 0.3f, i);
  // With zero substeps Bullet makes one step of exactly the given time, without accumulating or
  // interpolating, to match one world.Step(0.02f).
  for (int i = 0; i < 200; ++i) world.stepSimulation(0.02f, 0, 0.02f);
  bench::AllocScope allocs(state);
  for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
  benchmark::DoNotOptimize(chassis.getWorldTransform());
  // The chassis and ground are destroyed before the world, whose destructor still visits the
  // objects it holds, so they are taken out first.
  world.removeVehicle(&vehicle);
  world.removeRigidBody(&chassis);
  world.removeCollisionObject(&ground);
}
BENCHMARK(BM_BulletRaycastVehicleStep);

// The interpolated-drawing work of one frame for 100 moving bodies: the simulated poses
// put back before the steps and the drawn ones blended after them (the steps left out).
void BM_DrawnPoses(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 100; ++i) {
    Entity* e = engine.CreateEntity("Body");
    // A 10 × 10 grid 3 m apart: body 37 stands at x = 21, z = 9. With one shared velocity they
    // keep their distances.
    e->transform().SetPosition({float(i % 10) * 3, 2, float(i / 10) * 3});
    e->AddComponent<BoxCollider>();
    auto* b = e->AddComponent<RigidBody>();
    b->SetUseGravity(false);
    b->SetCanSleep(false);
    b->SetVelocity({0, 0, 4});
    b->SetAngularVelocity({0, 1, 0});
  }
  for (int i = 0; i < 10; ++i) engine.Frame(1 / 60.0);
  PhysicsWorld& world = PhysicsWorld::Of(engine);
  float fraction = 0.25f;
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    world.RestoreSimulatedPoses();
    world.ShowDrawnPoses(fraction);
    // Runs 0.25, 0.35 and so on to 0.95, then starts again from 0.1, so successive passes blend at
    // different points between the poses.
    fraction = fraction > 0.9f ? 0.1f : fraction + 0.1f;
  }
  state.counters["bodies"] = 100;
}
BENCHMARK(BM_DrawnPoses);

}  // namespace
}  // namespace km
