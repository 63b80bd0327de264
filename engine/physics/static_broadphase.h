#pragma once
// Bullet's dynamic-tree broadphase with static colliders put straight into its fixed tree.
// Bullet inserts every new object into the tree of moving ones and tests it there against
// everything, so a scene of static colliders that overlap one another costs the square of
// their number to build, though two static colliders never make a pair worth keeping. Here
// a static collider is tested only against the moving objects when it comes in; the fixed
// tree is never tested against itself.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace km {

class StaticAwareBroadphase : public btDbvtBroadphase {
 public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                 int shapeType, void* userPtr, int collisionFilterGroup,
                                 int collisionFilterMask, btDispatcher* dispatcher) override;
};

}  // namespace km
