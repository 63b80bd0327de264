/*
 * Turns the presses and drags of one pointer into a stick value and a knob position. OnPointerDown
 * claims the pointer's id, and drags and releases with another id are ignored until Release frees
 * it. Follow does the measuring, from the ring's own centre or from the point a floating ring was
 * brought to. Release is the shared way back to rest, for a lifted pointer and for a disabled
 * component.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"

namespace km {

KM_REGISTER_COMPONENT(Joystick);

void Joystick::VisitFields(FieldVisitor& v) {
  // The enums pass through the visitor as ints and are copied back, as it may have written them.
  // Unknown numbers become Fixed or Both.
  int m = int(mode), a = int(axes);
  v.Field("mode", m);
  v.Field("axes", a);
  mode = m == 1 ? JoystickMode::Floating : JoystickMode::Fixed;
  axes = a == 1 ? JoystickAxes::Horizontal : a == 2 ? JoystickAxes::Vertical : JoystickAxes::Both;
  v.Field("background", background);
  v.Field("handle", handle);
  v.Field("handleRange", handleRange);
  v.Field("deadZone", deadZone);
  v.Field("snapX", snapX);
  v.Field("snapY", snapY);
}

void Joystick::OnStart() {
  if (background) {
    restPosition_ = background->anchoredPosition;
    rested_ = true;
  }
}

void Joystick::OnDisable() { Release(); }

// An area 400 canvas units wide that covers 800 screen pixels gives 0.5.
float Joystick::UnitsPerPixel() const {
  UiRect* area = entity().GetComponent<UiRect>();
  if (!area) return 1;
  float px = (area->corners[3] - area->corners[0]).Length();
  return px > 1e-3f ? area->localSize.x / px : 1;
}

float Joystick::Snapped(float v, bool snap) const {
  if (!snap) return v;
  // With a dead zone of 0.2 the threshold stays 0.5: 0.49 reads 0 and 0.5 reads 1.
  float threshold = std::max(0.5f, deadZone);
  return std::fabs(v) < threshold ? 0.0f : (v > 0 ? 1.0f : -1.0f);
}

float Joystick::Horizontal() const { return Snapped(value_.x, snapX); }
float Joystick::Vertical() const { return Snapped(value_.y, snapY); }

void Joystick::OnPointerDown(const PointerEventData& e) {
  if (Held() || !IsActiveAndEnabled()) return;
  pointer_ = e.pointerId;
  if (mode == JoystickMode::Floating && background) {
    // The rest position must be saved before the ring moves, or Release would leave the ring at
    // the press point.
    if (!rested_) OnStart();
    UiRect* area = entity().GetComponent<UiRect>();
    Vec2 centre = area ? area->ScreenCenter() : e.position;
    // The ring is anchored in the middle of the area: its offset is the press's.
    background->anchoredPosition = (e.position - centre) * UnitsPerPixel();
    value_ = {};
    if (handle) handle->anchoredPosition = {};
    floatingCentre_ = e.position;
    floating_ = true;
    return;
  }
  Follow(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  Release();
}

void Joystick::Follow(Vec2 screen) {
  UiRect* ring = background.Get();
  if (!ring) return;
  Vec2 centre = floating_ ? floatingCentre_ : ring->ScreenCenter();
  float radiusPx = 0.5f * (ring->corners[3] - ring->corners[0]).Length();
  if (radiusPx < 1e-3f) return;
  Vec2 d = (screen - centre) / radiusPx;
  // The unused axis goes before the length is taken, so sideways movement cannot shrink the other
  // axis when the length is cut to 1.
  if (axes == JoystickAxes::Horizontal) d.y = 0;
  if (axes == JoystickAxes::Vertical) d.x = 0;
  float len = d.Length();
  if (len > 1) d = d / len, len = 1;
  // The dead zone zeroes only the value; the knob still follows the pointer. With a radius of 100
  // pixels and a dead zone of 0.2, a pointer 10 pixels off centre reads 0 but moves the knob by a
  // tenth.
  value_ = len < deadZone ? Vec2{} : d;
  if (handle) handle->anchoredPosition = d * (0.5f * ring->localSize.x * handleRange);
}

void Joystick::Release() {
  pointer_ = kNoPointer;
  value_ = {};
  floating_ = false;
  if (handle) handle->anchoredPosition = {};
  if (mode == JoystickMode::Floating && background && rested_)
    background->anchoredPosition = restPosition_;
}

}  // namespace km
