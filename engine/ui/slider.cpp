/*
 * Holds a number within its limits and shows it by moving anchors. A press or drag becomes a
 * fraction of the rectangle's width, then passes through SetNormalizedValue and SetValue to Clean
 * and UpdateVisuals. OnCreate cleans value_ as well, because the field visitor sets it directly.
 * Writing minValue or maxValue from code refreshes nothing until the next value is set.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/assets/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/alpha_group.h"

namespace km {

void Slider::VisitFields(FieldVisitor& v) {
  v.Field("minValue", minValue);
  v.Field("maxValue", maxValue);
  v.Field("wholeNumbers", wholeNumbers);
  v.Field("interactable", interactable);
  v.Field("fillRect", fillRect);
  v.Field("handleRect", handleRect);
  v.Field("value", value_);
}

void Slider::OnCreate() {
  if (!entity().GetComponent<UiRect>()) entity().AddComponent<UiRect>();
  value_ = Clean(value_);
  UpdateVisuals();
}

float Slider::Clean(float v) const {
  // The limits may be given in reverse, for a slider that falls from left to right.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // Infinity also becomes the lower limit, not the upper one.
  if (!std::isfinite(v)) v = lo;
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  // Reversed limits work here too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clean(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  // The cleaned values are compared: with wholeNumbers, going from 3 to 3.4 rounds back to 3 and
  // fires nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  if (UiRect* f = fillRect.Get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = t;
  }
  if (UiRect* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::SetFromPointer(Vec2 screen) {
  if (!interactable || !GroupsAllowInteraction(entity())) return;
  UiRect* r = entity().GetComponent<UiRect>();
  // A rectangle with no width would divide by zero. One starting at x 100 and 200 wide, pressed at
  // 150, gives 0.25.
  if (!r || r->screenRect.w <= 0) return;
  SetNormalizedValue(Clamp01((screen.x - r->screenRect.x) / r->screenRect.w));
}

void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

KM_REGISTER_COMPONENT(Slider);

}  // namespace km
