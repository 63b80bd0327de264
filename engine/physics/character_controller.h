#pragma once
// A walking character's capsule: moved by the displacement its owner asks for, with
// collisions against everything solid in the physics world (triggers aside). It climbs small
// ledges (up to `stepOffset`), walks up surfaces no steeper than `slopeLimit`, is stopped by
// steeper ones (it slides along them, never up), and cannot pass through anything however
// far one move goes: every move is a swept capsule, never a jump to the target.
//
// The capsule stands upright at the entity's position + `center` (the entity's rotation is
// the walker's heading, not the capsule's). It is not a body of the world: others' rays and
// bodies pass through it; it only collides as it moves.
#include <cstdint>
#include <memory>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/physics/layers.h"

class btCapsuleShape;

namespace km {

enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

class CharacterController : public Component {
 public:
  KM_COMPONENT(CharacterController)
  CharacterController();
  ~CharacterController() override;
  float height = 2;         // m, the caps included
  float radius = 0.5f;      // m
  Vec3 center{0, 1, 0};     // m, capsule centre from the entity's position (feet at 0)
  float skinWidth = 0.08f;  // m kept between the capsule and what it touches
  float stepOffset = 0.3f;  // m, the highest ledge it steps onto
  float slopeLimit = 45;    // degrees, the steepest surface it walks up
  int layerMask = Layers::kDefaultRaycast;  // what it collides with

  void VisitFields(FieldVisitor& v) override;

  // Moves by `motion` (m, world axes) as far as collisions allow; returns what was touched.
  uint32_t Move(Vec3 motion);
  // The capsule touched walkable or steep ground below it in the last move.
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }
  // The normal of the last surface touched below (up when none).
  Vec3 GroundNormal() const { return groundNormal_; }
  // What the last move actually did (m).
  Vec3 LastMotion() const { return lastMotion_; }
  // Whether a surface of this normal is walkable.
  bool Walkable(Vec3 normal) const;

 private:
  struct Sweep;
  Sweep Cast(Vec3 from, Vec3 delta) const;
  // Slides from `pos` along `delta` (up to a few bends); returns the end.
  Vec3 Slide(Vec3 pos, Vec3 delta, bool vertical, uint32_t& flags);
  Vec3 Depenetrate(Vec3 pos) const;
  // The surface touched at `contact` is the edge of walkable ground (its normal in `normal`).
  bool EdgeOfWalkable(Vec3 contact, Vec3 centre, Vec3& normal) const;
  Vec3 Capsule() const;  // the capsule's centre now

  const btCapsuleShape& Shape() const;

  mutable std::unique_ptr<btCapsuleShape> shape_;
  mutable float shapeRadius_ = -1, shapeHeight_ = -1;
  uint32_t flags_ = kCollidedNone;
  Vec3 groundNormal_{0, 1, 0};
  Vec3 lastMotion_;
};

}  // namespace km
