#include "engine/physics/wheel_model.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/physics/exact_ray.h"

namespace km {

namespace {

constexpr float kMaxNormalTilt = 0.17365f;  // cos 80°: steeper hits are walls, not ground
constexpr float kSlipEpsilon = 0.5f;        // m/s, keeps slips finite at a standstill
constexpr float kRestSpeed = 0.1f;          // m/s, below it a wheel counts as resting
constexpr float kRestTime = 0.3f;           // s of rest without drive before the hold
constexpr float kReleaseSpeed = 0.5f;       // m/s, a push this hard breaks the hold
constexpr int kPasses = 40;

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), self_(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self_ || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      return false;
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    // Boxes and spheres are tested exactly here; Bullet only sees the other shapes.
    ExactRayHit hit;
    auto* self = const_cast<WheelRay*>(this);
    switch (ExactRayTest(*o, m_rayFromWorld, m_rayToWorld, m_closestHitFraction, hit)) {
      case ExactRayResult::Hit:
        self->m_closestHitFraction = hit.fraction;
        self->m_collisionObject = o;
        self->m_hitNormalWorld = hit.normal;
        self->m_hitPointWorld = m_rayFromWorld.lerp(m_rayToWorld, hit.fraction);
        self->part = hit.child;
        return false;
      case ExactRayResult::Miss:
        return false;
      default:
        return true;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  const btCollisionObject* self_;
  int part = -1;
};

float Finite0(float v) { return std::isfinite(v) ? v : 0.0f; }
float Sgn(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Per-wheel values of one step that the passes share.
struct Contact {
  btVector3 point, latPoint, normal, l, a;
  btVector3 groundVelocity{0, 0, 0};
  float kx = 0, ky = 0, kn = 0;  // inverse effective masses along l, a (at latPoint), n
  float radius = 0;
  float softness = 0, bias = 0, maxNormal = 0;
  float muX = 0, muY = 0;
};

// The slip at which the curve's rising part gives `mu`; the slip seen (at least the extremum
// slip) when `mu` reaches the peak.
float WorkingSlip(const WheelFrictionCurve& c, float mu, float seen) {
  const float peak = c.extremumValue * c.stiffness;
  if (!(peak > 0)) return std::fabs(seen);
  if (mu >= peak * 0.999f) return std::max(c.extremumSlip, std::fabs(seen));
  const float t = 1 - std::sqrt(std::max(0.0f, 1 - mu / peak));
  return c.extremumSlip * t;
}

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  const float xe = std::max(extremumSlip, 1e-4f);
  const float xa = std::max(asymptoteSlip, xe + 1e-4f);
  float y;
  if (!std::isfinite(s) || s >= xa) {
    y = asymptoteValue;
  } else if (s <= xe) {
    float t = s / xe;
    y = extremumValue * t * (2 - t);
  } else {
    float u = (s - xe) / (xa - xe);
    y = extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
  }
  return std::max(0.0f, y * stiffness);
}

void StepWheels(btCollisionWorld& world, btRigidBody& body, const btTransform& frame,
                WheelParams* const* params, WheelState* const* states, int count, float dt) {
  if (count <= 0 || !(dt > 0)) return;
  const float im = body.getInvMass();
  if (!(im > 0)) return;
  bool drive = false;
  for (int i = 0; i < count; ++i) drive = drive || Finite0(params[i]->motorTorque) != 0;
  if (!body.isActive()) {
    if (!drive) return;
    body.activate(true);
  }

  const btMatrix3x3& basis = frame.getBasis();
  const btVector3 right = basis.getColumn(0), up = basis.getColumn(1), fwd = basis.getColumn(2);
  const btVector3 com = body.getCenterOfMassPosition();
  // This step's gravity and forces, which Bullet integrates after the wheels.
  const btVector3 dv = body.getTotalForce() * im * dt;
  const btVector3 dw = body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt;
  auto velocityAt = [&](const btVector3& p) {
    return body.getLinearVelocity() + dv + (body.getAngularVelocity() + dw).cross(p - com);
  };
  float g = body.getGravity().length();
  if (g < 9.81f) g = 9.81f;
  const float staticLoad = g / im / float(count);

  Contact contacts[8];
  const int n = std::min(count, 8);
  for (int i = 0; i < n; ++i) {
    const WheelParams& P = *params[i];
    WheelState& S = *states[i];
    Contact& C = contacts[i];
    const float r = P.radius > 1e-3f ? P.radius : 1e-3f;
    const float D = std::max(0.0f, P.suspensionDistance);
    const float I = 0.5f * std::max(P.mass, 1e-3f) * r * r;
    C.radius = r;
    S.inertia = I;
    S.accumX = S.accumY = S.accumStop = S.accumN = 0;
    S.locked = false;
    S.brakeSurplus = 0;

    // 1. Cast from one radius above the top of the travel, so a kerb is still found.
    const btVector3 origin = frame * btVector3(P.anchor.x, P.anchor.y, P.anchor.z);
    const btVector3 from = origin + up * r;
    const btVector3 to = origin - up * (D + r);
    WheelRay ray(from, to, &body);
    world.rayTest(from, to, ray);
    S.grounded = ray.hasHit() && ray.m_hitNormalWorld.dot(up) > kMaxNormalTilt;

    const float motor = Finite0(P.motorTorque);
    const float brake = std::max(0.0f, Finite0(P.brakeTorque));
    float omega = Finite0(S.omega);
    omega += motor * dt / I;

    if (!S.grounded) {
      S.ground = nullptr;
      S.groundPart = -1;
      S.compression = 0;
      S.over = 0;
      S.load = 0;
      S.forwardSlip = S.sidewaysSlip = 0;
      S.slidX = S.slidY = 0;
      S.holding = false;
      S.restTime = 0;
      if (brake * dt >= std::fabs(omega) * I) omega = 0;
      else omega -= Sgn(omega) * brake * dt / I;
      omega *= std::exp(-std::max(0.0f, P.dampingRate) * dt);
      S.omega = omega;
      continue;
    }

    // 2. Suspension: an implicit spring-damper along the ground normal, solved in the passes
    // below together with the tyres.
    const btVector3 nrm = ray.m_hitNormalWorld.normalized();
    const btVector3 p = ray.m_hitPointWorld;
    const float hit = ray.m_closestHitFraction * (D + 2 * r) - r;  // from the top of the travel
    const float travel = hit - r;
    const float x = D - travel;  // compression, beyond D when bottomed out
    S.over = x - D;
    const float xc = std::clamp(x, 0.0f, D);
    S.compression = xc;
    S.ground = ray.m_collisionObject;
    S.groundPart = ray.part;
    C.groundVelocity = btVector3(0, 0, 0);
    if (auto* gb = btRigidBody::upcast(ray.m_collisionObject))
      C.groundVelocity = gb->getVelocityInLocalPoint(p - gb->getCenterOfMassPosition());
    C.point = p;
    C.normal = nrm;
    C.kn = body.computeImpulseDenominator(p, nrm);
    const float k = std::max(0.0f, P.spring), c = std::max(0.0f, P.damper);
    // Softness and bias of the implicit form (stable for any stiffness at this step).
    C.softness = k * dt + c > 0 ? 1 / (dt * (k * dt + c)) : 1e9f;
    const float xt = std::clamp(P.targetPosition, 0.0f, 1.0f) * D;
    C.bias = k * dt + c > 0 ? k * (xc - xt) / (k * dt + c) : 0;
    C.maxNormal = std::max(0.0f, P.maxForce) * dt;
    // The tyre's grip comes from last step's load until this step's is solved.
    const float load = std::min(S.load, 3 * staticLoad);

    // 3. Contact frame.
    const float st = Finite0(P.steerAngle) * 0.017453293f;
    const btVector3 wheelFwd = fwd * std::cos(st) + right * std::sin(st);
    btVector3 axle = right * std::cos(st) - fwd * std::sin(st);
    btVector3 a = axle - nrm * axle.dot(nrm);
    a = a.length2() > 1e-6f ? a.normalized() : nrm.cross(wheelFwd).normalized();
    btVector3 l = a.cross(nrm);
    if (l.dot(wheelFwd) < 0) l = -l;
    C.l = l;
    C.a = a;
    C.latPoint = p + up * (com - p).dot(up);
    C.kx = body.computeImpulseDenominator(C.latPoint, l);
    C.ky = body.computeImpulseDenominator(C.latPoint, a);

    // 4. Spin: rolling resistance and brake never reverse it.
    const float rr = std::max(0.0f, P.rollingResistance) * load * r * dt / I;
    omega = Sgn(omega) * std::max(0.0f, std::fabs(omega) - rr);
    const float lockTorque = std::fabs(omega) * I / dt;
    if (brake > 0 && brake >= lockTorque) {
      omega = 0;
      S.locked = true;
      S.brakeSurplus = (brake - lockTorque) * dt / r;
    } else if (brake > 0) {
      omega -= Sgn(omega) * brake * dt / I;
    }

    // 5. Grip. Below the extremum slip the tyre grips up to the curve's peak (the contact
    // sticks); once it slid past it last step, it gives the curve's value at that slip.
    const btVector3 v = velocityAt(C.latPoint) - C.groundVelocity;
    const float vx = v.dot(l), vy = v.dot(a);
    C.muX = std::fabs(S.slidX) > P.forward.extremumSlip ? P.forward.Evaluate(S.slidX)
                                                        : P.forward.Evaluate(P.forward.extremumSlip);
    C.muY = std::fabs(S.slidY) > P.sideways.extremumSlip ? P.sideways.Evaluate(S.slidY)
                                                         : P.sideways.Evaluate(P.sideways.extremumSlip);

    // Standstill: pin the contact once the wheel rests without drive (or locks braked).
    const bool resting = std::fabs(vx) < kRestSpeed && std::fabs(omega * r) < kRestSpeed &&
                         std::fabs(vy) < kRestSpeed;
    if (drive || std::fabs(vx) > kReleaseSpeed || std::fabs(vy) > kReleaseSpeed) {
      S.holding = false;
      S.restTime = 0;
    } else if (resting) {
      S.restTime += dt;
      if (!S.holding && (S.restTime >= kRestTime || S.locked)) {
        S.holding = true;
        S.holdPoint = {p.x(), p.y(), p.z()};
      }
    } else {
      S.restTime = 0;
    }
    if (S.holding) {
      omega = 0;
      const float peak = std::max(P.forward.extremumValue * P.forward.stiffness,
                                  P.sideways.extremumValue * P.sideways.stiffness);
      C.muX = C.muY = peak;
    }
    S.omega = omega;
  }

  // 7. Tyre impulses as bounded velocity constraints, a few passes so the wheels settle
  // together (they couple through the body's pitch and yaw). The tyre impulses act at the
  // height of the centre of mass: driving and braking do not pitch the body (no wheelies or
  // stoppies) and the in-line constraints do not fight each other through the pitch.
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int i = 0; i < n; ++i) {
      WheelState& S = *states[i];
      if (!S.grounded) continue;
      const Contact& C = contacts[i];
      const float r = C.radius, I = S.inertia;
      {
        const float vn = (velocityAt(C.point) - C.groundVelocity).dot(C.normal);
        float add = -(vn - C.bias + C.softness * S.accumN) / (C.kn + C.softness);
        float next = std::clamp(S.accumN + add, 0.0f, C.maxNormal);
        add = next - S.accumN;
        S.accumN = next;
        if (add != 0) body.applyImpulse(C.normal * add, C.point - com);
        const float load = std::min(S.accumN / dt, 3 * staticLoad);
        S.maxX = C.muX * load * dt;
        S.maxY = C.muY * load * dt;
      }
      // Hard stop at full compression: no further closing along the normal.
      if (S.over > -0.005f) {
        const float vn = (velocityAt(C.point) - C.groundVelocity).dot(C.normal);
        const float target = std::min(std::max(S.over, 0.0f) * 0.2f / dt, 2.0f);
        float add = (target - vn) / C.kn;
        float next = std::max(0.0f, S.accumStop + add);
        add = next - S.accumStop;
        S.accumStop = next;
        if (add != 0) body.applyImpulse(C.normal * add, C.point - com);
      }
      const btVector3 vLat = velocityAt(C.latPoint) - C.groundVelocity;
      float vx = vLat.dot(C.l), vy = vLat.dot(C.a);
      float x = S.accumX, y = S.accumY, limitX = S.maxX;
      if (S.holding) {
        x -= vx / C.kx;
      } else if (S.locked) {
        limitX = std::min(S.brakeSurplus, S.maxX);
        x -= vx / C.kx;
      } else {
        x += (S.omega * r - vx) / (C.kx + r * r / I);
      }
      y -= vy / C.ky;
      y = std::clamp(y, -S.maxY, S.maxY);
      // Friction ellipse: grip shared between driving and cornering, the cornering first.
      // Scaling both impulses down together let a driven wheel give up side grip in
      // proportion to the drive it was asked for: with the throttle held the rear lost side
      // grip the front kept, and a tap of steering at speed spun the bike out.
      if (limitX > 0 && S.maxY > 0) {
        const float side = y / S.maxY;
        const float room2 = limitX * limitX * std::max(0.0f, 1 - side * side);
        if (x * x > room2) x = std::copysign(std::sqrt(room2), x);
      } else {
        x = std::clamp(x, -limitX, limitX);
      }
      const float ddx = x - S.accumX, ddy = y - S.accumY;
      S.accumX = x;
      S.accumY = y;
      if (ddx != 0) {
        body.applyImpulse(C.l * ddx, C.latPoint - com);
        if (!S.locked && !S.holding) S.omega -= ddx * r / I;
      }
      if (ddy != 0) body.applyImpulse(C.a * ddy, C.latPoint - com);
    }
  }

  // 8. Outputs.
  for (int i = 0; i < count; ++i) {
    WheelState& S = *states[i];
    if (!std::isfinite(S.omega)) S.omega = 0;
    S.spinAngle = std::fmod(S.spinAngle + S.omega * dt * 57.29578f, 360.0f);
    if (i < n && S.grounded) {
      const Contact& C = contacts[i];
      S.load = S.accumN / dt;
      // The slip left after the tyre impulses, and the slip the tyre works at: on the rising
      // part of the curve where it gives the force it transmits, past it when saturated.
      const btVector3 v = velocityAt(C.latPoint) - C.groundVelocity;
      const float vx = v.dot(C.l), vy = v.dot(C.a);
      S.slidX = S.holding ? 0 : (S.omega * C.radius - vx) / std::max(std::fabs(vx), kSlipEpsilon);
      S.slidY = S.holding ? 0 : std::atan(vy / (std::fabs(vx) + kSlipEpsilon));
      const float loadDt = std::max(S.accumN, 1e-9f);
      S.forwardSlip = -Sgn(S.accumX) * WorkingSlip(params[i]->forward,
                                                   std::fabs(S.accumX) / loadDt, S.slidX);
      S.sidewaysSlip = -Sgn(S.accumY) * WorkingSlip(params[i]->sideways, std::fabs(S.accumY) / loadDt, S.slidY);
      S.point = {C.point.x(), C.point.y(), C.point.z()};
      S.normal = {C.normal.x(), C.normal.y(), C.normal.z()};
      S.forwardDir = {C.l.x(), C.l.y(), C.l.z()};
      S.sidewaysDir = {C.a.x(), C.a.y(), C.a.z()};
    }
  }
}

}  // namespace km
