#pragma once
// A clipping viewport (the entity's own rectangle) over a taller `content` rectangle that
// the pointer drags vertically. `verticalPosition` is 1 at the top of the content, 0 at
// the bottom (only meaningful when the content is taller than the viewport).
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/assets/registry.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace km {

class ScrollArea : public Component, public IBeginDragHandler, public IDragHandler {
 public:
  KM_COMPONENT(ScrollArea)
  Ref<UiRect> content;
  bool vertical = true;
  bool clipping = true;
  // Canvas units per unit of scroll wheel (used by the window's mouse wheel).
  float wheelStep = 60;
  Event<float> onValueChanged;

  void VisitFields(FieldVisitor& v) override;
  void OnBeginDrag(const PointerEventData&) override {}
  void OnDrag(const PointerEventData& e) override;

  // 1 = top, 0 = bottom.
  float VerticalPosition() const;
  void SetVerticalPosition(float v);
  // Moves the content by `dy` canvas units, kept inside its range.
  void ScrollBy(float dy);

 private:
  float Range() const;  // how far the content can move (canvas units, >= 0)
};

}  // namespace km
