#pragma once
// Exact ray tests for boxes and spheres. Bullet casts rays against convex shapes with an
// iterative method that is off by up to a few centimetres, which shakes a suspension resting
// on a box; the ray callbacks test these shapes here instead.
#include <btBulletCollisionCommon.h>

namespace km {

struct ExactRayHit {
  float fraction = 1;
  btVector3 normal{0, 1, 0};
  int child = -1;  // compound child, -1 for a plain shape
};

// Outcome for one object: Exact (hit or miss decided here) or Fallback (let Bullet test it).
enum class ExactRayResult { Hit, Miss, Fallback };

// Tests the segment from→to against `object` if its shape (or every child of its compound)
// is a box or a sphere. `maxFraction` bounds the search.
ExactRayResult ExactRayTest(const btCollisionObject& object, const btVector3& from,
                            const btVector3& to, float maxFraction, ExactRayHit& hit);

}  // namespace km
