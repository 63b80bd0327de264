/*
 * Decides ray hits on boxes and spheres by formula and hands other shapes back to the caller.
 * Distances are fractions of the segment, 0 at its start and 1 at its end, and they stay valid in
 * a box's own frame because the direction is never normalised. A compound is decided here only if
 * every child can be, and its nearest child wins. The hit is written only when the result is Hit.
 */
#include "engine/physics/exact_ray.h"

#include <cmath>

namespace km {

namespace {

// Slab test in the box's frame; from inside the box there is no hit (as with Bullet).
bool RayBox(const btTransform& t, const btVector3& half, const btVector3& from,
            const btVector3& to, float maxFraction, float& frac, btVector3& normal) {
  const btTransform inv = t.inverse();
  const btVector3 a = inv * from, b = inv * to;
  const btVector3 d = b - a;
  float tMin = 0, tMax = maxFraction;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces can't cross them, and dividing by its near-zero step would
    // fail. It misses if it runs outside the slab; otherwise this axis sets no limit.
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // With half extent 1 and a ray from -3 to 1, d is 4, t0 is 0.5 and t1 is 1, so it enters at
    // 0.5 through the negative face. From 3 to -1 the two come out reversed, and the swap marks
    // the positive face.
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    float s = -1;  // entering through the negative face
    if (t0 > t1) std::swap(t0, t1), s = 1;
    if (t0 > tMin) tMin = t0, axis = i, sign = s;
    if (t1 < tMax) tMax = t1;
    // The ray leaves one slab before it enters another, or the box lies behind the start or beyond
    // maxFraction.
    if (tMin > tMax) return false;
  }
  if (axis < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  frac = tMin;
  normal = t.getBasis() * n;
  return true;
}

bool RaySphere(const btVector3& centre, float radius, const btVector3& from, const btVector3& to,
               float maxFraction, float& frac, btVector3& normal) {
  const btVector3 d = to - from, m = from - centre;
  // Solves |m + d*t| = radius for t, with b as half the usual linear term. Radius 1 at the origin
  // and a ray from x = -3 to 1 give a = 16, b = -12, c = 8, disc = 16 and t = (12 - 4) / 16 = 0.5,
  // which is x = -1.
  const float a = d.dot(d), b = m.dot(d), c = m.dot(m) - radius * radius;
  // Also rejects a segment of almost no length, which would make the division by a fail.
  if (a < 1e-12f || c <= 0) return false;  // starts inside
  const float disc = b * b - a * c;
  if (disc < 0) return false;
  const float t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > maxFraction) return false;
  frac = t;
  normal = (m + d * t).normalized();
  return true;
}

// Hit, miss, or a shape this file does not handle.
ExactRayResult TestShape(const btCollisionShape* shape, const btTransform& t, const btVector3& from,
                         const btVector3& to, float maxFraction, float& frac, btVector3& normal) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      auto* box = static_cast<const btBoxShape*>(shape);
      return RayBox(t, box->getHalfExtentsWithMargin(), from, to, maxFraction, frac, normal)
                 ? ExactRayResult::Hit
                 : ExactRayResult::Miss;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      auto* sphere = static_cast<const btSphereShape*>(shape);
      return RaySphere(t.getOrigin(), sphere->getRadius(), from, to, maxFraction, frac, normal)
                 ? ExactRayResult::Hit
                 : ExactRayResult::Miss;
    }
    default:
      return ExactRayResult::Fallback;
  }
}

}  // namespace

ExactRayResult ExactRayTest(const btCollisionObject& object, const btVector3& from,
                            const btVector3& to, float maxFraction, ExactRayHit& hit) {
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& t = object.getWorldTransform();
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    float f;
    btVector3 n;
    ExactRayResult r = TestShape(shape, t, from, to, maxFraction, f, n);
    if (r == ExactRayResult::Hit) hit = {f, n, -1};
    return r;
  }
  auto* compound = static_cast<const btCompoundShape*>(shape);
  const int n = compound->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    int type = compound->getChildShape(i)->getShapeType();
    // Checked for all children before any is tested, so that a hit is never chosen from only some
    // of them.
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) return ExactRayResult::Fallback;
  }
  bool any = false;
  for (int i = 0; i < n; ++i) {
    float f;
    btVector3 nrm;
    if (TestShape(compound->getChildShape(i), t * compound->getChildTransform(i), from, to,
                  maxFraction, f, nrm) == ExactRayResult::Hit) {
      hit = {f, nrm, i};
      // Later children must hit no farther than this, which leaves the nearest hit at the end. A
      // compound without children is a miss.
      maxFraction = f;
      any = true;
    }
  }
  return any ? ExactRayResult::Hit : ExactRayResult::Miss;
}

}  // namespace km
