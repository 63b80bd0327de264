// Ray casts on the physics world.
#include "engine/physics/exact_ray.h"
#include "engine/physics/world_impl.h"

namespace km {

// ---------------------------------------------------------------- queries

namespace {
// Casts a world-space ray and returns the nearest collider on the wanted layers. Raycast syncs the
// world, then hands a RayCallback to Bullet's rayTest. needsCollision filters each candidate and
// settles the shapes ExactRayTest can decide; the others go on to Bullet and come back through
// addSingleResult. Both routes share m_closestHitFraction and the hit fields, so exact and Bullet
// hits compete for the same closest place.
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
    if ((proxy->m_collisionFilterGroup & layerMask) == 0) return false;
    // A plain box or sphere is tested exactly here (a body's compound goes to Bullet, which
    // filters its children by layer).
    if (o->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) return true;
    ExactRayHit hit;
    // Bullet declares this method const, yet an exact hit has to be stored here: returning false
    // means addSingleResult is not called for this object.
    auto* self = const_cast<RayCallback*>(this);
    switch (ExactRayTest(*o, m_rayFromWorld, m_rayToWorld, m_closestHitFraction, hit)) {
      case ExactRayResult::Hit: {
        auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
        // Leaves before the fraction shrinks, so an object without a collider cannot hide one
        // behind it.
        if (!info || !info->collider) return false;
        self->m_closestHitFraction = hit.fraction;
        self->m_collisionObject = o;
        self->m_hitNormalWorld = hit.normal;
        self->m_hitPointWorld = m_rayFromWorld.lerp(m_rayToWorld, hit.fraction);
        self->hitCollider = info->collider;
        return false;
      }
      case ExactRayResult::Miss:
        return false;
      default:
        return true;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    auto* info = static_cast<const ObjectInfo*>(r.m_collisionObject->getUserPointer());
    Collider* c = nullptr;
    if (info && info->collider) {
      c = info->collider;
    } else if (info && info->body) {
      const auto& children = info->body->InternalState().children;
      // For a compound, Bullet reports the child's index in m_triangleIndex.
      int i = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      if (i >= 0 && size_t(i) < children.size()) c = children[size_t(i)];
    }
    // A body's colliders can sit on different layers.
    if (c && !(Layers::Bit(c->entity().Layer()) & layerMask)) return m_closestHitFraction;
    // A child on an unwanted layer has already returned the unchanged fraction, so the ray still
    // reaches whatever lies behind it.
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    hitCollider = c;
    return f;
  }
};
}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                int layerMask, TriggerQuery triggers) {
  Vec3 d = direction.Normalized();
  // The negated comparison also rejects a NaN distance.
  if (!origin.IsFinite() || !d.IsFinite() || d.SqrLength() == 0 || !(maxDistance > 0)) return {};
  // An infinite length would give a non-finite end point.
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  Sync();
  btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCallback cb(from, to, layerMask, triggers == TriggerQuery::Collide);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return {};
  RaycastHit hit;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // The direction is unit length, so a fraction of 0.25 over 40 gives 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.hitCollider;
  hit.rigidbody = cb.hitCollider->AttachedRigidbody();
  return hit;
}

}  // namespace km
