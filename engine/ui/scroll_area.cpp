/*
 * Scrolls by writing the content's anchoredPosition.y, between 0 and Range(); the 0 to 1 position
 * is worked out from that offset on request and not stored. Drags go through ScrollBy in canvas
 * units, while SetVerticalPosition takes the 0 to 1 form. Both fire onValueChanged only after a
 * change.
 */
#include "engine/ui/scroll_area.h"

#include <algorithm>

#include "engine/assets/registry.h"
#include "engine/core/entity.h"

namespace km {

void ScrollArea::VisitFields(FieldVisitor& v) {
  v.Field("content", content);
  v.Field("vertical", vertical);
  v.Field("clipping", clipping);
  v.Field("wheelStep", wheelStep);
}

// The content is anchored to the top of the viewport: anchoredPosition.y 0 shows its top,
// Range() shows its bottom.
float ScrollArea::Range() const {
  UiRect* c = content.Get();
  UiRect* self = entity().GetComponent<UiRect>();
  if (!c || !self) return 0;
  return std::max(0.0f, c->Size().y - self->Size().y);
}

float ScrollArea::VerticalPosition() const {
  UiRect* c = content.Get();
  float range = Range();
  // Content that fits the viewport counts as being at the top, which also avoids dividing by zero.
  if (!c || range <= 0) return 1;
  return Clamp01(1 - c->anchoredPosition.y / range);
}

void ScrollArea::SetVerticalPosition(float v) {
  UiRect* c = content.Get();
  if (!c) return;
  float before = VerticalPosition();
  // Content 1000 high in a viewport 400 high has a range of 600, so 0.25 gives an offset of 450.
  c->anchoredPosition.y = (1 - Clamp01(v)) * Range();
  if (VerticalPosition() != before) onValueChanged.Invoke(VerticalPosition());
}

void ScrollArea::ScrollBy(float dy) {
  UiRect* c = content.Get();
  if (!c || !vertical) return;
  float range = Range();
  float before = c->anchoredPosition.y;
  c->anchoredPosition.y = std::clamp(c->anchoredPosition.y + dy, 0.0f, range);
  if (c->anchoredPosition.y != before) onValueChanged.Invoke(VerticalPosition());
}

void ScrollArea::OnDrag(const PointerEventData& e) {
  UiRect* self = entity().GetComponent<UiRect>();
  // The drag arrives in screen pixels: at a scale factor of 2, 30 pixels move the content 15
  // units.
  float scale = self && self->scaleFactor > 0 ? self->scaleFactor : 1;
  ScrollBy(e.delta.y / scale);
}

KM_REGISTER_COMPONENT(ScrollArea);

}  // namespace km
