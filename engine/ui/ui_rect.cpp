/*
 * Turns anchors, pivot and size delta into a rectangle in the parent, then into an affine map to
 * the screen with corners and bounds. Layout takes the parent's results as arguments, so a parent
 * has to be laid out before its children. The offset setters and SetSize change only the stored
 * fields; the screen results follow at the next Layout. Hit tests run the stored map backwards.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/registry.h"
#include "engine/core/entity.h"

namespace km {

UiBox UiBox::Intersect(const UiBox& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Boxes that do not overlap give a zero size, not a negative one: x ranges 0..10 and 20..30 give
  // x 20, width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiAffine UiAffine::operator*(const UiAffine& o) const {
  return {a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
          b * o.c + d * o.d,         a * o.tx + c * o.ty + tx,  b * o.tx + d * o.ty + ty};
}

void UiRect::VisitFields(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

static Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

Vec2 UiRect::OffsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vec2 UiRect::OffsetMax() const {
  return anchoredPosition + Mul(sizeDelta, Vec2{1 - pivot.x, 1 - pivot.y});
}
// Moves the lower-left corner and keeps OffsetMax: with size 100, pivot 0.5 and position 0,
// setting -30 gives off 20, size 80 and position 10, so the far corner stays at 50.
void UiRect::SetOffsetMin(Vec2 v) {
  Vec2 off = v - OffsetMin();
  sizeDelta -= off;
  anchoredPosition += Mul(off, Vec2{1 - pivot.x, 1 - pivot.y});
}
void UiRect::SetOffsetMax(Vec2 v) {
  Vec2 off = v - OffsetMax();
  sizeDelta += off;
  anchoredPosition += Mul(off, pivot);
}
void UiRect::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Vec2 UiRect::Size() const {
  Vec2 parent = parentSize_;
  if (Entity* p = entity().Parent())
    if (auto* pr = p->GetComponent<UiRect>()) parent = pr->localSize;
  return Mul(parent, anchorMax - anchorMin) + sizeDelta;
}
void UiRect::SetSize(Vec2 size) {
  Vec2 anchorBox = Size() - sizeDelta;
  sizeDelta = size - anchorBox;
}

bool UiRect::ContainsScreenPoint(Vec2 p) const {
  const UiAffine& m = toScreen;
  float det = m.a * m.d - m.b * m.c;
  // A zero scale on either axis leaves no inverse, so a collapsed rectangle contains no point.
  if (std::fabs(det) < 1e-9f) return false;
  float px = p.x - m.tx, py = p.y - m.ty;
  float lx = (m.d * px - m.c * py) / det;
  float ly = (-m.b * px + m.a * py) / det;
  return lx >= 0 && ly >= 0 && lx <= localSize.x && ly <= localSize.y;
}

Vec2 UiRect::ScreenCenter() const { return toScreen.Apply(localSize * 0.5f); }

void UiRect::Layout(Vec2 parentSize, const UiAffine& parentToScreen, float parentRotation,
                    float canvasScale) {
  parentSize_ = parentSize;
  Vec2 lo = Mul(anchorMin, parentSize) + OffsetMin();
  Vec2 hi = Mul(anchorMax, parentSize) + OffsetMax();
  Vec2 size = hi - lo;
  if (!(size == localSize)) ++sizeVersion;
  localSize = size;

  const Transform& t = transform();
  Vec3 extra = t.LocalPosition();
  Vec3 scale = t.LocalScale();
  Quat q = t.LocalRotation();
  float angle = 0;
  if (!(q.x == 0 && q.y == 0 && q.z == 0)) angle = q.EulerAngles().z;
  float rad = angle * kDeg2Rad;
  float cs = std::cos(rad), sn = std::sin(rad);

  Vec2 pivotLocal = Mul(size, pivot);
  Vec2 pivotInParent = lo + pivotLocal + Vec2{extra.x, extra.y};
  // translate(pivotInParent) * rotate * scale * translate(-pivotLocal)
  UiAffine local;
  local.a = cs * scale.x;
  local.b = sn * scale.x;
  local.c = -sn * scale.y;
  local.d = cs * scale.y;
  // Subtracting the mapped pivot keeps it in place under scale and rotation: size 100, pivot 0.5,
  // scale 2 and pivotInParent 200 give tx 100, so the edges land at 100 and 300.
  local.tx = pivotInParent.x - (local.a * pivotLocal.x + local.c * pivotLocal.y);
  local.ty = pivotInParent.y - (local.b * pivotLocal.x + local.d * pivotLocal.y);
  toScreen = parentToScreen * local;
  screenRotation = parentRotation + angle;
  scaleFactor = canvasScale;

  corners[0] = toScreen.Apply({0, 0});
  corners[1] = toScreen.Apply({0, size.y});
  corners[2] = toScreen.Apply({size.x, size.y});
  corners[3] = toScreen.Apply({size.x, 0});
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  screenRect = {x0, y0, x1 - x0, y1 - y0};
}

KM_REGISTER_COMPONENT(UiRect);

}  // namespace km
