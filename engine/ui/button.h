#pragma once
// A clickable element: a click (press and release on it) invokes `onClick` while the
// button and every alpha group above it are interactable. Its target graphic is tinted by
// the state colours.
#include "engine/assets/registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"

namespace km {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
 public:
  KM_COMPONENT(Button)
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic on the same entity when not set
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Event<> onClick;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  // The button and the groups above it accept the pointer.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void ApplyTint();
  bool pressed_ = false;
  bool hovered_ = false;
  bool lastInteractable_ = true;
};

}  // namespace km
