#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/world_impl.h"

namespace km {

KM_REGISTER_COMPONENT(CharacterController);

namespace {

constexpr int kBends = 4;          // surfaces one move may slide along
constexpr float kTiny = 1e-5f;     // m, moves shorter than this are not swept

// Is the object something a walker collides with: solid (not a trigger) and on the mask.
bool Solid(const btBroadphaseProxy* proxy, int mask) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  return (proxy->m_collisionFilterGroup & mask) != 0;
}

// The nearest surface the capsule meets that faces the motion (a surface it merely grazes
// or moves away from does not stop it).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, int mask)
      : ClosestConvexResultCallback(from, to), mask(mask), dir((to - from).normalized()) {}
  int mask;
  btVector3 dir;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Solid(proxy, mask); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                      r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
};

// Where the capsule overlaps something: the sum of the pushes that take it out.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* self, int mask) : self(self), mask(mask) {}
  const btCollisionObject* self;
  int mask;
  btVector3 push{0, 0, 0};
  float deepest = 0;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Solid(proxy, mask); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= 0) return 0;
    // The normal points from the other object to ours when ours is the first.
    btVector3 n = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    if (-d > deepest) {
      deepest = -d;
      push = n * -d;
    }
    return 0;
  }
};

}  // namespace

struct CharacterController::Sweep {
  bool hit = false;
  float fraction = 1;
  Vec3 normal{0, 1, 0};
  Vec3 point;
};

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

void CharacterController::VisitFields(FieldVisitor& v) {
  v.Field("height", height);
  v.Field("radius", radius);
  v.Field("center", center);
  v.Field("skinWidth", skinWidth);
  v.Field("stepOffset", stepOffset);
  v.Field("slopeLimit", slopeLimit);
  v.Field("layerMask", layerMask);
}

const btCapsuleShape& CharacterController::Shape() const {
  float r = std::isfinite(radius) && radius > 0.01f ? radius : 0.5f;
  float h = std::isfinite(height) ? std::max(height, 2 * r) : 2 * r;
  if (!shape_ || r != shapeRadius_ || h != shapeHeight_) {
    if (r != radius || (std::isfinite(height) && height < 2 * radius))
      Log::Warning("character controller on '" + entity().Name() + "': bad size (radius " +
                   std::to_string(radius) + ", height " + std::to_string(height) +
                   "); using radius " + std::to_string(r) + ", height " + std::to_string(h));
    shape_ = std::make_unique<btCapsuleShape>(r, h - 2 * r);
    shapeRadius_ = r, shapeHeight_ = h;
  }
  return *shape_;
}

bool CharacterController::Walkable(Vec3 n) const {
  float limit = std::clamp(std::isfinite(slopeLimit) ? slopeLimit : 45.0f, 0.0f, 90.0f);
  return n.y >= std::cos(limit * kDeg2Rad) - 1e-4f;
}

Vec3 CharacterController::Capsule() const { return transform().Position() + center; }

CharacterController::Sweep CharacterController::Cast(Vec3 from, Vec3 delta) const {
  Sweep s;
  if (delta.SqrLength() < kTiny * kTiny) return s;
  btDiscreteDynamicsWorld* world = PhysicsWorld::Of(engine()).Bullet();
  if (!world) return s;
  btTransform a(btQuaternion::getIdentity(), ToBt(from));
  btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
  SweepCallback cb(a.getOrigin(), b.getOrigin(), layerMask);
  world->convexSweepTest(&Shape(), a, b, cb, 0);
  if (cb.hasHit()) {
    s.hit = true;
    s.fraction = float(cb.m_closestHitFraction);
    s.normal = FromBt(cb.m_hitNormalWorld.normalized());
    s.point = FromBt(cb.m_hitPointWorld);
    if (!s.normal.IsFinite()) s.normal = -delta.Normalized();
  }
  return s;
}

bool CharacterController::EdgeOfWalkable(Vec3 contact, Vec3 centre, Vec3& normal) const {
  // Just beyond the contact, away from the capsule: the top of a ledge is walkable there,
  // the face of a steep slope is not.
  Vec3 away{contact.x - centre.x, 0, contact.z - centre.z};
  if (away.SqrLength() < 1e-8f) return false;
  Vec3 from = contact + away.Normalized() * 0.03f + Vec3{0, 0.1f, 0};
  auto hit = PhysicsWorld::Of(engine()).Raycast(from, Vec3::Down(), 0.2f, layerMask,
                                               TriggerQuery::Ignore);
  if (!hit || !Walkable(hit->normal)) return false;
  normal = hit->normal;
  return true;
}

Vec3 CharacterController::Depenetrate(Vec3 pos) const {
  btDiscreteDynamicsWorld* world = PhysicsWorld::Of(engine()).Bullet();
  if (!world) return pos;
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCapsuleShape*>(&Shape()));
  for (int i = 0; i < 4; ++i) {
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    OverlapCallback cb(&probe, layerMask);
    world->contactTest(&probe, cb);
    if (cb.deepest <= 1e-4f) break;
    // Out, and a skin further, where a move leaves it.
    Vec3 push = FromBt(cb.push);
    pos = pos + push + push.Normalized() * skinWidth;
  }
  return pos;
}

Vec3 CharacterController::Slide(Vec3 pos, Vec3 delta, bool vertical, uint32_t& flags) {
  Vec3 rem = delta;
  const Vec3 wanted = delta;
  for (int i = 0; i < kBends && rem.SqrLength() > kTiny * kTiny; ++i) {
    float len = rem.Length();
    Vec3 dir = rem / len;
    Sweep s = Cast(pos, rem);
    if (!s.hit) {
      pos = pos + rem;
      break;
    }
    // To the surface, then a skin off it along its normal (a skin along the motion would
    // leave less than that between them when the surface is met at a slant).
    // Across, only sideways: a push up a slanted face would lift it up that face.
    float travel = s.fraction * len;
    Vec3 n = s.normal;
    Vec3 off = n;
    if (!vertical) {
      off = {n.x, 0, n.z};
      off = off.SqrLength() > 1e-8f ? off.Normalized() : -dir;
    }
    pos = pos + dir * travel + off * skinWidth;
    if (n.y > 0.3f) {
      flags |= kCollidedBelow;
      groundNormal_ = n;
    } else if (n.y < -0.3f) {
      flags |= kCollidedAbove;
    } else {
      flags |= kCollidedSides;
    }
    rem = dir * (len - travel);
    if (vertical) {
      // A fall ends on ground it can stand on and goes on down ground too steep for that.
      if (Walkable(n)) break;
      rem = ProjectOnPlane(rem, n);
    } else {
      // Across, everything met is a wall: only the way along it is left. Ground it can walk
      // up is climbed by the step before and the fall after (Move), so a slope is climbed
      // no further than a ledge of `stepOffset` would be.
      Vec3 wall{n.x, 0, n.z};
      if (wall.SqrLength() < 1e-8f) break;
      rem.y = 0;
      rem = ProjectOnPlane(rem, wall.Normalized());
    }
    // Never back the way it came (two walls meeting).
    if (Dot(rem, wanted) <= 0) break;
  }
  return pos;
}

uint32_t CharacterController::Move(Vec3 motion) {
  if (!motion.IsFinite()) {
    Log::Error("character controller on '" + entity().Name() +
               "': a move that is not a number was asked for; it stands still");
    motion = Vec3::Zero();
  }
  PhysicsWorld::Of(engine()).Sync();
  const bool wasGrounded = isGrounded();
  const Vec3 origin = Capsule();
  const Vec3 start = Depenetrate(origin);
  Vec3 horizontal{motion.x, 0, motion.z};
  float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
  // A walker standing still or walking keeps feeling for the ground under it, so it knows
  // it stands (and goes on sliding down ground too steep to stand on).
  // (Three skins: whatever lies within reach of the owner's probes is stood on.)
  float feel = up > 0 ? 0 : 3 * skinWidth;
  bool walking = horizontal.SqrLength() > kTiny * kTiny;
  // The feet hover a skin above the ground: a rise of the step less the skin clears a
  // ledge of `stepOffset`.
  float step = walking && wasGrounded ? std::max(stepOffset - skinWidth, 0.0f) : 0;

  // The ground it stands on: the capsule's lowest point less the skin.
  const float halfLength = float(Shape().getHalfHeight()) + shapeRadius_;
  const float groundLevel = start.y - halfLength - skinWidth;
  bool tooHigh = false;
  auto attempt = [&](float stepUp, uint32_t& flags) {
    Vec3 pos = start;
    float rise = up + stepUp, stepped = 0;
    if (rise > 0) {
      Sweep s = Cast(pos, {0, rise, 0});
      float risen = s.hit ? std::max(0.0f, s.fraction * rise - skinWidth) : rise;
      if (s.hit && up > 0) flags |= kCollidedAbove;
      pos.y += risen;
      stepped = std::max(0.0f, risen - up);
    }
    pos = Slide(pos, horizontal, false, flags);
    float drop = stepped + down;
    if (stepped > 0) {
      // Coming down from a step: on walkable ground, or on the edge of some (the rounded foot
      // meets the edge at a slant), it stands.
      float reach = drop + feel;
      Sweep s = Cast(pos, {0, -reach, 0});
      Vec3 ground;
      // Landing higher than a step above where it stood (the rounded foot riding up an
      // edge) is no step at all.
      if (s.hit && s.point.y > groundLevel + stepOffset + 1e-3f) {
        tooHigh = true;
        return pos;
      }
      if (s.hit && (Walkable(s.normal) || EdgeOfWalkable(s.point, pos, ground))) {
        pos.y -= std::max(-skinWidth, s.fraction * reach - skinWidth);
        flags |= kCollidedBelow;
        groundNormal_ = Walkable(s.normal) ? s.normal : ground;
        return pos;
      }
    }
    if (drop > 0) pos = Slide(pos, {0, -drop, 0}, true, flags);
    // Feeling for the ground just below: touched, it stands (a skin above it); not, it
    // stays where it is.
    if (feel > 0 && !(flags & kCollidedBelow)) {
      Sweep s = Cast(pos, {0, -feel, 0});
      if (s.hit && s.normal.y > 0.3f) {
        // Down to a skin above it, never up: backing off an edge it leans on would lift it
        // a skin a step, up the edge.
        pos.y -= std::max(0.0f, s.fraction * feel - skinWidth);
        flags |= kCollidedBelow;
        groundNormal_ = s.normal;
      }
    }
    return pos;
  };

  uint32_t flags = kCollidedNone;
  groundNormal_ = Vec3::Up();
  Vec3 end = attempt(step, flags);
  // A step that ends on ground too steep to stand on was a climb up that slope: it is
  // taken back and the walk made without stepping.
  if (step > 0 && (tooHigh || ((flags & kCollidedBelow) && !Walkable(groundNormal_)))) {
    flags = kCollidedNone;
    groundNormal_ = Vec3::Up();
    end = attempt(0, flags);
  }
  flags_ = flags;
  lastMotion_ = end - origin;
  transform().SetPosition(end - center);
  return flags_;
}

}  // namespace km
