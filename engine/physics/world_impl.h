#pragma once
// The inside of the physics world, shared by its source files.
#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/physics/body_state.h"
#include "engine/physics/contacts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/static_broadphase.h"
#include "engine/physics/wheel_collider.h"

namespace km {


inline btTransform EntityPose(const Entity& e) {
  return btTransform(ToBt(e.transform().Rotation()), ToBt(e.transform().Position()));
}

inline Vec3 AbsScale(const Entity& e) {
  Vec3 s = e.transform().LossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Calls `visit` once for each index below `count`, in the bit-reversed order of the indices:
// neighbours in the list are visited far apart, the same order for the same count.
template <typename Visit>
void ForEachScattered(size_t count, Visit&& visit) {
  size_t bits = 0;
  while ((size_t(1) << bits) < count) ++bits;
  for (size_t k = 0; k < (size_t(1) << bits); ++k) {
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
    if (r < count) visit(r);
  }
}

// Only pairs with a moving body in them are worth testing; a body never touches its own
// colliders.
struct PairFilter : btOverlapFilterCallback {
  mutable long long checks = 0;  // pairs the broadphase asked about (tests, benchmarks)
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    ++checks;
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


struct ColliderEntry {
  Collider* collider = nullptr;
  ColliderShape shape;
  Vec3 builtScale;
  bool needBuild = true;
  RigidBody* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  ObjectInfo info;
  bool inWorld = false;
  bool dead = false;  // removed; dropped from the list at the next sync
  uint64_t stamp = 0;
};

struct PhysicsWorld::Impl {
  PhysicsWorld* self = nullptr;
  // Bullet's default pools hold 4,096 contact manifolds and pair algorithms (~4 MB); a ride
  // has a few dozen touching pairs, and past the pools Bullet allocates as it goes.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;  // a StaticAwareBroadphase
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::unordered_map<Collider*, ColliderEntry*> colliderIndex;
  // Removals leave holes (a dead entry, a null body) filled at the next sync: one by one,
  // tearing down a scene of N colliders would shift the lists N times.
  std::vector<RigidBody*> bodies;
  size_t deadEntries = 0, deadBodies = 0;
  std::vector<WheelCollider*> wheels;
  ContactTracker contacts;
  float dt = 0.02f;
  // Scratch kept between steps so a steady step allocates nothing.
  std::vector<WheelParams*> wheelParams;
  std::vector<WheelState*> wheelStates;

  void MakeWorld(Vec3 gravity) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    broadphase = std::make_unique<StaticAwareBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), &config);
    world->setGravity(ToBt(gravity));
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->setInternalTickCallback(&PreTick, this, true);
    // Only moving objects need their bounds every step; the world updates the others'
    // whenever it moves them (Sync), so a big static scene costs nothing per step.
    world->setForceUpdateAllAabbs(false);
  }
  // Drops the Bullet world with everything in it: the pairs at once, then the objects
  // (removed one by one, each would search every pair). Bodies keep their velocities.
  void DropWorld();
  // Fills the holes removals left in the lists.
  void Compact();

  static void PreTick(btDynamicsWorld* w, btScalar timeStep) {
    static_cast<Impl*>(w->getWorldUserInfo())->BeforeSolver(float(timeStep));
  }
  void BeforeSolver(float step);
  void AfterStep();
  void Restructure();
  void BuildBody(RigidBody* b);
  void RemoveBody(RigidBody* b);
  // Takes a body out (its velocities kept) while the whole world is being dropped.
  void RemoveBodyKeepingWorld(RigidBody* b);
  void RemoveEntry(ColliderEntry& e);
  RigidBody* OwnerOf(Collider* c) const;
  void Enforce(RigidBody* b);
  void WriteEntity(RigidBody* b);
  // Takes the entity's pose as the body's latest simulated pose; `snap` forgets the one
  // before (a teleport, a body new to the world), so nothing is blended across it.
  void RecordPose(RigidBody* b, bool snap);
  void ApplySettings(RigidBody* b);
};

}  // namespace km
