/*
 * Forwards the static queries to the physics world of the current engine, which is looked up anew
 * on each call, so nothing is kept here between calls. A hit finds its entity through its
 * collider.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace km {

Entity* RaycastHit::entity() const { return collider ? &collider->entity() : nullptr; }

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           int layerMask, TriggerQuery triggers) {
  return PhysicsWorld::Of(Engine::Current()).Raycast(origin, direction, maxDistance, layerMask,
                                                      triggers);
}

Vec3 Physics::Gravity() { return PhysicsWorld::Of(Engine::Current()).Gravity(); }
void Physics::SetGravity(Vec3 g) { PhysicsWorld::Of(Engine::Current()).SetGravity(g); }

}  // namespace km
