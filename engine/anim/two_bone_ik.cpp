#include "engine/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace km {

namespace {

constexpr float kTiny = 1e-6f;       // a length this short counts as none (metres)
constexpr float kReachedWithin = 1e-3f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The shortest rotation taking direction `from` to direction `to`. Unlike
// Quat::FromToRotation it has no dead zone near parallel directions, so a bone turned by a
// fraction of a degree is turned by exactly that.
Quat Turn(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrLength() == 0.0f || b.SqrLength() == 0.0f) return Quat::Identity();
  float w = 1.0f + Dot(a, b);
  if (w < 1e-6f) {  // opposite: half a turn about any axis across them
    Vec3 axis = Cross(a, Vec3::Right());
    if (axis.SqrLength() < 1e-6f) axis = Cross(a, Vec3::Up());
    return Quat::AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  return Quat{c.x, c.y, c.z, w}.Normalized();
}

// A fixed direction across `dir` (the same one for the same `dir`).
Vec3 Across(Vec3 dir) {
  Vec3 side = Cross(dir, Vec3::Up());
  if (side.SqrLength() < 1e-6f) side = Cross(dir, Vec3::Right());
  return side.Normalized();
}

}  // namespace

TwoBoneSolution SolveTwoBone(Vec3 root, Vec3 mid, Vec3 end, Vec3 target, Vec3 hint) {
  TwoBoneSolution s;
  s.mid = mid;
  s.end = end;
  if (!Finite(root) || !Finite(mid) || !Finite(end) || !Finite(target) || !Finite(hint)) return s;

  const Vec3 upper = mid - root, lower = end - mid;
  const float a = upper.Length(), b = lower.Length();
  const Vec3 toTarget = target - root;
  const float d = toTarget.Length();

  // The line the limb reaches along: to the target, or (target on the root) the way the
  // limb points now.
  Vec3 dir;
  if (d > kTiny) dir = toTarget * (1.0f / d);
  else if ((end - root).Length() > kTiny) dir = (end - root).Normalized();
  else if (a > kTiny) dir = upper * (1.0f / a);
  else if (b > kTiny) dir = lower * (1.0f / b);
  else dir = Vec3::Forward();

  Vec3 newMid = mid, newEnd = end;
  if (a <= kTiny) {
    // No upper bone: the middle joint sits on the root and only the lower bone turns.
    Vec3 fromMid = target - mid;
    Vec3 way = fromMid.Length() > kTiny ? fromMid.Normalized() : dir;
    newEnd = mid + way * b;
    s.midDelta = Turn(lower, newEnd - mid);
  } else if (b <= kTiny) {
    // No lower bone: the end sits on the middle joint; the upper bone points at the target.
    newMid = root + dir * a;
    s.rootDelta = Turn(upper, newMid - root);
    newEnd = newMid + s.rootDelta * lower;
  } else {
    const float reach = std::clamp(d, std::fabs(a - b), a + b);
    // The side the middle joint bends to: the hint's, else the present bend's, else fixed.
    Vec3 side = ProjectOnPlane(hint - root, dir);
    if (side.SqrLength() < 1e-10f) side = ProjectOnPlane(upper, dir);
    side = side.SqrLength() < 1e-10f ? Across(dir) : side.Normalized();
    // Law of cosines: how far along the line the middle joint lies, and how far out.
    const float along = reach > kTiny ? (a * a - b * b + reach * reach) / (2.0f * reach) : 0.0f;
    const float out = std::sqrt(std::max(0.0f, a * a - along * along));
    newMid = root + dir * along + side * out;
    newEnd = root + dir * reach;
    s.rootDelta = Turn(upper, newMid - root);
    s.midDelta = Turn(s.rootDelta * lower, newEnd - newMid);
    newEnd = newMid + (s.midDelta * s.rootDelta) * lower;
  }
  if (!s.rootDelta.IsFinite() || !s.midDelta.IsFinite() || !Finite(newMid) || !Finite(newEnd)) {
    return TwoBoneSolution{Quat::Identity(), Quat::Identity(), mid, end, false};
  }
  s.mid = newMid;
  s.end = newEnd;
  s.reached = Distance(newEnd, target) <= kReachedWithin;
  return s;
}

}  // namespace km
