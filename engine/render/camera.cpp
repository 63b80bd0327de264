/*
 * Turns a camera's pose and lens settings into view and projection matrices, and uses them to map
 * between world points and screen pixels. Matrices multiply column vectors, so ProjectionMatrix()
 * * ViewMatrix() applies the view first. WorldToScreenPoint runs a point forward through that
 * product and the viewport, and ScreenPointToRay undoes the same steps with the inverse, so a
 * change to one has to be mirrored in the other. No result is cached: a call reads the fields, the
 * transform and the screen size afresh.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace km {

KM_REGISTER_COMPONENT(Camera);

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += (*this)(rr, k) * o(k, c);
      r(rr, c) = s;
    }
  return r;
}

Vec4 Mat4::operator*(const Vec4& v) const {
  float in[4] = {v.x, v.y, v.z, v.w}, out[4];
  for (int r = 0; r < 4; ++r)
    out[r] = (*this)(r, 0) * in[0] + (*this)(r, 1) * in[1] + (*this)(r, 2) * in[2] +
             (*this)(r, 3) * in[3];
  return {out[0], out[1], out[2], out[3]};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  Vec4 v = (*this) * Vec4{p.x, p.y, p.z, 1};
  // A w near zero is swapped for a tiny positive one to avoid dividing by zero; otherwise its sign
  // is kept, so points behind a perspective camera come out mirrored.
  float w = std::fabs(v.w) > 1e-12f ? v.w : 1e-12f;
  return {v.x / w, v.y / w, v.z / w};
}

Mat4 Mat4::Inverse() const {
  // Cofactor expansion (general 4x4).
  const float* a = m;
  float inv[16];
  // inv collects the transposed cofactors in the same column-major layout as m; they become the
  // inverse only once divided by the determinant.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Column 0 of the matrix times row 0 of the cofactors gives the determinant without expanding it
  // again.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // The limit is absolute: a uniform scale of 1e-7 has determinant 1e-21 and counts as singular
  // too. Callers get no other sign of failure.
  if (std::fabs(det) < 1e-20f) return r;  // singular: identity
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

// Depth maps to -1 at the near plane and 1 at the far one. At view z = -n, clip z works out to -n
// and w to n, which divides to -1. The -1 in the bottom row is what puts the distance into w.
Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  Mat4 r;
  r(0, 0) = t / aspect;
  r(1, 1) = t;
  r(2, 2) = -(f + n) / (f - n);
  r(2, 3) = -2 * f * n / (f - n);
  r(3, 2) = -1;
  r(3, 3) = 0;
  return r;
}

// The bottom row stays 0 0 0 1, so w is 1 and size does not change with distance. A halfHeight of
// 5 at aspect 2 shows 10 units to each side.
Mat4 Mat4::Orthographic(float halfHeight, float aspect, float n, float f) {
  Mat4 r;
  r(0, 0) = 1 / (halfHeight * aspect);
  r(1, 1) = 1 / halfHeight;
  r(2, 2) = -2 / (f - n);
  r(2, 3) = -(f + n) / (f - n);
  return r;
}

// The columns are the scaled, then rotated axes, with the position last: a point is scaled first,
// then turned, then moved.
Mat4 Mat4::TRS(Vec3 p, Quat q, Vec3 s) {
  Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
  Mat4 r;
  r(0, 0) = x.x, r(1, 0) = x.y, r(2, 0) = x.z;
  r(0, 1) = y.x, r(1, 1) = y.y, r(2, 1) = y.z;
  r(0, 2) = z.x, r(1, 2) = z.y, r(2, 2) = z.z;
  r(0, 3) = p.x, r(1, 3) = p.y, r(2, 3) = p.z;
  return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
  // Inverse of the camera pose, then z negated: OpenGL looks down -z.
  Quat inv = rotation.Inverse();
  Vec3 x = inv * Vec3::Right(), y = inv * Vec3::Up(), z = inv * Vec3::Forward();
  Vec3 t = inv * (-position);
  Mat4 r;
  // Only the third row is negated. With no rotation and the camera at z = -5, the world origin has
  // t.z = 5 and lands at view z = -5, in front.
  r(0, 0) = x.x, r(1, 0) = x.y, r(2, 0) = -x.z;
  r(0, 1) = y.x, r(1, 1) = y.y, r(2, 1) = -y.z;
  r(0, 2) = z.x, r(1, 2) = z.y, r(2, 2) = -z.z;
  r(0, 3) = t.x, r(1, 3) = t.y, r(2, 3) = -t.z;
  return r;
}

void Camera::VisitFields(FieldVisitor& v) {
  v.Field("orthographic", orthographic);
  v.Field("fieldOfView", fieldOfView);
  v.Field("orthographicSize", orthographicSize);
  v.Field("nearClip", nearClip);
  v.Field("farClip", farClip);
  v.Field("clear", clear);
  v.Field("clearColor", clearColor);
  v.Field("depth", depth);
  v.Field("viewportPosition", viewportPosition);
  v.Field("viewportSize", viewportSize);
  v.Field("cullingMask", cullingMask);
  v.Field("exposure", exposure);
}

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    if (c->entity().CompareTag("MainCamera")) return c;
    // The strict comparison keeps the first camera found when depths are equal; a tagged camera
    // ends the search whatever its depth.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

float Camera::Aspect() const {
  float w = 1280, h = 720;
  if (auto* r = engine().GetService<Renderer>()) w = float(r->ScreenWidth()), h = float(r->ScreenHeight());
  w *= viewportSize.x;
  h *= viewportSize.y;
  // The viewport counts as well as the screen: half the width of 1280 x 720 gives 640 / 720, about
  // 0.89. A height of zero gives 1 instead of a division by zero.
  return h > 0 ? w / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  return Mat4::View(transform().Position(), transform().Rotation());
}

Mat4 Camera::ProjectionMatrix() const {
  // Equal clip distances would make f - n zero in both projections: near 5 and far 5 become 5 and
  // 5.001. The angle is clamped below because the tangent breaks down at 0 and 180 degrees.
  float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
  return orthographic ? Mat4::Orthographic(orthographicSize, Aspect(), n, f)
                      : Mat4::Perspective(Clamp(fieldOfView, 1.0f, 179.0f), Aspect(), n, f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  float w = 1280, h = 720;
  if (auto* r = engine().GetService<Renderer>()) w = float(r->ScreenWidth()), h = float(r->ScreenHeight());
  Vec3 ndc = (ProjectionMatrix() * ViewMatrix()).MultiplyPoint(world);
  // Depth comes from the camera's own space, since ndc.z is not linear in distance under
  // perspective. Check that z is positive before using x and y.
  Vec3 local = transform().InverseTransformPoint(world);
  return {(viewportPosition.x + (ndc.x * 0.5f + 0.5f) * viewportSize.x) * w,
          (viewportPosition.y + (ndc.y * 0.5f + 0.5f) * viewportSize.y) * h, local.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  float w = 1280, h = 720;
  if (auto* r = engine().GetService<Renderer>()) w = float(r->ScreenWidth()), h = float(r->ScreenHeight());
  // Pixels go to 0..1 of the screen, then of the viewport, then to -1..1. For a viewport covering
  // the right half of 1280 pixels, x = 960 gives 0.75, then 0.5, then 0.
  float nx = ((screen.x / w - viewportPosition.x) / viewportSize.x) * 2 - 1;
  float ny = ((screen.y / h - viewportPosition.y) / viewportSize.y) * 2 - 1;
  Mat4 inv = (ProjectionMatrix() * ViewMatrix()).Inverse();
  // Unprojecting the near and far ends of the pixel's line serves both projections. The ray
  // therefore starts on the near plane, not at the camera's position.
  Vec3 a = inv.MultiplyPoint({nx, ny, -1}), b = inv.MultiplyPoint({nx, ny, 1});
  return {a, (b - a).Normalized()};
}

}  // namespace km
