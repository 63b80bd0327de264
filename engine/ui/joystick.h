#pragma once
// An on-screen stick driven by a finger or the mouse. The entity's own rectangle is the area
// that takes presses; `background` is the stick's ring and `handle` the knob inside it.
// Pressing and dragging moves the knob toward the pointer (no further than the ring's edge
// times `handleRange`) and sets the stick's value: each axis -1..1, its length at most 1,
// zero inside `deadZone`.
//
// Fixed: the ring stays where the layout puts it and the press is measured from its centre.
// Floating: the ring comes to the point pressed (anywhere in the area) and goes back to its
// place on release. One pointer at a time; other fingers pass it by. Releasing (or losing
// the pointer) puts the knob back to the middle and the value to zero.
#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace km {

enum class JoystickMode { Fixed = 0, Floating = 1 };
enum class JoystickAxes { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IDragHandler {
 public:
  KM_COMPONENT(Joystick)
  JoystickMode mode = JoystickMode::Fixed;
  JoystickAxes axes = JoystickAxes::Both;
  Ref<UiRect> background;
  Ref<UiRect> handle;
  float handleRange = 1;  // of the ring's radius
  float deadZone = 0;     // of the full throw
  // Snapped axes read only -1, 0 or +1 (past half the throw, or past the dead zone when
  // that is larger).
  bool snapX = false;
  bool snapY = false;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnDisable() override;

  float Horizontal() const;
  float Vertical() const;
  Vec2 Direction() const { return {Horizontal(), Vertical()}; }
  bool Held() const { return pointer_ != kNoPointer; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData&) override {}
  void OnDrag(const PointerEventData& e) override;

 private:
  static constexpr int kNoPointer = -1000;
  void Follow(Vec2 screen);
  void Release();
  float Snapped(float v, bool snap) const;
  // Canvas units per screen pixel of the area (1 before the first layout).
  float UnitsPerPixel() const;

  int pointer_ = kNoPointer;
  Vec2 value_;
  Vec2 restPosition_;  // the ring's anchored position in the layout
  bool rested_ = false;
  // Floating: the screen point the ring was brought to (its layout follows a frame later).
  Vec2 floatingCentre_;
  bool floating_ = false;
};

}  // namespace km
