/*
 * Rides a two-wheeled body over flat ground, slopes and through the air, and compares its
 * suspension, rolling, drive, braking, slip and steering with values worked out by hand. A typical
 * test builds a fresh scene, steps until the springs have settled, writes torque, brake or steer
 * angle on the wheels and steps again. Results are read back from the rigid body, the wheel's
 * State and its ground hit, which change only as steps run. Every step is 0.02 s, so 50 steps make
 * one second, and the expected speeds and distances rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"

namespace km {
namespace {

using test::Bike;
using test::ForwardSpeed;
using test::Ground;
using test::MakeBike;
using test::Steps;

// Expected loads use this value while the simulation uses the engine's own gravity, so the two
// have to agree.
constexpr float kG = 9.81f;
// At full extension the body would stand at 0.7: radius 0.3, mount 0.2 below the origin, travel
// 0.2. The bike's weight presses the springs in by about the remaining 0.13.
constexpr float kRestY = 0.57f;  // body height with the wheels resting on y = 0

// A rolling start: the body and the wheels at `speed` (m/s) with the tyres settled.
void RollAt(Engine& engine, Bike& b, float speed) {
  // The springs settle before any speed is given, so the bounce of the start does not disturb the
  // tyres' grip.
  Steps(engine, 25);
  b.body->SetVelocity(b.body->TransformDirection({0, 0, speed}));
  // The spin has to match the road speed, 20 / 0.3 = 66.7 rad/s at 20 m/s. Wheels left at rest
  // would be spun up by the road and take speed from the body.
  for (auto* w : {b.front, b.rear}) w->State().omega = speed / w->radius;
  Steps(engine, 25);
}

// The spring has to push with the load its wheel carries, beyond the compression set by the target
// position. With the centre of mass 0.2 m ahead, the front carries 0.643 of 2452.5 N, about 1577
// N, which adds 1577 / 35000 = 0.045 m at the default spring.
TEST(WheelCollider, SuspensionRestsAtTargetPlusLoadOverSpring) {
  // Centre of mass 0.2 m ahead of the middle: the front carries (0.7 + 0.2) / 1.4 of it.
  for (float comZ : {0.0f, 0.2f}) {
    Engine engine;
    Ground(engine);
    Bike b = MakeBike(engine, {0, kRestY, 0});
    b.body->SetCenterOfMass({0, 0, comZ});
    Steps(engine, 200);
    const float share[2] = {(0.7f + comZ) / 1.4f, (0.7f - comZ) / 1.4f};
    WheelCollider* wheels[2] = {b.front, b.rear};
    for (int i = 0; i < 2; ++i) {
      WheelCollider& w = *wheels[i];
      const float load = 250 * kG * share[i];
      const float expected = w.targetPosition * w.suspensionDistance + load / w.spring;
      EXPECT_NEAR(w.State().compression, expected, 0.002f) << "wheel " << i << " com " << comZ;
      WheelHit hit;
      ASSERT_TRUE(w.GetGroundHit(hit));
      EXPECT_NEAR(hit.force, load, 0.02f * load);
      EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
      EXPECT_EQ(hit.collider, engine.Find("Ground")->GetComponent<Collider>());
      // The wheel sits on the ground: its centre one radius above the hit.
      Vec3 p;
      Quat q;
      w.GetWorldPose(p, q);
      EXPECT_NEAR(p.y - hit.point.y, w.radius, 0.002f);
    }
    // The loads above are static ones, so they hold only if the bike has come to rest.
    EXPECT_LT(b.body->Velocity().Length(), 1e-3f);
  }
}

TEST(WheelCollider, FreeRollLosesSpeedOnlyToRollingResistance) {
  struct Case {
    float crr;
    float speed;
  } cases[] = {{0.0f, 20}, {0.015f, 20}, {0.0f, -8}};
  for (const Case& c : cases) {
    Engine engine;
    Ground(engine, 0, {40, 1, 1000});
    // Starts 400 m back from the middle, on the side it rolls away from. At 20 m/s it covers about
    // 210 m in the whole test, well within the 1000 m of ground.
    Bike b = MakeBike(engine, {0, kRestY, -std::copysign(400.0f, c.speed)});
    b.front->rollingResistance = b.rear->rollingResistance = c.crr;
    RollAt(engine, b, c.speed);
    const float v0 = ForwardSpeed(b);
    Steps(engine, 500);  // 10 s
    const float v1 = ForwardSpeed(b);
    // Rolling resistance C·N·r on each wheel slows body and wheels together.
    const float inertia = 2 * 0.5f * 20 * 0.3f * 0.3f / (0.3f * 0.3f);
    // Turning the two wheels counts as 20 kg more to slow down, so C_rr 0.015 gives 36.8 N / 270
    // kg = 0.136 m/s², or 1.36 m/s over the 10 s.
    const float decel = c.crr * 250 * kG / (250 + inertia);
    const float expected = v0 - std::copysign(decel * 10, v0);
    // Without rolling resistance the second tolerance is zero, so a thousandth of the speed takes
    // its place.
    EXPECT_NEAR(v1, expected, std::max(0.001f * std::fabs(v0), 0.05f * decel * 10))
        << "C_rr " << c.crr << " from " << c.speed;
    EXPECT_NEAR(b.body->Position().x, 0, 0.01f) << "straight";
    EXPECT_NEAR(b.root->transform().Rotation().EulerAngles().z, 0, 1e-3f) << "roll held";
  }
}

TEST(WheelCollider, RpmFollowsTheRoadSpeedForwardAndBackward) {
  for (float speed : {20.0f, -5.0f}) {
    Engine engine;
    Ground(engine);
    Bike b = MakeBike(engine, {0, kRestY, 0});
    b.body->SetVelocity({0, 0, speed});  // the tyres spin the wheels up
    Steps(engine, 100);
    const float v = ForwardSpeed(b);
    // Uses the speed measured after the spin-up, since the wheels take some of the body's
    // momentum. One turn covers 2π · 0.3 = 1.885 m, so 20 m/s would be about 637 rpm.
    const float expected = v / (2 * kPi * 0.3f) * 60;
    for (auto* w : {b.front, b.rear}) EXPECT_NEAR(w->rpm(), expected, 0.01f * std::fabs(expected));
    EXPECT_EQ(b.front->rpm() > 0, speed > 0);
  }
}

TEST(WheelCollider, DriveTorqueAcceleratesAsTheFormulaSays) {
  Engine engine;
  Ground(engine);
  Bike b = MakeBike(engine, {0, kRestY, 0});
  b.front->rollingResistance = b.rear->rollingResistance = 0;
  Steps(engine, 50);
  b.rear->motorTorque = 200;
  // Another second under torque lets the tyres reach a steady slip before the speed is first
  // taken. The 100 steps after it last 2 s, hence the division by 2.
  Steps(engine, 50);
  const float v0 = ForwardSpeed(b);
  Steps(engine, 100);
  const float a = (ForwardSpeed(b) - v0) / 2.0f;
  // Body and both wheels are accelerated by T / r.
  const float expected = 200 / (0.3f * (250 + 2 * 0.5f * 20 * 0.3f * 0.3f / (0.3f * 0.3f)));
  EXPECT_NEAR(a, expected, 0.05f * expected);
  WheelHit hit;
  ASSERT_TRUE(b.rear->GetGroundHit(hit));
  EXPECT_LT(hit.forwardSlip, 0) << "driving slip is negative";
  ASSERT_TRUE(b.front->GetGroundHit(hit));
  EXPECT_GE(hit.forwardSlip, 0) << "the free front wheel is dragged, not driven";
}

TEST(WheelCollider, FullTorqueIsLimitedByTraction) {
  Engine engine;
  Ground(engine);
  Bike b = MakeBike(engine, {0, kRestY, 0});
  b.front->rollingResistance = b.rear->rollingResistance = 0;
  Steps(engine, 50);
  b.rear->motorTorque = 1500;
  // The wheel spins up and the slip changes during the first 20 steps, so only the last 80 are
  // summed and both means divide by 80.
  float sumA = 0, sumLimit = 0;
  float last = ForwardSpeed(b);
  for (int i = 0; i < 100; ++i) {
    Steps(engine, 1);
    const float v = ForwardSpeed(b);
    WheelHit hit;
    ASSERT_TRUE(b.rear->GetGroundHit(hit));
    if (i >= 20) {
      sumA += (v - last) / 0.02f;
      // The friction curve gives a coefficient for the current slip; times the wheel's load it is
      // the push in newtons, and over 250 kg the acceleration of the body alone.
      sumLimit += b.rear->forwardFriction.Evaluate(hit.forwardSlip) * hit.force / 250;
    }
    last = v;
  }
  // The wheel spins far faster than the road: the friction curve caps the push, which also
  // spins up the free front wheel (I / r² = 10 kg).
  EXPECT_GT(b.rear->rpm() * 2 * kPi / 60 * 0.3f, ForwardSpeed(b) * 1.5f);
  // Turns the mean back into a force and shares it among the body and the front wheel, 260 kg in
  // all. The rear wheel is left out because it slips and its spin is not tied to the road.
  const float expected = sumLimit / 80 * 250 / (250 + 10);
  EXPECT_NEAR(sumA / 80, expected, 0.03f * expected);
}

TEST(WheelCollider, BrakeStopsASpinningWheelInTheAirWithoutReversing) {
  Engine engine;
  Physics::SetGravity({0, 0, 0});
  Bike b = MakeBike(engine, {0, 50, 0});
  Steps(engine, 1);
  b.front->State().omega = 50;
  // In one step this brake could take off 2500 · 0.02 / 0.9 = 55.6 rad/s, more than the 50 there
  // are. Without a stop at zero the wheel would end up turning backward at 5.6 rad/s.
  b.front->brakeTorque = 2500;
  Steps(engine, 1);
  EXPECT_EQ(b.front->rpm(), 0);
  Steps(engine, 20);
  EXPECT_EQ(b.front->rpm(), 0);
  // A weak brake slows it by T·dt/I per step and stops it at zero too.
  b.rear->State().omega = 5;
  b.rear->brakeTorque = 10;  // I = 0.9: 0.222 rad/s per step
  Steps(engine, 1);
  EXPECT_NEAR(b.rear->State().omega, 5 - 10 * 0.02f / 0.9f, 1e-4f);
  // The remaining 4.78 rad/s are gone after 22 steps; the rest of the 40 check that the wheel
  // stays at exactly zero.
  Steps(engine, 40);
  EXPECT_EQ(b.rear->State().omega, 0);
}

TEST(WheelCollider, InTheAirNoHitConstantSpinAndMotorSpinUp) {
  Engine engine;
  Ground(engine);
  Physics::SetGravity({0, 0, 0});
  Bike b = MakeBike(engine, {0, 20, 0});
  Steps(engine, 1);
  b.front->State().omega = 10;
  Steps(engine, 50);
  WheelHit hit;
  EXPECT_FALSE(b.front->isGrounded());
  EXPECT_FALSE(b.front->GetGroundHit(hit));
  // The bike is built with no bearing damping, so a wheel touching nothing keeps its spin.
  EXPECT_NEAR(b.front->State().omega, 10, 1e-5f);
  b.rear->motorTorque = 9;  // I = 0.9 kg m²: 10 rad/s²
  Steps(engine, 50);
  EXPECT_NEAR(b.rear->State().omega, 10, 1e-3f);
  // Hanging at full extension.
  Vec3 p;
  Quat q;
  b.rear->GetWorldPose(p, q);
  // The mount is 0.2 below the body and the unloaded spring lets the wheel down by the full 0.2 of
  // travel.
  EXPECT_NEAR(p.y, 20 - 0.2f - 0.2f, 1e-3f);
  // Bearing damping slows it by exp(-rate·t), whatever the step.
  b.rear->motorTorque = 0;
  b.rear->wheelDampingRate = 0.5f;
  // Two seconds at a rate of 0.5 leave 10 · e^-1 = 3.68 rad/s.
  Steps(engine, 100);
  EXPECT_NEAR(b.rear->State().omega, 10 * std::exp(-0.5f * 2), 1e-3f);
}

// A plane tilted by `deg` about x (downhill toward -z) or about z (downhill toward -x).
Entity* Slope(Engine& engine, float deg, bool sideways) {
  Entity* g = engine.CreateEntity("Ground");
  g->transform().SetRotation(sideways ? Quat::Euler(0, 0, deg) : Quat::Euler(-deg, 0, 0));
  // Moves the box down its own tilted axis by half its thickness, so the top face passes through
  // the origin at any angle. Shifting it straight down would leave the surface slightly off.
  g->transform().SetPosition(g->transform().Rotation() * Vec3{0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->size = {400, 1, 400};
  return g;
}

TEST(WheelCollider, BrakedBikeHoldsOnASlopeAndPullsAwayUphill) {
  for (bool sideways : {false, true}) {
    Engine engine;
    Slope(engine, 10, sideways);
    // Placed just above the slope, heading uphill (or across it).
    Bike b = MakeBike(engine, {0, kRestY + 0.05f, 0});
    b.front->brakeTorque = 500;
    b.rear->brakeTorque = 2500;
    // The drop onto the slope and the settling of the springs are over before the start position
    // is taken, so the 10 s that follow measure creep alone.
    Steps(engine, 50);
    const Vec3 start = b.body->Position();
    Steps(engine, 500);
    EXPECT_LT(Distance(b.body->Position(), start), 0.01f) << (sideways ? "across" : "uphill");
    // Across the slope the bike does not face uphill, so driving off says nothing about climbing.
    if (sideways) continue;
    b.front->brakeTorque = b.rear->brakeTorque = 0;
    // Holding against 10° takes 250 · 9.81 · sin 10° = 426 N. The motor can give 600 / 0.3 = 2000
    // N at the tyre while it grips, enough to climb.
    b.rear->motorTorque = 600;
    Steps(engine, 150);
    EXPECT_GT(b.body->Position().z - start.z, 1.0f) << "pulls away uphill";
    EXPECT_GT(ForwardSpeed(b), 0.5f);
  }
}

// A wheel update that overshoots the road speed shows up as slip changing sign from one step to
// the next. The driven rear wheel has to stay negative and the dragged front one positive
// throughout.
TEST(WheelCollider, SlipKeepsItsSignAtFiftyMetresPerSecond) {
  Engine engine;
  Ground(engine, 0, {4000, 1, 4000});
  Bike b = MakeBike(engine, {0, kRestY, -1500});
  RollAt(engine, b, 50);
  b.rear->motorTorque = 150;
  int flips[2] = {0, 0};
  float last[2] = {0, 0};
  for (int i = 0; i < 200; ++i) {
    Steps(engine, 1);
    WheelCollider* wheels[2] = {b.front, b.rear};
    for (int k = 0; k < 2; ++k) {
      WheelHit hit;
      ASSERT_TRUE(wheels[k]->GetGroundHit(hit)) << "step " << i;
      ASSERT_TRUE(std::isfinite(hit.forwardSlip));
      // A negative product means the sign changed since the last step. A slip of exactly zero does
      // not count, and the first step has nothing to compare with.
      if (i > 0 && hit.forwardSlip * last[k] < 0) ++flips[k];
      last[k] = hit.forwardSlip;
    }
  }
  EXPECT_EQ(flips[0], 0) << "front";
  EXPECT_EQ(flips[1], 0) << "rear";
  EXPECT_LT(last[1], 0) << "driven";
  EXPECT_GT(last[0], 0) << "dragged";
  EXPECT_GT(ForwardSpeed(b), 50);
  EXPECT_NEAR(b.body->Position().x, 0, 0.01f);
}

// Counts the contacts that begin on the body it is attached to. Landing on the wheels must leave
// it at zero, so it stands for the chassis box alone.
struct Bumps : Component {
  int hits = 0;
  void OnCollisionEnter(const Collision&) override { ++hits; }
};

TEST(WheelCollider, OneMetreDropLandsOnTheWheels) {
  Engine engine;
  Ground(engine);
  // The hanging tyres start 0.87 m above the ground. Even with all the travel used up the body
  // would stand at 0.5, its box still 0.3 m clear.
  Bike b = MakeBike(engine, {0, kRestY + 1, 0});
  auto* bumps = b.root->AddComponent<Bumps>();
  float maxForce = 0, maxOver = -1;
  for (int i = 0; i < 150; ++i) {
    Steps(engine, 1);
    for (auto* w : {b.front, b.rear}) {
      WheelHit hit;
      if (w->GetGroundHit(hit)) maxForce = std::max(maxForce, hit.force);
      maxOver = std::max(maxOver, w->State().over);
    }
  }
  EXPECT_EQ(bumps->hits, 0) << "the chassis never touches the ground";
  // The landing has to load a single wheel with more than the whole bike's weight, 2452.5 N, yet
  // stay under the wheel's own force limit.
  EXPECT_GT(maxForce, 250 * kG);
  EXPECT_LE(maxForce, b.front->Params().maxForce);
  EXPECT_LT(maxOver, 0.02f) << "the wheel does not sink past its travel";
  EXPECT_NEAR(b.body->Position().y, kRestY, 0.02f);
  EXPECT_LT(b.body->Velocity().Length(), 0.01f);
}

TEST(WheelCollider, BadInputIsLoggedAndTakenAsZero) {
  Engine engine;
  // Has to exist before the bad values are stepped, since the checks below read what it caught.
  LogCapture log;
  Ground(engine);
  Bike b = MakeBike(engine, {0, kRestY, 0});
  Steps(engine, 20);
  b.rear->motorTorque = std::nanf("");
  b.front->steerAngle = INFINITY;
  b.front->brakeTorque = -50;
  b.front->radius = -1;
  Steps(engine, 50);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "non-finite"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad radius"));
  // The front wheel's bad value is its steer angle and the rear's its torque, yet both lines match
  // the same text. Logging on each of the 50 steps would give 100 of them.
  EXPECT_EQ(log.Count("non-finite motor"), 2) << "one line per wheel, not per step";
  EXPECT_TRUE(b.body->Position().IsFinite());
  EXPECT_LT(b.body->Velocity().Length(), 0.01f);
  EXPECT_TRUE(std::isfinite(b.rear->rpm()));
}

}  // namespace
}  // namespace km

namespace km {
namespace {

TEST(WheelCollider, SteeringTurnsTheBikeTheWayTheAngleSays) {
  for (float steer : {8.0f, -8.0f}) {
    Engine engine;
    test::Ground(engine, 0, {1000, 1, 1000});
    test::Bike b = test::MakeBike(engine, {0, kRestY, 0});
    // The turn needs 8 · tan 8° / 1.4 = 0.80 rad/s, well below this cap, so the cap does not shape
    // the result.
    b.body->SetMaxAngularVelocity(2);
    RollAt(engine, b, 8);
    b.front->steerAngle = steer;
    test::Steps(engine, 50);
    // Kinematic steering: yaw rate = v tan(steer) / wheelbase.
    const float v = test::ForwardSpeed(b);
    const float expected = v * std::tan(steer * kDeg2Rad) / 1.4f;
    // The formula assumes tyres that roll exactly where they point. Real slip makes the yaw rate
    // differ a little, hence the 15 % tolerance.
    EXPECT_NEAR(b.body->AngularVelocity().y, expected, 0.15f * std::fabs(expected)) << steer;
    EXPECT_EQ(b.body->Position().x > 0, steer > 0) << "positive steer turns right";
    // Compared as an angle difference because a tiny negative roll may read as nearly 360°.
    EXPECT_NEAR(DeltaAngle(b.root->transform().EulerAngles().z, 0), 0, 0.01f) << "no roll";
    WheelHit hit;
    ASSERT_TRUE(b.front->GetGroundHit(hit));
    // The hit is from the start of the step; the body has yawed by ~1° since.
    EXPECT_NEAR(Angle(hit.forwardDir, b.body->TransformDirection({0, 0, 1})), std::fabs(steer), 1.5f);
  }
}

}  // namespace
}  // namespace km

namespace km {
namespace {

TEST(WheelCollider, FieldsFromSceneData) {
  Engine engine;
  LogCapture log;
  test::Ground(engine);
  test::Bike b = test::MakeBike(engine, {0, kRestY, 0});
  // The keys are flat while the values live in nested friction settings: "sidewaysStiffness" ends
  // up in sidewaysFriction.stiffness. The negative spring is there on purpose.
  const auto fields = nlohmann::json::parse(
      R"({"radius": 0.35, "suspensionDistance": 0.25, "sidewaysStiffness": 2,
          "forwardExtremumSlip": 0.3, "spring": -1, "motorTorque": 12})");
  const std::string path = "Bike/Front", type = "WheelCollider";
  ReadContext ctx;
  FieldReader reader(fields, path, type, ctx);
  b.front->VisitFields(reader);
  reader.Finish();
  // Reading takes the negative spring without an error; it is caught only when the wheel is
  // stepped.
  EXPECT_TRUE(ctx.errors.empty());
  EXPECT_FALSE(log.Contains("unknown field")) << "every key is a field";
  EXPECT_EQ(b.front->radius, 0.35f);
  EXPECT_EQ(b.front->sidewaysFriction.stiffness, 2.0f);
  EXPECT_EQ(b.front->forwardFriction.extremumSlip, 0.3f);
  EXPECT_EQ(b.front->motorTorque, 12.0f);
  // The step checks the fields, logs the bad spring, writes the default back into the field and
  // fills Params from the values that passed.
  test::Steps(engine, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad spring"));
  EXPECT_EQ(b.front->spring, 35000.0f) << "a bad spring falls back to the default";
  EXPECT_NEAR(b.front->Params().radius, 0.35f, 1e-6f);
}

}  // namespace
}  // namespace km
