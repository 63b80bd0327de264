/*
 * Turns pointer events into a pressed and a hovered flag, a tint and the onClick event. The
 * handlers update the flags and call ApplyTint, which picks the colour anew from the whole state,
 * while OnUpdate catches changes of interactability that come without a pointer event.
 */
#include "engine/ui/button.h"

#include "engine/assets/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/alpha_group.h"

namespace km {

void Button::VisitFields(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("targetGraphic", targetGraphic);
  v.Field("normalColor", normalColor);
  v.Field("highlightedColor", highlightedColor);
  v.Field("pressedColor", pressedColor);
  v.Field("disabledColor", disabledColor);
}

void Button::OnCreate() {
  if (!targetGraphic) targetGraphic = entity().GetComponent<Graphic>();
  if (!entity().GetComponent<UiRect>()) entity().AddComponent<UiRect>();
  lastInteractable_ = IsInteractable();
  ApplyTint();
}

// Interactability can change from outside (a flag, an alpha group); keep the tint true.
void Button::OnUpdate() {
  bool now = IsInteractable();
  if (now != lastInteractable_) {
    lastInteractable_ = now;
    // Otherwise a button disabled while held would come back in its pressed colour.
    if (!now) pressed_ = false;
    ApplyTint();
  }
}

bool Button::IsInteractable() const {
  if (!interactable || !Enabled()) return false;
  // Between layout passes the rectangle holds the groups' verdict; without one, ask them.
  if (auto* r = entity().GetComponent<UiRect>()) return r->groupsInteractable;
  return GroupsAllowInteraction(entity());
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // The order is the priority: disabled beats pressed, and pressed beats highlighted.
  if (!IsInteractable()) g->tint = disabledColor;
  else if (pressed_) g->tint = pressedColor;
  else if (hovered_) g->tint = highlightedColor;
  else g->tint = normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}
void Button::OnPointerUp(const PointerEventData&) {
  // Done without asking IsInteractable, so a release clears the press on a disabled button too.
  pressed_ = false;
  ApplyTint();
}
void Button::OnPointerEnter(const PointerEventData&) {
  // Tracked while disabled as well, so the right colour shows once the button is interactable
  // again.
  hovered_ = true;
  ApplyTint();
}
void Button::OnPointerExit(const PointerEventData&) {
  hovered_ = false;
  ApplyTint();
}
void Button::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

KM_REGISTER_COMPONENT(Button);

}  // namespace km
