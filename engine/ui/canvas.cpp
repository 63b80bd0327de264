/*
 * Registers the canvas with the UI system while it is enabled, makes sure its entity has a
 * rectangle, and computes the scale from canvas units to pixels.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/ui_system.h"

namespace km {

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("referenceResolution", referenceResolution);
  v.Field("matchWidthOrHeight", matchWidthOrHeight);
  v.Field("expand", expand);
  v.Field("sortOrder", sortOrder);
  v.Field("scaleWithScreenSize", scaleWithScreenSize);
}

void Canvas::OnCreate() {
  if (!entity().GetComponent<UiRect>()) entity().AddComponent<UiRect>();
}
void Canvas::OnEnable() { UiSystem::Get().AddCanvas(this); }
void Canvas::OnDisable() { UiSystem::Get().RemoveCanvas(this); }

float Canvas::ScaleFactorFor(float w, float h) const {
  // Also keeps zero and negative sizes out of the divisions and logarithms below.
  if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0 ||
      w <= 0 || h <= 0)
    return 1;
  if (expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
  float lw = std::log2(w / referenceResolution.x);
  float lh = std::log2(h / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // A 3840x1080 screen with a 1920x1080 reference has lw = 1 and lh = 0; matching halfway gives
  // 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

KM_REGISTER_COMPONENT(Canvas);

}  // namespace km
