/*
 * Computes world poses by walking up the parents on each call; nothing is cached, so a moved
 * parent shows at once. World setters convert into the parent's space and end in the local
 * setters, which count the change.
 */
#include "engine/core/transform.h"

#include "engine/core/entity.h"

namespace km {

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  ++changes_;
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  ++changes_;
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  ++changes_;
}

Vec3 Transform::Position() const {
  Transform* p = Parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const {
  Transform* p = Parent();
  // Normalising at each level keeps rounding errors from growing along a deep chain.
  return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

Vec3 Transform::LossyScale() const {
  Transform* p = Parent();
  return p ? Scale(p->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) {
  Transform* parent = Parent();
  SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  Transform* parent = Parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent ? parent->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 p) const {
  // Scale, then rotation, then position: scale 2 at x = 1 without rotation takes x = 3 to 7.
  Vec3 local = localPosition_ + localRotation_ * Scale(localScale_, p);
  Transform* parent = Parent();
  return parent ? parent->TransformPoint(local) : local;
}

namespace {
// An axis scaled to zero has no inverse; it gives 0 instead of infinity or NaN.
Vec3 SafeDivide(Vec3 v, Vec3 s) {
  auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  Transform* parent = Parent();
  // Undoes the outermost parent first, then the local steps in reverse: (7 - 1) / 2 gives 3 back.
  Vec3 inParent = parent ? parent->InverseTransformPoint(p) : p;
  return SafeDivide(localRotation_.Inverse() * (inParent - localPosition_), localScale_);
}

Vec3 Transform::TransformVector(Vec3 v) const {
  Vec3 local = localRotation_ * Scale(localScale_, v);
  Transform* parent = Parent();
  return parent ? parent->TransformVector(local) : local;
}

Vec3 Transform::InverseTransformVector(Vec3 v) const {
  Transform* parent = Parent();
  Vec3 inParent = parent ? parent->InverseTransformVector(v) : v;
  return SafeDivide(localRotation_.Inverse() * inParent, localScale_);
}

void Transform::Translate(Vec3 d, Space space) {
  if (space == Space::Self) d = TransformDirection(d);
  SetPosition(Position() + d);
}

void Transform::Rotate(Vec3 eulerDeg, Space space) {
  Quat r = Quat::Euler(eulerDeg);
  // Multiplying on the right turns about the entity's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * Rotation());
}

void Transform::Rotate(Vec3 axis, float deg, Space space) {
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * Quat::AngleAxis(deg, axis));
  else
    SetRotation(Quat::AngleAxis(deg, axis) * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - Position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation stays.
  if (d.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

}  // namespace km
