#pragma once
// The wheel model without entities: a suspension ray and a tyre acting on one Bullet body.
// WheelCollider feeds it from its fields; the benchmarks and the long soak run it on a bare
// Bullet world.
#include "engine/math/quat.h"

class btCollisionWorld;
class btRigidBody;
class btCollisionObject;
class btTransform;

namespace km {

// Tyre force coefficient against slip: rises from (0, 0) to the extremum with zero slope
// there, eases to the asymptote, flat beyond it; all times `stiffness`.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;
};

struct WheelParams {
  // In the frame passed to StepWheels: the wheel centre at the top of its travel.
  Vec3 anchor;
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;
  float mass = 20;
  float rollingResistance = 0.01f;
  float dampingRate = 0.2f;
  WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;  // degrees
  float maxForce = 42000;  // N, the suspension force never exceeds it
};

struct WheelState {
  float omega = 0;       // rad/s, + rolling forward
  float spinAngle = 0;   // degrees
  bool grounded = false;
  Vec3 point, normal, forwardDir, sidewaysDir;
  float load = 0;        // N
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  float slidX = 0, slidY = 0;  // slips left after the last step's tyre impulses
  float compression = 0;  // m
  const btCollisionObject* ground = nullptr;
  int groundPart = -1;   // compound child (or triangle) the ray hit
  // Standstill hold: the contact is pinned while the wheel rests without drive.
  float restTime = 0;
  bool holding = false;
  Vec3 holdPoint;
  // Scratch of one step.
  float accumX = 0, accumY = 0, accumStop = 0, accumN = 0;
  float maxX = 0, maxY = 0;
  float brakeSurplus = 0;
  float inertia = 1;
  float over = 0;  // compression beyond the travel (m)
  bool locked = false;
};

// One step of `count` wheels (up to 8; more are left alone) on `body`, before the world's
// own step (call it from a pre-tick callback or just before stepSimulation). `frame` is the
// world pose of the frame the wheel anchors are given in. Rays skip `body` and objects
// without contact response (triggers).
void StepWheels(btCollisionWorld& world, btRigidBody& body, const btTransform& frame,
                WheelParams* const* params, WheelState* const* states, int count, float dt);

}  // namespace km
