/*
 * Passes pointer events on to the button's listeners while it is enabled, and shows or hides its
 * area. The area is the object of buttonTransform, which falls back to the button's own rectangle;
 * the touch events are not raised here.
 */
#include "game/ride/touch_button.h"

#include "engine/assets/registry.h"
#include "engine/core/entity.h"

namespace km::game {

KM_REGISTER_COMPONENT(TouchButton);

void TouchButton::VisitFields(FieldVisitor& v) {
  v.Field("buttonTransform", buttonTransform);
  v.Field("normalColor", normalColor);
  v.Field("pressedColor", pressedColor);
  v.Field("disabledColor", disabledColor);
  v.Field("buttonImage", buttonImage);
  v.Field("isEnabled", isEnabled);
}

void TouchButton::OnStart() {
  if (!buttonTransform) buttonTransform = Ref<UiRect>(GetComponent<UiRect>());
}

Entity* TouchButton::AreaEntity() const {
  if (UiRect* r = buttonTransform.Get()) return &r->entity();
  // Before the start the area is still the own rectangle's object.
  return &entity();
}

void TouchButton::ButtonShowHideAndEnabled(bool flag, bool enabled) {
  AreaEntity()->SetActive(flag);
  // Only the flag changes here. If a manager tracks the button, its next Track lets go of a finger
  // still down, without the up event.
  isEnabled = enabled;
}

bool TouchButton::GetBtnActiveFlag() const { return AreaEntity()->ActiveSelf(); }

void TouchButton::OnPointerDown(const PointerEventData&) {
  if (isEnabled) onPointerDown.Invoke();
}

void TouchButton::OnPointerUp(const PointerEventData&) {
  // A button disabled between press and release does not report the release, so listeners may see
  // a down without an up.
  if (isEnabled) onPointerUp.Invoke();
}

void TouchButton::OnPointerEnter(const PointerEventData&) {
  if (isEnabled) onPointerEnter.Invoke();
}

}  // namespace km::game
