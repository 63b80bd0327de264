#pragma once
// The pulse of a button (back and forth between its scale and Rate times it, on real time)
// and its press effect. Every pulse shares the tag "btnAnime": touching any button pauses
// the pulse of all of them until it is released.
#include "engine/assets/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/pointer.h"

namespace km::game {

class ButtonAnime : public Component,
                    public IPointerEnterHandler,
                    public IPointerExitHandler,
                    public IPointerDownHandler,
                    public IPointerUpHandler {
 public:
  KM_COMPONENT(ButtonAnime)
  static constexpr const char* kTag = "btnAnime";
  float Rate = 1.15f;
  float btnTime = 0.25f;
  Vec3 BaseScale{1, 1, 1};
  Tween sequence;  // the running pulse

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

  // Restarts the pulse from scale 1.
  void AdAnime();

  void OnPointerEnter(const PointerEventData&) override;
  void OnPointerExit(const PointerEventData&) override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
};

}  // namespace km::game
