// How colliders, bodies and wheels become Bullet objects.
#include "engine/physics/world_impl.h"

namespace km {

// ---------------------------------------------------------------- structure

RigidBody* PhysicsWorld::Impl::OwnerOf(Collider* c) const {
  for (const Entity* e = &c->entity(); e; e = e->Parent())
    for (auto& comp : e->Components())
      if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->world_ == self) return b;
  return nullptr;
}

void PhysicsWorld::Impl::RemoveEntry(ColliderEntry& e) {
  if (e.inWorld && world) world->removeCollisionObject(e.object.get());
  e.inWorld = false;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  if (s.inWorld) {  // kept for when the body comes back (a new world, OnEnable)
    b->velocity_ = FromBt(s.body->getLinearVelocity());
    b->angularVelocity_ = FromBt(s.body->getAngularVelocity());
  }
  if (s.inWorld && world) world->removeRigidBody(s.body.get());
  s.inWorld = false;
}

void PhysicsWorld::Impl::RemoveBodyKeepingWorld(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  if (s.inWorld) {
    b->velocity_ = FromBt(s.body->getLinearVelocity());
    b->angularVelocity_ = FromBt(s.body->getAngularVelocity());
  }
  s.inWorld = false;  // the world's end takes the body out of Bullet
}

void PhysicsWorld::Impl::Compact() {
  if (deadEntries > 0) {
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                   [](auto& e) { return e->dead; }),
                    colliders.end());
    deadEntries = 0;
  }
  if (deadBodies > 0) {
    bodies.erase(std::remove(bodies.begin(), bodies.end(), nullptr), bodies.end());
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->state_->slot = i;
    deadBodies = 0;
  }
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
    // Frozen axes keep their inertia: the hold after each step is what freezes them. A
    // zeroed inverse inertia about the body's own roll axis would be a second hold, and a
    // wrong one: a pitched body yawing about the vertical turns about its own roll axis too.
    body.setMassProps(b->mass_, inertia);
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
  const bool wasInWorld = s.inWorld;  // a live body rebuilt keeps its drawn-pose history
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
  if (!wasInWorld) RecordPose(b, true);
}

void PhysicsWorld::Impl::Restructure() {
  std::vector<std::vector<Collider*>> children(bodies.size());
  std::vector<bool> rebuild(bodies.size(), false);
  auto bodyIndex = [](RigidBody* b) { return b->state_->slot; };
  for (RigidBody* b : bodies) b->state_->owned.clear();
  std::vector<ColliderEntry*> arriving;  // objects of their own that join Bullet in this pass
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
    if (owner) owner->state_->owned.push_back(&e);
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
      arriving.push_back(&e);
    }
  }
  // Bullet's tree grows by descending towards the leaf closest to the new one, so colliders
  // laid out in rows (as a scene file lists them) and added in that order build a deep,
  // list-like tree and each insertion costs more than the last. Added in a scattered order
  // the tree stays shallow and a scene's build grows linearly with its colliders.
  ForEachScattered(arriving.size(), [&](size_t i) {
    ColliderEntry& e = *arriving[i];
    world->addCollisionObject(e.object.get(), Layers::Bit(e.collider->entity().Layer()), -1);
    e.inWorld = true;
  });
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
  impl_->Compact();
  if (dirty_) {
    dirty_ = false;
    // Bodies are built from their entities' poses: between frames those show drawn poses,
    // so the simulated ones come back for the rebuild and the drawn ones after it.
    bool drawn = false;
    for (RigidBody* b : impl_->bodies) drawn = drawn || b->state_->showingDrawn;
    if (drawn) RestoreSimulatedPoses();
    impl_->Restructure();
    if (drawn) ShowDrawnPoses(lastFraction_);
  }
  auto& w = *impl_->world;
  for (RigidBody* b : impl_->bodies) {
    RigidBodyState& s = *b->state_;
    if (!s.inWorld) continue;
    // Layers can change at any time; rays filter on them.
    int group = 0;
    for (Collider* c : s.children) group |= Layers::Bit(c->entity().Layer());
    if (btBroadphaseProxy* proxy = s.body->getBroadphaseHandle())
      proxy->m_collisionFilterGroup = group ? group : 1;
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
    s.frozenEuler = b->entity().transform().Rotation().EulerAngles();  // a new pose to hold
    w.updateSingleAabb(s.body.get());
    impl_->RecordPose(b, true);
  }
  for (auto& ep : impl_->colliders) {
    ColliderEntry& e = *ep;
    if (!e.inWorld) continue;
    if (btBroadphaseProxy* proxy = e.object->getBroadphaseHandle())
      proxy->m_collisionFilterGroup = Layers::Bit(e.collider->entity().Layer());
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

}  // namespace km
