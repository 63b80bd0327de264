/*
 * Makes the scene's look editable field by field and finds the settings in force.
 */
#include "engine/render/render_settings.h"

#include "engine/core/engine.h"

namespace km {

KM_REGISTER_COMPONENT(RenderSettings);

void RenderSettings::VisitFields(FieldVisitor& v) {
  v.Field("skyTop", skyTop);
  v.Field("skyHorizon", skyHorizon);
  v.Field("skyBottom", skyBottom);
  v.Field("ambient", ambient);
  v.Field("fog", fog);
  v.Field("fogColor", fogColor);
  v.Field("fogStart", fogStart);
  v.Field("fogEnd", fogEnd);
}

const RenderSettings& RenderSettings::Current() {
  // Static, so the returned reference stays valid when there is no engine or no such component.
  static const RenderSettings defaults;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return defaults;
  if (auto* s = e->FindObjectOfType<RenderSettings>()) return *s;
  return defaults;
}

}  // namespace km
