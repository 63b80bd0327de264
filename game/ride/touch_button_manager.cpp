/*
 * Matches each frame's touches to the listed buttons and raises their down, drag and up events.
 * OnUpdate hands the touch list to Track, which compares it by finger id with the map kept from
 * the previous call. touchButtonMap names the button that holds a captured finger and the button's
 * activeTouches mirrors it; Release removes the finger from both. A finger is on a button only
 * while the area is active, contains the point and is not covered by other UI.
 */
#include "game/ride/touch_button_manager.h"

#include <fmt/format.h>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(TouchButtonManager);

namespace {
const char* Flag(bool has) { return has ? "True" : "False"; }
std::string Pos(Vec2 p) { return fmt::format("({:.1f}, {:.1f})", p.x, p.y); }
}  // namespace

// The managed buttons are scene data set by the display that owns them (see GamePanel).
void TouchButtonManager::VisitFields(FieldVisitor&) {}

void TouchButtonManager::OnStart() {
  started_ = true;
  if (touchButtons.empty()) {
    Log::Debug("面板没有TouchButton");
  } else {
    for (auto& ref : touchButtons) {
      TouchButton* b = ref.Get();
      if (!b) continue;
      // The same fallback as in the button's own start, so it does not matter which of the two
      // starts first.
      if (!b->buttonTransform) b->buttonTransform = Ref<UiRect>(b->GetComponent<UiRect>());
      UiRect* r = b->buttonTransform.Get();
      if (!r) continue;
      // A button whose area has no Image still takes touches; Colour just skips it.
      b->buttonImage = Ref<Image>(r->entity().GetComponent<Image>());
      if (Image* img = b->buttonImage.Get()) img->color = b->normalColor;
    }
  }
  // The scene's own UI: its ray caster and its event system (the ride scene's event system).
  if (!graphicRaycaster) graphicRaycaster = &engine().Service<UiSystem>();
  // Both are filled only when unset, so a ray caster or event system assigned before the start is
  // kept.
  if (!eventSystem) eventSystem = &engine().Service<UiEventSystem>();
}

void TouchButtonManager::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  // Without an input service Track still runs on an empty list, so held fingers are let go.
  static const std::vector<Touch> kNone;
  Track(in ? in->Touches() : kNone);
}

void TouchButtonManager::Track(const std::vector<Touch>& touches) {
  // 1. Capture.
  currentFrameTouches.clear();
  for (const Touch& t : touches) currentFrameTouches[t.fingerId] = t;

  // 2. Ended fingers: released with the event only when still on an enabled button.
  for (auto& [id, touch] : previousFrameTouches) {
    if (currentFrameTouches.count(id)) continue;
    auto it = touchButtonMap.find(id);
    if (it == touchButtonMap.end()) continue;
    TouchButton* b = it->second;
    // An ended finger has no current entry, so its last known position is tested. If the test
    // fails it stays mapped for now, and step 6 of the next Track drops it if the id is still
    // absent.
    if (b->isEnabled && IsTouchOnButton(*b, touch.position)) Release(id, true);
  }

  // 3. New fingers: the first enabled button they land on takes them.
  for (auto& [id, touch] : currentFrameTouches) {
    // A finger can be captured only in its first frame: one that lands elsewhere and slides onto a
    // button takes nothing.
    if (previousFrameTouches.count(id)) continue;
    for (auto& ref : touchButtons) {
      TouchButton* b = ref.Get();
      if (!b || !b->buttonTransform || !b->isEnabled) continue;
      if (!IsTouchOnButton(*b, touch.position)) continue;
      b->activeTouches[id] = touch;
      // Both records are made before the event, so a listener already finds the finger among the
      // button's active touches.
      touchButtonMap[id] = b;
      ButtonPressed(*b, id, touch.position);
      break;
    }
  }

  // 4. Continuing fingers.
  scratchIds_.clear();
  for (auto& [id, touch] : currentFrameTouches)
    if (previousFrameTouches.count(id) && touchButtonMap.count(id)) scratchIds_.push_back(id);
  for (int id : scratchIds_) {
    auto it = touchButtonMap.find(id);
    if (it == touchButtonMap.end()) continue;
    TouchButton* b = it->second;
    const Touch& touch = currentFrameTouches[id];
    auto active = b->activeTouches.find(id);
    if (active != b->activeTouches.end()) active->second = touch;
    // A disabled button loses the finger silently, while sliding off an enabled one raises the up
    // event as lifting does. Sliding back on does not capture it again.
    if (!b->isEnabled) Release(id, false);
    else if (IsTouchOnButton(*b, touch.position)) ButtonDrag(*b, id, touch.position);
    else Release(id, true);
  }

  // 5. Colours.
  for (auto& ref : touchButtons)
    if (TouchButton* b = ref.Get(); b && b->buttonTransform) Colour(*b);

  // 6. Clean-up: fingers gone from both frames are let go silently.
  scratchIds_.clear();
  // The ids are gathered first because Release erases from touchButtonMap, which would invalidate
  // this loop's iterator.
  for (auto& [id, b] : touchButtonMap)
    if (!currentFrameTouches.count(id) && !previousFrameTouches.count(id)) scratchIds_.push_back(id);
  for (int id : scratchIds_) Release(id, false);

  // 7. Swap the frame maps.
  std::swap(previousFrameTouches, currentFrameTouches);
  // After the swap this is the older map; the touches just handled are what the next Track
  // compares against.
  currentFrameTouches.clear();
}

bool TouchButtonManager::IsTouchOnButton(TouchButton& button, Vec2 position) {
  UiRect* r = button.buttonTransform.Get();
  if (!r || !r->entity().ActiveInHierarchy()) return false;
  if (!r->ContainsScreenPoint(position)) return false;
  // The ray cast comes last, so it runs only for a point inside an active rectangle.
  return !IsButtonObstructed(button, position);
}

bool TouchButtonManager::IsButtonObstructed(TouchButton& button, Vec2 position) {
  // A missing part counts as not obstructed, so buttons keep working without the check.
  if (!graphicRaycaster || !eventSystem) {
    Log::Warning("遮挡检测组件缺失，跳过遮挡检查");
    return false;
  }
  UiRaycaster::RaycastAll(*graphicRaycaster, position, raycastResults);
  if (raycastResults.empty()) return false;
  // The rectangle is not tested here: IsTouchOnButton has done so before calling.
  Entity* area = &button.buttonTransform.Get()->entity();
  // Only the front hit decides. Walking up its parents accepts a hit on a child of the area, such
  // as a label, as a hit on the button.
  for (Entity* e = raycastResults.front().entity; e; e = e->Parent()) {
    if (e == area) {
      Log::Debug("未遮挡");
      return false;
    }
  }
  Log::Debug("遮挡");
  return true;
}

void TouchButtonManager::Release(int fingerId, bool withEvent) {
  auto it = touchButtonMap.find(fingerId);
  if (it == touchButtonMap.end()) return;
  TouchButton* b = it->second;
  b->activeTouches.erase(fingerId);
  touchButtonMap.erase(it);
  // The finger is already gone from both records, so a listener sees the button without it.
  if (withEvent) ButtonReleased(*b, fingerId);
  Log::Debug(fmt::format("Released touch {} from button {}", fingerId, b->entity().Name()));
}

void TouchButtonManager::Colour(TouchButton& b) {
  Image* img = b.buttonImage.Get();
  if (!img) return;
  // Disabled goes before pressed; otherwise a single remaining finger is enough to keep the
  // pressed colour.
  if (!b.isEnabled) img->color = b.disabledColor;
  else img->color = b.activeTouches.empty() ? b.normalColor : b.pressedColor;
}

void TouchButtonManager::ButtonPressed(TouchButton& b, int id, Vec2 position) {
  Log::Debug(fmt::format("{} 按下 (ID:{}) 位置(POS:{})", b.entity().Name(), id, Pos(position)));
  Log::Debug(fmt::format("TouchDown:{}", Flag(true)));
  b.onTouchDown.Invoke(position);
}

void TouchButtonManager::ButtonDrag(TouchButton& b, int id, Vec2 position) {
  Log::Debug(fmt::format("{} 拖拽 (ID:{}) 位置(POS:{})", b.entity().Name(), id, Pos(position)));
  Log::Debug(fmt::format("TouchDrag:{}", Flag(true)));
  b.onTouchDrag.Invoke(position);
}

void TouchButtonManager::ButtonReleased(TouchButton& b, int id) {
  Log::Debug(fmt::format("{} 释放 (ID:{})", b.entity().Name(), id));
  Log::Debug(fmt::format("TouchUp:{}", Flag(true)));
  b.onTouchUp.Invoke();
}

void TouchButtonManager::SetButtonEnabled(TouchButton& button, bool enabled) {
  if (button.isEnabled == enabled) return;
  button.isEnabled = enabled;
  // These fingers go without onTouchUp, so code that undoes a press on that event must also handle
  // the disabling.
  if (!enabled) ReleaseAllTouchesFromButton(button);
  if (button.buttonTransform) Colour(button);
}

void TouchButtonManager::ReleaseAllTouchesFromButton(TouchButton& button) {
  scratchIds_.clear();
  // Release erases from activeTouches, the map being walked here, so the ids are copied first.
  for (auto& [id, t] : button.activeTouches) scratchIds_.push_back(id);
  for (int id : scratchIds_) Release(id, false);
  // Release skips an id that touchButtonMap does not hold; the clear removes such leftovers.
  button.activeTouches.clear();
}

}  // namespace km::game
