#pragma once
// `GameButton`: a stand-alone touch button. Every frame it looks at every finger on the
// screen and raises its touch events for a finger whose topmost UI element (a full UI ray
// cast) has the button's own name: down when the finger begins, drag while it moves or
// rests, up when it ends. Its pointer events (down, up, enter from the UI event system) are
// forwarded as they come.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/event.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/raycaster.h"

namespace km::game {

class GameButton : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler {
 public:
  KM_COMPONENT(GameButton)
  Event<> onPointerDown, onPointerUp, onPointerEnter;
  Event<> onTouchDown, onTouchDrag, onTouchUp;
  Image* image = nullptr;             // the own image, added at start when missing
  PointerEventData eventData;         // the pointer record of the touch being tested
  std::vector<UiHit> raycastResults;  // scratch list of the ray cast, kept between frames

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  // The touch rule for the given fingers (OnUpdate passes the engine's).
  void Track(const std::vector<Touch>& touches);

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
};

}  // namespace km::game
