/*
 * Gives a static collider its proxy in the fixed tree from the start and pairs it with the moving
 * objects it overlaps. createProxy does by hand what the base class would spread over later
 * updates: it inserts the leaf, links the proxy into the fixed stage's list, then queries the
 * moving tree through PairWithMoving. Other objects, and deferred mode, go the base class's way.
 */
#include "engine/physics/static_broadphase.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <new>

namespace km {

namespace {
// Adds a pair of the new static proxy with every moving proxy whose box it overlaps.
struct PairWithMoving : btDbvt::ICollide {
  btDbvtBroadphase* broadphase;
  btDbvtProxy* proxy;
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == proxy) return;
    btDbvtProxy* a = proxy;
    btDbvtProxy* b = other;
    if (a > b) std::swap(a, b);  // the order Bullet's own pairs take
    broadphase->m_paircache->addOverlappingPair(a, b);
    ++broadphase->m_newpairs;
  }
};
}  // namespace

btBroadphaseProxy* StaticAwareBroadphase::createProxy(const btVector3& aabbMin,
                                                      const btVector3& aabbMax, int shapeType,
                                                      void* userPtr, int collisionFilterGroup,
                                                      int collisionFilterMask,
                                                      btDispatcher* dispatcher) {
  auto* object = static_cast<btCollisionObject*>(userPtr);
  // The choice rests on the flags as they are now, so they must be set before the object is added
  // to the world.
  const bool fixed = object &&
                     (object->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) &&
                     !(object->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT);
  if (!fixed || m_deferedcollide)
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                         collisionFilterGroup, collisionFilterMask, dispatcher);
  // Allocated the way Bullet does it, since the base class frees its proxies with btAlignedFree.
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->stage = STAGECOUNT;  // the fixed set's stage
  proxy->m_uniqueId = ++m_gid;
  // The base class needs this leaf to move or remove the proxy later.
  proxy->leaf = m_sets[FIXED_SET].insert(box, proxy);
  // At the head of the fixed stage's list, as Bullet links its proxies.
  proxy->links[0] = nullptr;
  proxy->links[1] = m_stageRoots[STAGECOUNT];
  if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = proxy;
  m_stageRoots[STAGECOUNT] = proxy;
  PairWithMoving pairs;
  pairs.broadphase = this;
  pairs.proxy = proxy;
  m_sets[DYNAMIC_SET].collideTV(m_sets[DYNAMIC_SET].m_root, box, pairs);
  return proxy;
}

}  // namespace km
