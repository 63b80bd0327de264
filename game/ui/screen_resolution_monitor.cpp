#include "game/ui/screen_resolution_monitor.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace km::game {

void ScreenResolutionMonitor::VisitFields(FieldVisitor& v) {
  v.Field("moveRectTransform", moveRectTransform);
  v.Field("shootRectTransform", shootRectTransform);
}

void ScreenResolutionMonitor::OnStart() {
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
  // The half is in pixels; the rectangles are in canvas units of their canvas.
  for (const Ref<UiRect>& ref : {moveRectTransform, shootRectTransform})
    if (UiRect* r = ref.Get()) {
      float scale = r->scaleFactor > 0 ? r->scaleFactor : 1;
      r->SetWidth(h / scale);
    }
}

KM_REGISTER_COMPONENT(ScreenResolutionMonitor);

}  // namespace km::game
