#include "engine/physics/physics_world.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/physics/body_state.h"
#include "engine/physics/contacts.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace km {

namespace {

// Changes of the entity's pose or of any parent's (reparenting aside).
uint64_t PoseStamp(const Entity& e) {
  uint64_t s = 0;
  for (const Entity* x = &e; x; x = x->Parent()) s = s * 1315423911u + x->transform().ChangeCount() + 1;
  return s;
}

btTransform EntityPose(const Entity& e) {
  return btTransform(ToBt(e.transform().Rotation()), ToBt(e.transform().Position()));
}

Vec3 AbsScale(const Entity& e) {
  Vec3 s = e.transform().LossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Only pairs with a moving body in them are worth testing; a body never touches its own
// colliders.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* ia = static_cast<ObjectInfo*>(a->getUserPointer());
    auto* ib = static_cast<ObjectInfo*>(b->getUserPointer());
    if (ia && ib && ia->body && ia->body == ib->body) return false;
    auto moving = [](const btCollisionObject* o, const ObjectInfo* i) {
      return !o->isStaticOrKinematicObject() || (i && i->trigger && i->body);
    };
    return moving(a, ia) || moving(b, ib);
  }
};

}  // namespace

struct ColliderEntry {
  Collider* collider = nullptr;
  ColliderShape shape;
  Vec3 builtScale;
  bool needBuild = true;
  RigidBody* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  ObjectInfo info;
  bool inWorld = false;
  uint64_t stamp = 0;
};

struct PhysicsWorld::Impl {
  PhysicsWorld* self = nullptr;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::unordered_map<Collider*, ColliderEntry*> colliderIndex;
  std::vector<RigidBody*> bodies;
  std::vector<WheelCollider*> wheels;
  ContactTracker contacts;
  float dt = 0.02f;
  // Scratch kept between steps so a steady step allocates nothing.
  std::vector<WheelParams*> wheelParams;
  std::vector<WheelState*> wheelStates;

  void MakeWorld(Vec3 gravity) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), &config);
    world->setGravity(ToBt(gravity));
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->setInternalTickCallback(&PreTick, this, true);
  }

  static void PreTick(btDynamicsWorld* w, btScalar timeStep) {
    static_cast<Impl*>(w->getWorldUserInfo())->BeforeSolver(float(timeStep));
  }
  void BeforeSolver(float step);
  void AfterStep();
  void Restructure();
  void BuildBody(RigidBody* b);
  void RemoveBody(RigidBody* b);
  void RemoveEntry(ColliderEntry& e);
  RigidBody* OwnerOf(Collider* c) const;
  void Enforce(RigidBody* b);
  void WriteEntity(RigidBody* b);
  void ApplySettings(RigidBody* b);
};

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->MakeWorld(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
  if (hook_) engine_->RemoveStageHook(hook_);
  // Components that outlive the service must not call back into it.
  for (auto& e : impl_->colliders) {
    impl_->RemoveEntry(*e);
    e->collider->world_ = nullptr;
    e->collider->attached_ = nullptr;
  }
  for (RigidBody* b : impl_->bodies) {
    impl_->RemoveBody(b);
    b->world_ = nullptr;
  }
  impl_->world.reset();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.GetService<PhysicsWorld>()) return *w;
  auto& w = engine.EmplaceService<PhysicsWorld>(engine);
  w.hook_ = engine.AddStageHook(Stage::PhysicsStep,
                                [&w, &engine] { w.Step(float(engine.time().fixedDeltaTime)); });
  engine.SceneLoaded().AddListener([&engine](Scene&) {
    if (auto* pw = engine.GetService<PhysicsWorld>()) pw->Rebuild();
  });
  return w;
}

btDiscreteDynamicsWorld* PhysicsWorld::Bullet() { return impl_->world.get(); }

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!g.IsFinite()) return Log::Error("physics: non-finite gravity ignored");
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  for (RigidBody* b : impl_->bodies) ApplySettings(b);
}

void PhysicsWorld::Rebuild() {
  Sync();
  for (auto& e : impl_->colliders) impl_->RemoveEntry(*e);
  for (RigidBody* b : impl_->bodies) impl_->RemoveBody(b);
  impl_->contacts.Clear();
  impl_->world.reset();
  impl_->MakeWorld(gravity_);
  steps_ = 0;
  dirty_ = true;
  Sync();
}

void PhysicsWorld::Add(Collider* c) {
  if (impl_->colliderIndex.count(c)) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = c;
  impl_->colliderIndex[c] = e.get();
  impl_->colliders.push_back(std::move(e));
  c->world_ = this;
  dirty_ = true;
}

void PhysicsWorld::Remove(Collider* c) {
  auto it = impl_->colliderIndex.find(c);
  if (it == impl_->colliderIndex.end()) return;
  ColliderEntry* e = it->second;
  impl_->RemoveEntry(*e);
  impl_->contacts.Forget(c);
  impl_->colliderIndex.erase(it);
  auto& list = impl_->colliders;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == e; }),
             list.end());
  c->world_ = nullptr;
  c->attached_ = nullptr;
  dirty_ = true;
}

void PhysicsWorld::MarkShapeChanged(Collider* c) {
  auto it = impl_->colliderIndex.find(c);
  if (it != impl_->colliderIndex.end()) it->second->needBuild = true;
  dirty_ = true;
}

void PhysicsWorld::Add(RigidBody* b) {
  if (std::find(impl_->bodies.begin(), impl_->bodies.end(), b) != impl_->bodies.end()) return;
  impl_->bodies.push_back(b);
  b->world_ = this;
  b->state_->frozenEuler = b->transform().Rotation().EulerAngles();
  dirty_ = true;
}

void PhysicsWorld::Remove(RigidBody* b) {
  auto& list = impl_->bodies;
  auto it = std::find(list.begin(), list.end(), b);
  if (it == list.end()) return;
  // Keep the motion for a later OnEnable.
  if (b->state_->inWorld) {
    b->velocity_ = FromBt(b->state_->body->getLinearVelocity());
    b->angularVelocity_ = FromBt(b->state_->body->getAngularVelocity());
  }
  impl_->RemoveBody(b);
  impl_->contacts.Forget(b);
  list.erase(it);
  b->world_ = nullptr;
  for (auto& e : impl_->colliders)
    if (e->owner == b) e->owner = nullptr, e->collider->attached_ = nullptr;
  dirty_ = true;
}

void PhysicsWorld::Add(WheelCollider* w) {
  if (std::find(impl_->wheels.begin(), impl_->wheels.end(), w) == impl_->wheels.end())
    impl_->wheels.push_back(w);
  dirty_ = true;
}

void PhysicsWorld::Remove(WheelCollider* w) {
  auto& list = impl_->wheels;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  for (RigidBody* b : impl_->bodies) {
    auto& ws = b->state_->wheels;
    ws.erase(std::remove(ws.begin(), ws.end(), w), ws.end());
  }
  dirty_ = true;
}

void PhysicsWorld::ApplySettings(RigidBody* b) { impl_->ApplySettings(b); }

void PhysicsWorld::ApplyCenterOfMass(RigidBody* b, Vec3 previous) {
  RigidBodyState& s = *b->state_;
  if (!s.inWorld) return;
  // Same entity pose, the body's origin moves to the new centre of mass.
  btTransform& t = s.body->getWorldTransform();
  btVector3 oldCom = t.getOrigin();
  btVector3 delta = t.getBasis() * ToBt(b->centerOfMass_ - previous);
  btVector3 newCom = oldCom + delta;
  s.body->setLinearVelocity(s.body->getLinearVelocity() + s.body->getAngularVelocity().cross(delta));
  t.setOrigin(newCom);
  s.body->setInterpolationWorldTransform(t);
  for (int i = 0; i < s.compound->getNumChildShapes(); ++i) {
    btTransform ct = s.compound->getChildTransform(i);
    ct.setOrigin(ct.getOrigin() - ToBt(b->centerOfMass_ - previous));
    s.compound->updateChildTransform(i, ct, false);
  }
  s.compound->recalculateLocalAabb();
  impl_->ApplySettings(b);
  if (impl_->world) impl_->world->updateSingleAabb(s.body.get());
}

// ---------------------------------------------------------------- structure

RigidBody* PhysicsWorld::Impl::OwnerOf(Collider* c) const {
  for (const Entity* e = &c->entity(); e; e = e->Parent())
    for (RigidBody* b : e->GetComponents<RigidBody>())
      if (b->world_ == self) return b;
  return nullptr;
}

void PhysicsWorld::Impl::RemoveEntry(ColliderEntry& e) {
  if (e.inWorld && world) world->removeCollisionObject(e.object.get());
  e.inWorld = false;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  if (s.inWorld && world) world->removeRigidBody(s.body.get());
  s.inWorld = false;
}

void PhysicsWorld::Impl::ApplySettings(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  if (!s.body) return;
  btRigidBody& body = *s.body;
  if (!(b->mass_ > 0) || !std::isfinite(b->mass_)) {
    Log::Error("rigid body on '" + b->entity().Name() + "': mass " + std::to_string(b->mass_) +
               " is not positive; using 1 kg");
    b->mass_ = 1;
  }
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->isKinematic_) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (s.compound->getNumChildShapes() > 0) s.compound->calculateLocalInertia(b->mass_, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * b->mass_);  // a 0.5 m ball
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 1e-6f)) inertia[i] = 1e-6f;
    body.setMassProps(b->mass_, inertia);
    btVector3 inv = body.getInvInertiaDiagLocal();
    for (int i = 0; i < 3; ++i)
      if (b->freeze_[i]) inv[i] = 0;
    body.setInvInertiaDiagLocal(inv);
  }
  body.updateInertiaTensor();
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(b->useGravity_ && !b->isKinematic_ ? ToBt(self->gravity_) : btVector3(0, 0, 0));
  body.setDamping(std::min(b->drag_, 0.999f), std::min(b->angularDrag_, 0.999f));
  if (b->isKinematic_ || !b->canSleep_) body.forceActivationState(DISABLE_DEACTIVATION);
  else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  body.activate(true);
}

void PhysicsWorld::Impl::BuildBody(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  const bool first = !s.body;
  btVector3 lin = ToBt(b->velocity_), ang = ToBt(b->angularVelocity_);
  if (s.inWorld) {
    lin = s.body->getLinearVelocity();
    ang = s.body->getAngularVelocity();
  }
  RemoveBody(b);
  s.compound = std::make_unique<btCompoundShape>(true, int(s.children.size()));
  const Entity& be = b->entity();
  const Quat inv = be.transform().Rotation().Inverse();
  const Vec3 origin = be.transform().Position();
  for (Collider* c : s.children) {
    ColliderEntry& e = *colliderIndex.at(c);
    const Entity& ce = c->entity();
    Quat rel = inv * ce.transform().Rotation();
    Vec3 pos = inv * (ce.transform().Position() - origin) + rel * e.shape.offset - b->centerOfMass_;
    s.compound->addChildShape(btTransform(ToBt(rel), ToBt(pos)), e.shape.shape.get());
  }
  btTransform pose = EntityPose(be);
  pose.setOrigin(pose * ToBt(b->centerOfMass_));
  if (first) {
    btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, s.compound.get());
    s.body = std::make_unique<btRigidBody>(info);
  } else {
    s.body->setCollisionShape(s.compound.get());
  }
  s.body->setWorldTransform(pose);
  s.body->setInterpolationWorldTransform(pose);
  s.info.body = b;
  s.body->setUserPointer(&s.info);
  ApplySettings(b);
  s.body->setLinearVelocity(lin);
  s.body->setAngularVelocity(ang);
  s.body->setInterpolationLinearVelocity(lin);
  s.body->setInterpolationAngularVelocity(ang);
  // Fast bodies sweep a sphere so they do not pass through thin walls in one step.
  if (s.compound->getNumChildShapes() > 0) {
    btVector3 c;
    btScalar r;
    s.compound->getBoundingSphere(c, r);
    s.body->setCcdMotionThreshold(r * 0.5f);
    s.body->setCcdSweptSphereRadius(r * 0.3f);
  }
  int group = 0;
  for (Collider* c : s.children) group |= Layers::Bit(c->entity().Layer());
  int mask = s.children.empty() ? 0 : -1;
  world->addRigidBody(s.body.get(), group ? group : 1, mask);
  s.inWorld = true;
  s.lastGood = pose;
  s.kinematicLast = be.transform().Position();
  s.poseStamp = PoseStamp(be);
}

void PhysicsWorld::Impl::Restructure() {
  std::vector<std::vector<Collider*>> children(bodies.size());
  std::vector<bool> rebuild(bodies.size(), false);
  auto bodyIndex = [&](RigidBody* b) {
    return size_t(std::find(bodies.begin(), bodies.end(), b) - bodies.begin());
  };
  for (auto& ep : colliders) {
    ColliderEntry& e = *ep;
    Collider* c = e.collider;
    RigidBody* owner = OwnerOf(c);
    Vec3 scale = AbsScale(c->entity());
    bool rebuilt = false;
    if (e.needBuild || !(scale == e.builtScale)) {
      RemoveEntry(e);
      if (e.owner && e.shape.shape) rebuild[bodyIndex(e.owner)] = true;
      e.shape = c->BuildShape(scale);
      e.builtScale = scale;
      e.needBuild = false;
      e.object.reset();
      rebuilt = true;
    }
    if (owner && c->StaticOnly() && !c->isTrigger) {
      if (!owner->state_->warnedConcave)
        Log::Warning("mesh collider on '" + c->entity().Name() +
                     "' is under a rigid body; triangle meshes are static only, it is left out");
      owner->state_->warnedConcave = true;
      owner = nullptr;
      RemoveEntry(e);
      e.owner = nullptr;
      c->attached_ = nullptr;
      continue;
    }
    bool wasTrigger = e.info.trigger;
    if (e.owner != owner || wasTrigger != c->isTrigger) {
      if (e.owner && e.owner->world_ == self) rebuild[bodyIndex(e.owner)] = true;
      RemoveEntry(e);
    }
    e.owner = owner;
    c->attached_ = owner;
    e.info = ObjectInfo{c->isTrigger ? owner : nullptr, c, c->isTrigger};
    if (!e.shape.shape) continue;
    if (owner && !c->isTrigger) {
      size_t i = bodyIndex(owner);
      children[i].push_back(c);
      if (rebuilt) rebuild[i] = true;
      RemoveEntry(e);
      continue;
    }
    // Static colliders and triggers are objects of their own.
    if (!e.object) {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(e.shape.shape.get());
    }
    e.object->setUserPointer(&e.info);
    int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    btTransform t = EntityPose(c->entity());
    t.setOrigin(t * ToBt(e.shape.offset));
    e.object->setWorldTransform(t);
    e.stamp = PoseStamp(c->entity());
    if (!e.inWorld) {
      e.object->forceActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      world->addCollisionObject(e.object.get(), Layers::Bit(c->entity().Layer()) | 0, -1);
      e.inWorld = true;
    }
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    RigidBodyState& s = *bodies[i]->state_;
    if (!s.body || !s.inWorld || rebuild[i] || children[i] != s.children) {
      s.children = children[i];
      BuildBody(bodies[i]);
    }
    s.wheels.clear();
  }
  for (WheelCollider* w : wheels)
    if (RigidBody* b = w->AttachedRigidbody(); b && b->world_ == self) b->state_->wheels.push_back(w);
  size_t n = 0;
  for (RigidBody* b : bodies) n = std::max(n, b->state_->wheels.size());
  wheelParams.reserve(n);
  wheelStates.reserve(n);
}

void PhysicsWorld::Sync() {
  if (dirty_) {
    dirty_ = false;
    impl_->Restructure();
  }
  auto& w = *impl_->world;
  for (RigidBody* b : impl_->bodies) {
    RigidBodyState& s = *b->state_;
    if (!s.inWorld) continue;
    const uint64_t stamp = PoseStamp(b->entity());
    if (stamp == s.poseStamp && !b->isKinematic_) continue;
    // Moved by someone else: a teleport (or the pose of a kinematic body).
    btTransform pose = EntityPose(b->entity());
    pose.setOrigin(pose * ToBt(b->centerOfMass_));
    if (b->isKinematic_ && impl_->dt > 0) {
      Vec3 p = b->entity().transform().Position();
      s.body->setLinearVelocity(ToBt((p - s.kinematicLast) / impl_->dt));
      s.kinematicLast = p;
    }
    s.body->setWorldTransform(pose);
    s.body->setInterpolationWorldTransform(pose);
    s.body->activate(true);
    s.lastGood = pose;
    s.poseStamp = stamp;
    w.updateSingleAabb(s.body.get());
  }
  for (auto& ep : impl_->colliders) {
    ColliderEntry& e = *ep;
    if (!e.inWorld) continue;
    const uint64_t stamp = PoseStamp(e.collider->entity());
    if (stamp == e.stamp) continue;
    e.stamp = stamp;
    if (!(AbsScale(e.collider->entity()) == e.builtScale)) {
      e.needBuild = true;
      dirty_ = true;
      continue;
    }
    btTransform t = EntityPose(e.collider->entity());
    t.setOrigin(t * ToBt(e.shape.offset));
    e.object->setWorldTransform(t);
    w.updateSingleAabb(e.object.get());
  }
  if (dirty_) Sync();
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->dt = dt;
  Sync();
  impl_->world->stepSimulation(dt, 0, dt);
  impl_->AfterStep();
  ++steps_;
  impl_->contacts.Scan(*impl_->world, *engine_);
}

void PhysicsWorld::Impl::BeforeSolver(float step) {
  for (RigidBody* b : bodies) {
    RigidBodyState& s = *b->state_;
    if (!s.inWorld || b->isKinematic_) continue;
    btRigidBody& body = *s.body;
    // The velocities the body meets others with, before wheels and solver act this step.
    s.preLinear = body.getLinearVelocity();
    s.preAngular = body.getAngularVelocity();
    if (!s.wheels.empty()) {
      wheelParams.clear();
      wheelStates.clear();
      for (WheelCollider* w : s.wheels) {
        w->SyncParams();
        wheelParams.push_back(&w->Params());
        wheelStates.push_back(&w->State());
      }
      btTransform frame = body.getWorldTransform();
      frame.setOrigin(frame * ToBt(-b->centerOfMass_));
      StepWheels(*world, body, frame, wheelParams.data(), wheelStates.data(),
                 int(wheelParams.size()), step);
    }
  }
}

void PhysicsWorld::Impl::Enforce(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  btRigidBody& body = *s.body;
  btTransform t = body.getWorldTransform();
  if (!Finite(t.getOrigin()) || !Finite(body.getLinearVelocity()) ||
      !Finite(body.getAngularVelocity()) || !std::isfinite(t.getRotation().w())) {
    if (!s.warnedNonFinite)
      Log::Error("rigid body on '" + b->entity().Name() +
                 "' reached non-finite values; put back to its last good pose, at rest");
    s.warnedNonFinite = true;
    body.setWorldTransform(s.lastGood);
    body.setInterpolationWorldTransform(s.lastGood);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  btVector3 w = body.getAngularVelocity();
  if (b->freeze_[0] || b->freeze_[1] || b->freeze_[2]) {
    // Hold the frozen Euler angles (z first, then x, then y) and keep the spin inside the
    // rates of the free ones.
    Quat q = FromBt(t.getRotation()).Normalized();
    Vec3 e = q.EulerAngles();
    for (int i = 0; i < 3; ++i)
      if (b->freeze_[i]) e[i] = s.frozenEuler[i];
    Quat held = Quat::Euler(e);
    Quat qy = Quat::Euler(0, e.y, 0), qyx = Quat::Euler(e.x, e.y, 0);
    btVector3 axes[3] = {ToBt(qy * Vec3::Right()), btVector3(0, 1, 0), ToBt(qyx * Vec3::Forward())};
    btMatrix3x3 m(axes[0].x(), axes[1].x(), axes[2].x(), axes[0].y(), axes[1].y(), axes[2].y(),
                  axes[0].z(), axes[1].z(), axes[2].z());
    if (std::fabs(m.determinant()) > 1e-3f) {
      btVector3 rates = m.inverse() * w;
      btVector3 kept(0, 0, 0);
      for (int i = 0; i < 3; ++i)
        if (!b->freeze_[i]) kept += axes[i] * rates[i];
      w = kept;
    } else {  // looking straight up or down: drop the spin about the body's own frozen axes
      btMatrix3x3 basis(ToBt(held));
      for (int i = 0; i < 3; ++i)
        if (b->freeze_[i]) w -= basis.getColumn(i) * basis.getColumn(i).dot(w);
    }
    t.setRotation(ToBt(held));
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.updateInertiaTensor();
  }
  const float maxW = b->maxAngularVelocity_;
  if (w.length2() > maxW * maxW) w *= maxW / w.length();
  body.setAngularVelocity(w);
  s.lastGood = t;
}

void PhysicsWorld::Impl::WriteEntity(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  const btTransform& t = s.body->getWorldTransform();
  Quat q = FromBt(t.getRotation());
  Vec3 p = FromBt(t.getOrigin()) - q * b->centerOfMass_;
  b->entity().transform().SetPositionAndRotation(p, q);
  s.poseStamp = PoseStamp(b->entity());
}

void PhysicsWorld::Impl::AfterStep() {
  for (RigidBody* b : bodies) {
    RigidBodyState& s = *b->state_;
    if (!s.inWorld || b->isKinematic_) continue;
    Enforce(b);
    if (s.body->isActive() || !s.wheels.empty()) WriteEntity(b);
  }
  // Triggers riding on bodies follow them.
  for (auto& ep : colliders) {
    ColliderEntry& e = *ep;
    if (!e.inWorld || !e.owner) continue;
    btTransform t = EntityPose(e.collider->entity());
    t.setOrigin(t * ToBt(e.shape.offset));
    e.object->setWorldTransform(t);
    e.stamp = PoseStamp(e.collider->entity());
    world->updateSingleAabb(e.object.get());
  }
}

// ---------------------------------------------------------------- queries

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, int mask, bool triggers)
      : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {}
  int layerMask;
  bool hitTriggers;
  Collider* hitCollider = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      return false;
    return (proxy->m_collisionFilterGroup & layerMask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    auto* info = static_cast<const ObjectInfo*>(r.m_collisionObject->getUserPointer());
    Collider* c = nullptr;
    if (info && info->collider) {
      c = info->collider;
    } else if (info && info->body) {
      const auto& children = info->body->InternalState().children;
      int i = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      if (i >= 0 && size_t(i) < children.size()) c = children[size_t(i)];
    }
    // A body's colliders can sit on different layers.
    if (c && !(Layers::Bit(c->entity().Layer()) & layerMask)) return m_closestHitFraction;
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    hitCollider = c;
    return f;
  }
};
}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                int layerMask, TriggerQuery triggers) {
  Vec3 d = direction.Normalized();
  if (!origin.IsFinite() || !d.IsFinite() || d.SqrLength() == 0 || !(maxDistance > 0)) return {};
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  Sync();
  btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCallback cb(from, to, layerMask, triggers == TriggerQuery::Collide);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return {};
  RaycastHit hit;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.hitCollider;
  hit.rigidbody = cb.hitCollider->AttachedRigidbody();
  return hit;
}

}  // namespace km
