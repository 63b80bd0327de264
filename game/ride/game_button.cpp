/*
 * Turns raw touches and UI pointer callbacks into events that other code can subscribe to.
 * OnUpdate passes the engine's touches to Track, which casts a ray for each finger and picks an
 * event from its phase. The pointer handlers are a separate path that doesn't go through Track.
 */
#include "game/ride/game_button.h"

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/ui/ui_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(GameButton);

void GameButton::VisitFields(FieldVisitor&) {}

void GameButton::OnStart() {
  image = GetComponent<Image>();
  if (!image) image = entity().AddComponent<Image>();
  eventData = PointerEventData{};
  raycastResults.clear();
}

void GameButton::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  if (in && in->TouchCount() > 0) Track(in->Touches());
}

void GameButton::Track(const std::vector<Touch>& touches) {
  UiSystem* ui = engine().GetService<UiSystem>();
  if (!ui) return;
  for (const Touch& t : touches) {
    eventData.pointerId = t.fingerId;
    eventData.position = t.position;
    UiRaycaster::RaycastAll(*ui, t.position, raycastResults);
    // A finger over no UI element raises nothing, whatever its phase.
    if (raycastResults.empty()) continue;
    const Entity* top = raycastResults.front().entity;
    // By name, as laid down: another element of the same name counts as the button.
    if (!top || top->Name() != entity().Name()) continue;
    switch (t.phase) {
      case TouchPhase::Began: onTouchDown.Invoke(); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: onTouchDrag.Invoke(); break;
      // Every phase other than the three above counts as a release.
      default: onTouchUp.Invoke(); break;
    }
  }
}

void GameButton::OnPointerDown(const PointerEventData&) { onPointerDown.Invoke(); }
void GameButton::OnPointerUp(const PointerEventData&) { onPointerUp.Invoke(); }
void GameButton::OnPointerEnter(const PointerEventData&) { onPointerEnter.Invoke(); }

}  // namespace km::game
