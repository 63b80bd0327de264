#pragma once
// A screen button of the ride's display (steer, throttle, brake, pause). Two event paths:
// the pointer path from the UI event system (down, up, enter), forwarded while enabled; and
// the touch path (down, drag, up with positions), raised by a multi-touch manager when the
// scene has one. The button can be shown, hidden, enabled and disabled as a whole.
#include <map>

#include "engine/assets/registry.h"
#include "engine/core/event.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace km::game {

// An event carrying one touch position (pixels from the bottom left).
class TouchButtonEvent : public Event<Vec2> {};

class TouchButton : public Component,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerEnterHandler {
 public:
  KM_COMPONENT(TouchButton)

  Ref<UiRect> buttonTransform;  // the own rectangle when unset at start
  Color normalColor{0.2f, 0.6f, 1, 1};
  Color pressedColor{0.1f, 0.4f, 0.8f, 1};
  Color disabledColor{0.1f, 0.4f, 0.8f, 1};
  Ref<Image> buttonImage;  // set by the multi-touch manager
  std::map<int, Touch> activeTouches;
  bool isEnabled = true;

  TouchButtonEvent onTouchDown;
  TouchButtonEvent onTouchDrag;
  Event<> onTouchUp;
  Event<> onPointerDown;
  Event<> onPointerUp;
  Event<> onPointerEnter;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;

  // Shows (`flag`) or hides the button's area object and sets whether it reacts.
  void ButtonShowHideAndEnabled(bool flag, bool enabled);
  // True while the button's area object is shown.
  bool GetBtnActiveFlag() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;

 private:
  Entity* AreaEntity() const;
};

}  // namespace km::game
