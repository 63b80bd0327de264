#pragma once
// Bullet-side state of bodies and colliders, shared by the physics world and the components.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/math/quat.h"
#include "engine/physics/collider.h"

namespace km {

class RigidBody;
class WheelCollider;

// Stored in every Bullet object's user pointer.
struct ObjectInfo {
  RigidBody* body = nullptr;        // set for a body's compound (and triggers riding on it)
  Collider* collider = nullptr;     // set for a static collider or a trigger
  bool trigger = false;
};

struct RigidBodyState {
  // Read for every body on every frame (the drawn poses), so kept together at the front.
  // Drawn poses: the entity's world pose after the last two steps (blended between them
  // for drawing) and the exact local pose the last step wrote, put back before the next.
  uint64_t poseStamp = 0;     // the entity's pose stamp after our last write
  bool inWorld = false;
  bool moving = false;        // the last two poses differ
  bool showingDrawn = false;  // the entity shows a blended pose (poseStamp is its stamp)
  // Worked out once a step for the frame's blend: the previous rotation on the current one's
  // side (q and -q turn alike), and whether the two are as close as steps make them.
  bool closeRotations = false;
  Vec3 prevPosition, curPosition;
  Quat blendFrom;
  Quat curRotation;
  Vec3 simLocalPosition;
  Quat simLocalRotation;
  Quat prevRotation;

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<Collider*> children;  // compound child i
  ObjectInfo info;
  btVector3 preLinear{0, 0, 0};     // velocities at the start of the step
  btVector3 preAngular{0, 0, 0};
  btTransform lastGood = btTransform::getIdentity();
  Vec3 frozenEuler;                 // Euler angles held on frozen axes
  Vec3 kinematicLast;               // entity position at the previous step
  bool warnedNonFinite = false;
  bool warnedConcave = false;
  std::vector<WheelCollider*> wheels;
  size_t slot = 0;                  // position in the world's list of bodies
  std::vector<struct ColliderEntry*> owned;  // entries whose owner is this body
};

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace km
