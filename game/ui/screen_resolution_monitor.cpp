#include "game/ui/screen_resolution_monitor.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace km::game {

void ScreenResolutionMonitor::VisitFields(FieldVisitor& v) {
  v.Field("moveRectTransform", moveRectTransform);
  v.Field("shootRectTransform", shootRectTransform);
}

void ScreenResolutionMonitor::OnStart() {
  if (!moveRectTransform || !shootRectTransform) {
    std::string missing = !moveRectTransform && !shootRectTransform
                              ? "moveRectTransform and shootRectTransform"
                              : moveRectTransform ? "shootRectTransform" : "moveRectTransform";
    Log::Error(entity().Path() + ": ScreenResolutionMonitor is missing " + missing +
               "; only what it has is sized");
  }
  lastWidth = Screen::width();
  UpdateHalfWidth();
}

void ScreenResolutionMonitor::OnUpdate() {
  if (Screen::width() != lastWidth) {
    lastWidth = Screen::width();
    UpdateHalfWidth();
  }
}

void ScreenResolutionMonitor::UpdateHalfWidth() {
  int w = Screen::width();
  float h = float(w) * 0.5f;
  Log::Info(fmt::format("当前屏宽度: {}", w));
  Log::Info(fmt::format("当前屏幕一半宽度: {}", h));
  // The half is in pixels; the rectangles are in canvas units of their canvas. The factor
  // comes from the canvas and the screen as they are now: the monitor can start before the
  // layout pass has seen its rectangles (made from a start hook, or under a hidden parent).
  for (const Ref<UiRect>& ref : {moveRectTransform, shootRectTransform})
    if (UiRect* r = ref.Get()) {
      const Canvas* canvas = r->entity().GetComponentInParent<Canvas>();
      float scale = canvas ? canvas->ScaleFactorFor(float(w), float(Screen::height())) : 1;
      r->SetWidth(h / (scale > 0 ? scale : 1));
    }
}

KM_REGISTER_COMPONENT(ScreenResolutionMonitor);

}  // namespace km::game
