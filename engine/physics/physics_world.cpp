/*
 * Mirrors the engine's colliders, bodies and wheels into Bullet and carries the results back to
 * their entities. Add edits lists and raises dirty_, leaving Bullet to Sync, while removing a body
 * or collider takes it out of Bullet at once. Step runs Sync, the Bullet step, AfterStep and the
 * contact scan in that order, so callbacks come after the entities have their new poses. Removed
 * bodies leave null slots and removed colliders leave dead entries in the shared lists. Those
 * lists outlive the Bullet world, which can therefore be dropped and filled again.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/world_impl.h"

namespace km {

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->MakeWorld(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
  for (Engine::HookId h : hooks_)
    if (h) engine_->RemoveStageHook(h);
  // Components that outlive the service must not call back into it.
  impl_->DropWorld();
  for (auto& e : impl_->colliders) {
    // A dead entry's collider has been removed and may already be destroyed, so its pointer must
    // not be followed.
    if (e->dead) continue;
    e->collider->world_ = nullptr;
    e->collider->attached_ = nullptr;
  }
  for (RigidBody* b : impl_->bodies)
    if (b) b->world_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.GetService<PhysicsWorld>()) return *w;
  auto& w = engine.EmplaceService<PhysicsWorld>(engine);
  w.hooks_[0] = engine.AddStageHook(Stage::BeforeFixedSteps, [&w] { w.RestoreSimulatedPoses(); });
  w.hooks_[1] = engine.AddStageHook(Stage::PhysicsStep,
                                    [&w, &engine] { w.Step(float(engine.time().fixedDeltaTime)); });
  w.hooks_[2] = engine.AddStageHook(Stage::AfterFixedSteps, [&w, &engine] {
    w.ShowDrawnPoses(float(engine.time().StepFraction()));
  });
  // The destructor takes off the stage hooks but not these listeners, so they look the service up
  // on each call instead of capturing w.
  engine.SceneLoaded().AddListener([&engine](Scene&) {
    if (auto* pw = engine.GetService<PhysicsWorld>()) pw->Rebuild();
  });
  // The whole scene goes: its objects leave Bullet all at once, not one by one.
  engine.SceneUnloading().AddListener([&engine](Scene&) {
    if (auto* pw = engine.GetService<PhysicsWorld>()) pw->DropAll();
  });
  return w;
}

btDiscreteDynamicsWorld* PhysicsWorld::Bullet() { return impl_->world.get(); }
long long PhysicsWorld::PairChecks() const { return impl_->filter.checks; }
int PhysicsWorld::StaticTreeDepth() const {
  const btDbvt& fixed = impl_->broadphase->m_sets[btDbvtBroadphase::FIXED_SET];
  return fixed.m_root ? btDbvt::maxdepth(fixed.m_root) : 0;
}

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!g.IsFinite()) return Log::Error("physics: non-finite gravity ignored");
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  // Each Bullet body carries its own gravity, and the world's setter passes over sleeping ones, so
  // every live body has its settings pushed again.
  for (RigidBody* b : impl_->bodies)
    if (b) ApplySettings(b);
}

void PhysicsWorld::DropAll() {
  impl_->DropWorld();
  impl_->contacts.Clear();
  impl_->MakeWorld(gravity_);
  dirty_ = true;
}

void PhysicsWorld::Rebuild() {
  RestoreSimulatedPoses();  // every body comes into the new world at its simulated pose
  // Pending changes are settled in the old world first; the second Sync, asked for by dirty_,
  // fills the new one.
  Sync();
  impl_->DropWorld();
  impl_->contacts.Clear();
  impl_->MakeWorld(gravity_);
  steps_ = 0;
  dirty_ = true;
  Sync();
}

void PhysicsWorld::Add(Collider* c) {
  if (impl_->colliderIndex.count(c)) return;
  // Entries live on the heap because colliderIndex and the bodies' owned lists hold raw pointers
  // to them, which must survive growth of the vector.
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
  // Bullet keeps a plain pointer to the object, so it has to leave the world before
  // e->object.reset() below.
  impl_->RemoveEntry(*e);
  impl_->contacts.Forget(c);
  impl_->colliderIndex.erase(it);
  if (e->owner) {
    auto& owned = e->owner->state_->owned;
    owned.erase(std::remove(owned.begin(), owned.end(), e), owned.end());
  }
  e->dead = true;
  e->owner = nullptr;
  e->object.reset();
  ++impl_->deadEntries;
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
  if (b->world_ == this) return;
  b->state_->slot = impl_->bodies.size();
  impl_->bodies.push_back(b);
  b->world_ = this;
  b->state_->frozenEuler = b->transform().Rotation().EulerAngles();
  dirty_ = true;
}

void PhysicsWorld::Remove(RigidBody* b) {
  RigidBodyState& s = *b->state_;
  if (b->world_ != this || s.slot >= impl_->bodies.size() || impl_->bodies[s.slot] != b) return;
  impl_->RemoveBody(b);
  impl_->contacts.Forget(b);
  // Nulling the slot instead of erasing it keeps the other slots valid: after slot 1 of three
  // goes, the body in slot 2 is still found there.
  impl_->bodies[s.slot] = nullptr;
  ++impl_->deadBodies;
  b->world_ = nullptr;
  for (ColliderEntry* e : s.owned) e->owner = nullptr, e->collider->attached_ = nullptr;
  s.owned.clear();
  s.wheels.clear();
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
  // The bodies' wheel lists are only read inside steps, after the sync this asks for
  // rebuilt them.
  dirty_ = true;
}

void PhysicsWorld::ApplySettings(RigidBody* b) { impl_->ApplySettings(b); }

void PhysicsWorld::ApplyCenterOfMass(RigidBody* b, Vec3 previous) {
  RigidBodyState& s = *b->state_;
  if (!s.inWorld) return;
  // Same entity pose, the body's origin moves to the new centre of mass.
  btTransform& t = s.body->getWorldTransform();
  btVector3 oldCom = t.getOrigin();
  // The body's origin is its centre of mass. Moving the centre from (0, 0, 0) to (0, 0.5, 0) in an
  // unrotated body gives a delta of (0, 0.5, 0).
  btVector3 delta = t.getBasis() * ToBt(b->centerOfMass_ - previous);
  btVector3 newCom = oldCom + delta;
  // The new centre is another point of the same rigid motion, so it takes that point's velocity;
  // keeping the old one would alter a spinning body's path.
  s.body->setLinearVelocity(s.body->getLinearVelocity() + s.body->getAngularVelocity().cross(delta));
  t.setOrigin(newCom);
  s.body->setInterpolationWorldTransform(t);
  // Child shapes are placed relative to the centre of mass, so they shift back by the same amount.
  // The false puts off the bounds, recomputed once after the loop.
  for (int i = 0; i < s.compound->getNumChildShapes(); ++i) {
    btTransform ct = s.compound->getChildTransform(i);
    ct.setOrigin(ct.getOrigin() - ToBt(b->centerOfMass_ - previous));
    s.compound->updateChildTransform(i, ct, false);
  }
  s.compound->recalculateLocalAabb();
  impl_->ApplySettings(b);
  if (impl_->world) impl_->world->updateSingleAabb(s.body.get());
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::Step(float dt) {
  // Written as !(dt > 0) so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->dt = dt;
  Sync();
  // With zero substeps Bullet takes exactly one step of dt, without splitting or accumulating
  // time.
  impl_->world->stepSimulation(dt, 0, dt);
  impl_->AfterStep();
  ++steps_;
  impl_->contacts.Scan(*impl_->world, *engine_);
}

void PhysicsWorld::Impl::DropWorld() {
  if (!world) return;
  btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  // Pairs go first: taking out a body searches the pair list for its proxy, so an empty list keeps
  // that cheap. The proxies are copied out because last refers into the array that is being
  // shortened.
  while (pairs.size() > 0) {
    btBroadphasePair& last = pairs[pairs.size() - 1];
    btBroadphaseProxy* a = last.m_pProxy0;
    btBroadphaseProxy* b = last.m_pProxy1;
    cache->removeOverlappingPair(a, b, dispatcher.get());
  }
  for (RigidBody* b : bodies)
    if (b) RemoveBodyKeepingWorld(b);
  for (auto& e : colliders) e->inWorld = false;
  world.reset();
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
      // Bullet's frame sits at the centre of mass; stepping back by it gives the entity's frame,
      // in which SyncParams states the anchors.
      frame.setOrigin(frame * ToBt(-b->centerOfMass_));
      StepWheels(*world, body, frame, wheelParams.data(), wheelStates.data(),
                 int(wheelParams.size()), step);
    }
  }
}

// Recovers from non-finite values, applies the rotation freeze, then limits the spin, so the limit
// covers what the freeze left. The early return keeps a bad pose out of lastGood.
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
    // The x axis after yaw, the world's y, and the z axis after yaw and pitch. As columns of m
    // they turn angle rates into spin, so the inverse recovers the rates.
    btVector3 axes[3] = {ToBt(qy * Vec3::Right()), btVector3(0, 1, 0), ToBt(qyx * Vec3::Forward())};
    btMatrix3x3 m(axes[0].x(), axes[1].x(), axes[2].x(), axes[0].y(), axes[1].y(), axes[2].y(),
                  axes[0].z(), axes[1].z(), axes[2].z());
    // The determinant is the cosine of the pitch, so near 90 degrees the inverse breaks down. At
    // zero angles m is the identity: with z frozen, a spin of (1, 2, 3) becomes (1, 2, 0).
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
  // Takes the centre of mass back out: origin (0, 2, 0) with centre (0, 0.5, 0), unrotated, puts
  // the entity at (0, 1.5, 0).
  Vec3 p = FromBt(t.getOrigin()) - q * b->centerOfMass_;
  b->entity().transform().SetPositionAndRotation(p, q);
  // Stamped after the write, so a later mismatch means something else moved the entity.
  s.poseStamp = PoseStamp(b->entity());
  RecordPose(b, false);
}

void PhysicsWorld::Impl::AfterStep() {
  for (RigidBody* b : bodies) {
    RigidBodyState& s = *b->state_;
    if (!s.inWorld || b->isKinematic_) continue;
    Enforce(b);
    if (s.body->isActive() || !s.wheels.empty()) {
      WriteEntity(b);
    } else {  // asleep: it stands where it is
      s.prevPosition = s.curPosition;
      s.prevRotation = s.curRotation;
      s.moving = false;
    }
  }
  // Triggers riding on bodies follow them.
  for (auto& ep : colliders) {
    ColliderEntry& e = *ep;
    if (!e.inWorld || !e.owner) continue;
    // Has to follow the loop above, which writes the body entities, or triggers would lag a step
    // behind.
    btTransform t = EntityPose(e.collider->entity());
    t.setOrigin(t * ToBt(e.shape.offset));
    e.object->setWorldTransform(t);
    e.stamp = PoseStamp(e.collider->entity());
    world->updateSingleAabb(e.object.get());
  }
}

}  // namespace km
