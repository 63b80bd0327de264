#pragma once
// Drives the touch path of the ride's TouchButtons from the raw fingers of the screen: each
// finger is followed by its id from frame to frame and belongs to at most one button, the
// first enabled, uncovered button of `touchButtons` it lands on. Two fingers are two
// presses, so throttle and steering can be held together. Each button is coloured normal,
// pressed or disabled. A finger begins in the first frame that reports its id and ends in the
// first frame that no longer reports it (the engine's touch phases are not used).
#include <map>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/ui/raycaster.h"
#include "game/ride/touch_button.h"

namespace km {
class UiSystem;
class UiEventSystem;
}  // namespace km

namespace km::game {

class TouchButtonManager : public Component {
 public:
  KM_COMPONENT(TouchButtonManager)

  // The UI ray caster (the engine's UI of this scene when unset) and the event system the
  // obstruction test casts for. Either missing: the test is skipped with a warning.
  const UiSystem* graphicRaycaster = nullptr;
  UiEventSystem* eventSystem = nullptr;
  std::vector<Ref<TouchButton>> touchButtons;  // in priority order
  std::map<int, TouchButton*> touchButtonMap;  // finger id -> the button it holds
  std::map<int, Touch> currentFrameTouches, previousFrameTouches;
  std::vector<UiHit> raycastResults;  // scratch list of the obstruction test

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  void SetButtonEnabled(TouchButton& button, bool enabled);
  void ReleaseAllTouchesFromButton(TouchButton& button);

  // The frame's work on a given set of fingers (OnUpdate passes the engine's touches).
  void Track(const std::vector<Touch>& touches);
  bool IsTouchOnButton(TouchButton& button, Vec2 position);
  bool IsButtonObstructed(TouchButton& button, Vec2 position);

 private:
  void Release(int fingerId, bool withEvent);
  void Colour(TouchButton& button);
  void ButtonPressed(TouchButton& b, int id, Vec2 position);
  void ButtonDrag(TouchButton& b, int id, Vec2 position);
  void ButtonReleased(TouchButton& b, int id);
  std::vector<int> scratchIds_;
  bool started_ = false;
};

}  // namespace km::game
