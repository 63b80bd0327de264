/*
 * Holds a wheel's settings and inputs and hands the physics step a checked copy of them. Before
 * the solver runs, the world calls SyncParams for wheels on dynamic bodies; it repairs bad fields,
 * scales lengths and fills params_. The step then works with params_ and state_, and rpm,
 * GetGroundHit and GetWorldPose report from the state_ it left. OnDisable resets state_, so
 * nothing of the old contact or spin survives until the wheel is enabled again.
 */
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/assets/registry.h"
#include "engine/core/log.h"
#include "engine/physics/body_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace km {

KM_REGISTER_COMPONENT(WheelCollider);

namespace {
// Names are literals: visitors may keep them.
void CurveFields(FieldVisitor& v, const char* const names[5], WheelFrictionCurve& c) {
  v.Field(names[0], c.extremumSlip);
  v.Field(names[1], c.extremumValue);
  v.Field(names[2], c.asymptoteSlip);
  v.Field(names[3], c.asymptoteValue);
  v.Field(names[4], c.stiffness);
}
constexpr const char* kForwardNames[5] = {"forwardExtremumSlip", "forwardExtremumValue",
                                          "forwardAsymptoteSlip", "forwardAsymptoteValue",
                                          "forwardStiffness"};
constexpr const char* kSidewaysNames[5] = {"sidewaysExtremumSlip", "sidewaysExtremumValue",
                                           "sidewaysAsymptoteSlip", "sidewaysAsymptoteValue",
                                           "sidewaysStiffness"};

float Checked(float v, float fallback, float lo, const char* what, const std::string& who) {
  // NaN and infinity fail isfinite, and the bound itself passes: a damper of 0 is kept, while a
  // radius of 0 becomes 0.5.
  if (std::isfinite(v) && v >= lo) return v;
  Log::Error("wheel collider on '" + who + "': bad " + what + " " + std::to_string(v) +
             ", using " + std::to_string(fallback));
  return fallback;
}

WheelFrictionCurve CheckedCurve(const WheelFrictionCurve& c, const WheelFrictionCurve& fallback,
                                const std::string& who) {
  // The slips must be positive and rise strictly, so 0.4 followed by 0.4 is rejected. One bad
  // number replaces the whole curve, not just that number.
  bool ok = std::isfinite(c.extremumSlip) && std::isfinite(c.extremumValue) &&
            std::isfinite(c.asymptoteSlip) && std::isfinite(c.asymptoteValue) &&
            std::isfinite(c.stiffness) && c.extremumSlip > 0 && c.asymptoteSlip > c.extremumSlip &&
            c.extremumValue >= 0 && c.asymptoteValue >= 0 && c.stiffness >= 0;
  if (ok) return c;
  Log::Error("wheel collider on '" + who + "': bad friction curve, using the default one");
  return fallback;
}
}  // namespace

WheelCollider::~WheelCollider() {
  // The engine may already be gone, and GetService, unlike Of, does not make a world just to leave
  // it.
  if (auto* e = Engine::CurrentOrNull())
    if (auto* w = e->GetService<PhysicsWorld>()) w->Remove(this);
}

void WheelCollider::VisitFields(FieldVisitor& v) {
  v.Field("center", center);
  v.Field("radius", radius);
  v.Field("suspensionDistance", suspensionDistance);
  v.Field("spring", spring);
  v.Field("damper", damper);
  v.Field("targetPosition", targetPosition);
  v.Field("mass", mass);
  v.Field("rollingResistance", rollingResistance);
  v.Field("wheelDampingRate", wheelDampingRate);
  CurveFields(v, kForwardNames, forwardFriction);
  CurveFields(v, kSidewaysNames, sidewaysFriction);
  v.Field("motorTorque", motorTorque);
  v.Field("brakeTorque", brakeTorque);
  v.Field("steerAngle", steerAngle);
}

void WheelCollider::OnEnable() { PhysicsWorld::Of(engine()).Add(this); }

void WheelCollider::OnDisable() {
  if (auto* w = engine().GetService<PhysicsWorld>()) w->Remove(this);
  state_ = WheelState{};
}

RigidBody* WheelCollider::AttachedRigidbody() const {
  // Starts at the wheel's own entity and climbs; a disabled body is passed over and the search
  // goes on upwards.
  for (Entity* e = &entity(); e; e = e->Parent())
    if (auto* b = e->GetComponent<RigidBody>(); b && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

void WheelCollider::SyncParams() {
  const std::string& who = entity().Name();
  // Bad shape values are put right in the fields, so they are reported once.
  radius = Checked(radius, 0.5f, 1e-3f, "radius", who);
  suspensionDistance = Checked(suspensionDistance, 0.3f, 0, "suspension distance", who);
  spring = Checked(spring, 35000, 0, "spring", who);
  damper = Checked(damper, 4500, 0, "damper", who);
  mass = Checked(mass, 20, 1e-3f, "mass", who);
  rollingResistance = Checked(rollingResistance, 0.01f, 0, "rolling resistance", who);
  wheelDampingRate = Checked(wheelDampingRate, 0.2f, 0, "damping rate", who);
  if (!std::isfinite(targetPosition)) targetPosition = 0.5f;
  targetPosition = Clamp01(targetPosition);
  forwardFriction = CheckedCurve(forwardFriction, WheelFrictionCurve{0.4f, 1, 0.8f, 0.5f, 1}, who);
  sidewaysFriction = CheckedCurve(sidewaysFriction, WheelFrictionCurve{0.2f, 1, 0.5f, 0.75f, 1}, who);

  // Inputs change every step: a bad one is taken as 0 for that step, logged once per run of
  // bad steps.
  bool bad = !std::isfinite(motorTorque) || !std::isfinite(brakeTorque) || !std::isfinite(steerAngle);
  if (bad && !warnedInput_)
    Log::Error("wheel collider on '" + who + "': non-finite motor, brake or steer input taken as 0");
  warnedInput_ = bad;
  params_.motorTorque = std::isfinite(motorTorque) ? motorTorque : 0;
  // A negative brake torque counts as 0 and is not logged.
  params_.brakeTorque = std::isfinite(brakeTorque) ? std::max(0.0f, brakeTorque) : 0;
  params_.steerAngle = std::isfinite(steerAngle) ? steerAngle : 0;

  // Only lengths follow the scale, by its vertical part without the sign; spring, damper and mass
  // stay as set.
  const float scale = std::fabs(transform().LossyScale().y);
  params_.radius = radius * scale;
  params_.suspensionDistance = suspensionDistance * scale;
  params_.spring = spring;
  params_.damper = damper;
  params_.targetPosition = targetPosition;
  params_.mass = mass;
  params_.rollingResistance = rollingResistance;
  params_.dampingRate = wheelDampingRate;
  params_.forward = forwardFriction;
  params_.sideways = sidewaysFriction;
  // Uses the scaled distance. The fallback values at scale 1 give 4 * 35000 * 0.3 + 2 * 4500 =
  // 51000.
  params_.maxForce = 4 * spring * params_.suspensionDistance + 2 * damper;
  // The anchor in the body entity's frame (rotation and position, no scale).
  if (RigidBody* b = AttachedRigidbody()) {
    const Transform& bt = b->transform();
    // This is the frame BeforeSolver rebuilds from the Bullet body. Without an attached body the
    // previous anchor stays.
    params_.anchor = bt.Rotation().Inverse() * (transform().TransformPoint(center) - bt.Position());
  }
}

// omega is in radians per second: 2 * pi is one turn a second, which gives 60.
float WheelCollider::rpm() const { return state_.omega * 60.0f / (2 * kPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // In the air, hit is left untouched, so callers must look at the result first.
  if (!state_.grounded) return false;
  hit.point = state_.point;
  hit.normal = state_.normal;
  hit.forwardDir = state_.forwardDir;
  hit.sidewaysDir = state_.sidewaysDir;
  hit.force = state_.load;
  hit.forwardSlip = state_.forwardSlip;
  hit.sidewaysSlip = state_.sidewaysSlip;
  hit.collider = nullptr;
  if (state_.ground)
    if (auto* info = static_cast<const ObjectInfo*>(state_.ground->getUserPointer())) {
      if (info->collider) {
        hit.collider = info->collider;
      } else if (info->body) {
        // A body's colliders share one compound, so the part index picks the one touched. An index
        // out of range falls back to the first child, and with no children the collider stays
        // null.
        const auto& ch = info->body->InternalState().children;
        int i = state_.groundPart;
        if (!ch.empty()) hit.collider = ch[i >= 0 && size_t(i) < ch.size() ? size_t(i) : 0];
      }
    }
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const float scale = std::fabs(transform().LossyScale().y);
  const float d = suspensionDistance * scale;
  RigidBody* b = AttachedRigidbody();
  Quat frame = b ? b->transform().Rotation() : transform().Rotation();  // as drawn
  Vec3 up = frame * Vec3::Up();
  // The wheel hangs below its anchor by the travel left: 0.3 with 0.1 compressed gives 0.2, and in
  // the air the full 0.3.
  float travel = state_.grounded ? d - state_.compression : d;
  position = transform().TransformPoint(center) - up * travel;
  // Applied right to left: the wheel spins about its axle, then steers about up, then turns with
  // the body. Another order would tilt the axle as it spins.
  rotation = frame * Quat::AngleAxis(steerAngle, Vec3::Up()) *
             Quat::AngleAxis(state_.spinAngle, Vec3::Right());
}

}  // namespace km
