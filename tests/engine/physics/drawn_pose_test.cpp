// Interpolated drawing: what a frame shows of a body against what the physics steps see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Box;
using test::Ground;
using test::MakeBike;

constexpr double kStep = 0.02;

// A floating box (no gravity, no damping) moving at `v` and turning at `spin` rad/s about y.
RigidBody* Drifter(Engine& engine, Vec3 at, Vec3 v, float spin = 0) {
  Entity* e = Box(engine, "Drifter", at);
  auto* b = e->GetComponent<RigidBody>();
  b->SetUseGravity(false);
  b->SetDrag(0);
  b->SetAngularDrag(0);
  b->SetCanSleep(false);
  b->SetVelocity(v);
  b->SetAngularVelocity({0, spin, 0});
  return b;
}

float Yaw(const Quat& q) {
  Vec3 f = q * Vec3::Forward();
  return std::atan2(f.x, f.z);
}

TEST(DrawnPose, MovementPerFrameIsEvenAtAnyFrameRate) {
  // 50 steps a second drawn at 30, 60 and 144 frames: written straight to the entity, the
  // pose would stand still on some frames and jump on others.
  for (double fps : {30.0, 60.0, 144.0}) {
    Engine engine;
    RigidBody* body = Drifter(engine, {0, 5, 0}, {0, 0, 6}, 1.5f);
    for (int i = 0; i < 10; ++i) engine.Frame(1 / fps);  // in the world and moving
    const float wantMove = float(6 / fps), wantTurn = float(1.5 / fps);
    Vec3 last = body->transform().Position();
    float lastYaw = Yaw(body->transform().Rotation());
    for (int i = 0; i < int(2 * fps); ++i) {
      engine.Frame(1 / fps);
      Vec3 now = body->transform().Position();
      float yaw = Yaw(body->transform().Rotation());
      float turn = std::remainder(yaw - lastYaw, 2 * kPi);
      ASSERT_NEAR(now.z - last.z, wantMove, 0.01f * wantMove) << fps << " fps, frame " << i;
      ASSERT_NEAR(turn, wantTurn, 0.02f * wantTurn) << fps << " fps, frame " << i;
      last = now, lastYaw = yaw;
    }
  }
}

// Records the pose the fixed steps see, and steers by it, so a drawn pose leaking into a
// step would change the ride.
struct StepWitness : Component {
  std::vector<float> seen;
  RigidBody* body = nullptr;
  WheelCollider* front = nullptr;
  WheelCollider* rear = nullptr;
  void OnFixedUpdate() override {
    Vec3 p = transform().Position();
    Quat q = transform().Rotation();
    seen.insert(seen.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    rear->motorTorque = 120;
    front->steerAngle = p.x > 0.5f ? -8.0f : 8.0f;  // weaves about x = 0.5
    body->AddForce({0, 0, q.y * 200});
  }
};

std::vector<float> RideRecord(double fps, bool interpolate) {
  Engine engine;
  Ground(engine);
  test::Bike bike = MakeBike(engine, {0, 0.6f, 0});
  Box(engine, "Crate", {1.5f, 3, 4}, 20);
  auto* w = bike.root->AddComponent<StepWitness>();
  w->body = bike.body, w->front = bike.front, w->rear = bike.rear;
  PhysicsWorld::Of(engine).SetInterpolation(interpolate);
  while (engine.time().fixedTime < 4 - 1e-9) engine.Frame(1 / fps);
  w->seen.resize(size_t(7 * 195));  // the same number of steps for every run
  return w->seen;
}

TEST(DrawnPose, StepsSeeTheSimulatedPoseWhateverTheFrameRate) {
  // A bike on two wheels and a falling crate, ridden by what the steps read of the pose:
  // bit for bit the same ride drawn at any rate, with or without interpolation.
  const std::vector<float> plain = RideRecord(50, false);
  ASSERT_EQ(plain.size(), size_t(7 * 195));
  EXPECT_GT(std::fabs(plain[plain.size() - 5]), 2.0f) << "the bike should have gone some way";
  for (double fps : {30.0, 60.0, 144.0}) {
    std::vector<float> drawn = RideRecord(fps, true);
    ASSERT_EQ(drawn.size(), plain.size());
    size_t firstDiff = 0;
    while (firstDiff < plain.size() &&
           std::memcmp(&plain[firstDiff], &drawn[firstDiff], sizeof(float)) == 0)
      ++firstDiff;
    EXPECT_EQ(firstDiff, plain.size()) << fps << " fps: differs at step " << firstDiff / 7;
  }
}

TEST(DrawnPose, TeleportsAndSceneLoadsSnap) {
  Engine engine;
  RigidBody* body = Drifter(engine, {0, 5, 0}, {0, 0, 6});
  const double frame = 1 / 144.0;
  for (int i = 0; i < 20; ++i) engine.Frame(frame);
  Transform& t = body->transform();
  ASSERT_GT(t.Position().z, 0.1f);

  // Moved between frames (as an update or a button would): shown at once where it was put,
  // and it goes on from there, never blended back toward where it came from.
  t.SetPosition({40, 5, 0});
  for (int i = 0; i < 30; ++i) {
    engine.Frame(frame);
    Vec3 p = t.Position();
    ASSERT_FLOAT_EQ(p.x, 40) << "frame " << i;
    ASSERT_GE(p.z, 0) << "frame " << i;
    ASSERT_LE(p.z, float(6 * (i + 2) * frame)) << "frame " << i;
  }
  EXPECT_NEAR(body->Velocity().z, 6, 1e-4f);

  // A collider added between frames rebuilds the body from its entity: from its simulated
  // pose, not the drawn one, so it moves on at the same pace.
  engine.Frame(frame);
  const float before = t.Position().z;
  Entity* fin = engine.CreateEntity("Fin", &body->entity());
  fin->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
  (void)Physics::Raycast({40, 20, 0}, Vec3::Down(), 5);  // applies the change at once
  for (int i = 0; i < 10; ++i) engine.Frame(frame);
  EXPECT_NEAR(t.Position().z - before, float(6 * 10 * frame), 1e-3f);

  // A scene load puts a body kept across scenes at its simulated pose: the next steps go on
  // from the last one, and the first frame after shows that pose.
  engine.KeepAcrossScenes(&body->entity());
  engine.SetBuildList({"A", "B"});
  engine.Frame(0.03);
  const double f = engine.time().StepFraction();
  if (f > 0.8) engine.Frame(0.01);
  const double fraction = engine.time().StepFraction();
  ASSERT_LT(fraction, 0.8);  // the drawn pose is some way behind the simulated one
  const double stepped = engine.time().fixedTime;
  const float drawnZ = t.Position().z;
  engine.LoadScene("B");
  engine.ApplyPendingSceneLoad();
  const float loadedZ = t.Position().z;
  EXPECT_NEAR(loadedZ - drawnZ, 6 * kStep * (1 - fraction), 1e-4) << "shown at the simulated pose";
  engine.Frame(kStep);
  EXPECT_GT(engine.time().fixedTime, stepped);
  EXPECT_NEAR(t.Position().z - loadedZ, 6 * kStep * fraction, 1e-3) << "blended on from there";
}

}  // namespace
}  // namespace km
