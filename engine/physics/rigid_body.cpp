/*
 * Holds a body's settings and passes changes, forces and velocities on to Bullet. Body() decides
 * the path: with a Bullet body in the world, velocity reads and writes go to it; otherwise the
 * stored fields answer and forces are dropped. Most settings are stored first and then pushed by
 * the world's ApplySettings, so those made before the body joins a world are kept. Position and
 * Rotation give the simulated pose even while the entity shows a drawn one.
 */
#include "engine/physics/rigid_body.h"

#include "engine/assets/registry.h"
#include "engine/core/log.h"
#include "engine/physics/body_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace km {

KM_REGISTER_COMPONENT(RigidBody);

namespace {
// Callers return on false, so a bad value leaves the old one in place.
bool CheckFinite(const RigidBody& b, Vec3 v, const char* what) {
  if (v.IsFinite()) return true;
  Log::Error(std::string("rigid body on '") + b.entity().Name() + "': non-finite " + what +
             " ignored");
  return false;
}
}  // namespace

RigidBody::RigidBody() : state_(std::make_unique<RigidBodyState>()) {}

// The world clears world_ if it goes first, so either order of destruction works. state_ is still
// alive here, which Remove needs.
RigidBody::~RigidBody() {
  if (world_) world_->Remove(this);
}

btRigidBody* RigidBody::Body() const { return state_->inWorld ? state_->body.get() : nullptr; }

// The visitor is handed the members directly, so anything it writes bypasses the setters' checks
// and is not pushed to Bullet here.
void RigidBody::VisitFields(FieldVisitor& v) {
  v.Field("mass", mass_);
  v.Field("drag", drag_);
  v.Field("angularDrag", angularDrag_);
  v.Field("maxAngularVelocity", maxAngularVelocity_);
  v.Field("centerOfMass", centerOfMass_);
  v.Field("useGravity", useGravity_);
  v.Field("isKinematic", isKinematic_);
  v.Field("canSleep", canSleep_);
  v.Field("freezeRotationX", freeze_[0]);
  v.Field("freezeRotationY", freeze_[1]);
  v.Field("freezeRotationZ", freeze_[2]);
  v.Field("velocity", velocity_);
  v.Field("angularVelocity", angularVelocity_);
}

void RigidBody::OnEnable() { PhysicsWorld::Of(engine()).Add(this); }

void RigidBody::OnDisable() {
  if (world_) world_->Remove(this);
}

void RigidBody::SetMass(float kg) {
  if (!std::isfinite(kg) || kg <= 0) {
    Log::Error("rigid body on '" + entity().Name() + "': mass " + std::to_string(kg) +
               " is not positive; keeping " + std::to_string(mass_));
    return;
  }
  mass_ = kg;
  if (world_) world_->ApplySettings(this);
}

Vec3 RigidBody::Velocity() const {
  if (auto* b = Body()) return FromBt(b->getLinearVelocity());
  return velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
  if (!CheckFinite(*this, v, "velocity")) return;
  velocity_ = v;
  if (auto* b = Body()) {
    b->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake a sleeping body; any other must, or Bullet would leave it at
    // rest.
    if (v.SqrLength() > 0) b->activate(true);
  }
}

Vec3 RigidBody::AngularVelocity() const {
  if (auto* b = Body()) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
  if (!CheckFinite(*this, w, "angular velocity")) return;
  angularVelocity_ = w;
  if (auto* b = Body()) {
    b->setAngularVelocity(ToBt(w));
    if (w.SqrLength() > 0) b->activate(true);
  }
}

// Not pushed to Bullet: the world reads the limit when it clamps the spin after a step.
void RigidBody::SetMaxAngularVelocity(float w) {
  if (!std::isfinite(w) || w < 0) {
    Log::Error("rigid body on '" + entity().Name() + "': bad maximum angular velocity ignored");
    return;
  }
  maxAngularVelocity_ = w;
}

void RigidBody::SetCenterOfMass(Vec3 local) {
  if (!CheckFinite(*this, local, "centre of mass")) return;
  if (local == centerOfMass_) return;  // the ride sets it every frame
  Vec3 previous = centerOfMass_;
  centerOfMass_ = local;
  // centerOfMass_ must already hold the new value here, as the world shifts the body by its
  // difference from previous.
  if (world_) world_->ApplyCenterOfMass(this, previous);
}

Vec3 RigidBody::WorldCenterOfMass() const {
  if (auto* b = Body()) return FromBt(b->getCenterOfMassPosition());
  return TransformPoint(centerOfMass_);
}

void RigidBody::SetUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  if (world_) world_->ApplySettings(this);
}

void RigidBody::SetKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  if (world_) world_->ApplySettings(this);
}

void RigidBody::SetDrag(float d) {
  if (!std::isfinite(d) || d < 0) return Log::Error("rigid body: bad drag ignored");
  drag_ = d;
  if (world_) world_->ApplySettings(this);
}

void RigidBody::SetAngularDrag(float d) {
  if (!std::isfinite(d) || d < 0) return Log::Error("rigid body: bad angular drag ignored");
  angularDrag_ = d;
  if (world_) world_->ApplySettings(this);
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
  freeze_[0] = x, freeze_[1] = y, freeze_[2] = z;
  // The angles to hold are those of this moment, taken from the simulated pose; calling again
  // captures them anew.
  state_->frozenEuler = Rotation().EulerAngles();
  if (world_) world_->ApplySettings(this);
}

void RigidBody::SetCanSleep(bool on) {
  canSleep_ = on;
  if (world_) world_->ApplySettings(this);
}

bool RigidBody::IsSleeping() const {
  auto* b = Body();
  return b && !b->isActive();
}

void RigidBody::WakeUp() {
  if (auto* b = Body()) b->activate(true);
}

namespace {
// The entity shows a drawn pose no one has moved since.
bool ShowsDrawnPose(const RigidBody& b) {
  const RigidBodyState& s = b.InternalState();
  return s.showingDrawn && PoseStamp(b.entity()) == s.poseStamp;
}
}  // namespace

Vec3 RigidBody::Position() const {
  return ShowsDrawnPose(*this) ? state_->curPosition : transform().Position();
}
Quat RigidBody::Rotation() const {
  return ShowsDrawnPose(*this) ? state_->curRotation : transform().Rotation();
}

// Bullet wants the point relative to the centre of mass. With no linear velocity, a spin of (0, 2,
// 0) and a point 1 m along x from the centre give (0, 0, -2).
Vec3 RigidBody::GetPointVelocity(Vec3 p) const {
  if (auto* b = Body()) return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
  return velocity_ + Cross(angularVelocity_, p - WorldCenterOfMass());
}

void RigidBody::AddForce(Vec3 f) {
  if (!CheckFinite(*this, f, "force")) return;
  if (auto* b = Body()) b->applyCentralForce(ToBt(f)), b->activate(true);
}

void RigidBody::AddForceAtPosition(Vec3 f, Vec3 p) {
  if (!CheckFinite(*this, f, "force") || !CheckFinite(*this, p, "position")) return;
  // The arm runs from the centre of mass: a force of (0, 10, 0) applied 2 m along x also adds a
  // torque of (0, 0, 20).
  if (auto* b = Body()) b->applyForce(ToBt(f), ToBt(p) - b->getCenterOfMassPosition()), b->activate(true);
}

void RigidBody::AddTorque(Vec3 t) {
  if (!CheckFinite(*this, t, "torque")) return;
  if (auto* b = Body()) b->applyTorque(ToBt(t)), b->activate(true);
}

void RigidBody::AddImpulse(Vec3 j) {
  if (!CheckFinite(*this, j, "impulse")) return;
  // Bullet divides by the mass, so an impulse of 10 on 2 kg adds 5 m/s; the stored velocity_ is
  // not touched.
  if (auto* b = Body()) b->applyCentralImpulse(ToBt(j)), b->activate(true);
}

void RigidBody::AddImpulseAtPosition(Vec3 j, Vec3 p) {
  if (!CheckFinite(*this, j, "impulse") || !CheckFinite(*this, p, "position")) return;
  if (auto* b = Body()) b->applyImpulse(ToBt(j), ToBt(p) - b->getCenterOfMassPosition()), b->activate(true);
}

}  // namespace km
