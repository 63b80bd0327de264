#pragma once
// A value between `minValue` and `maxValue` set by pressing or dragging across the
// rectangle (left to right). The fill rectangle's right anchor and the handle's anchors
// follow the value, so layouts show it with no code.
#include "engine/assets/registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace km {

class Slider : public Component,
               public IPointerDownHandler,
               public IDragHandler,
               public IBeginDragHandler {
 public:
  KM_COMPONENT(Slider)
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  Event<float> onValueChanged;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

  float Value() const { return value_; }
  // Clamped (and rounded with wholeNumbers); fires onValueChanged when it changes.
  void SetValue(float v);
  // Sets without firing onValueChanged.
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData&) override {}
  void OnDrag(const PointerEventData& e) override;

 private:
  float Clean(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);
  float value_ = 0;
};

}  // namespace km
