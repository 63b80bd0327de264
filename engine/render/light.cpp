/*
 * Lists the light's fields by name for a visitor and turns its type string into a Kind. A string
 * that matches no kind falls through to Point; creation logs it but leaves it unchanged.
 */
#include "engine/render/light.h"

#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(Light);

void Light::VisitFields(FieldVisitor& v) {
  v.Field("type", type);
  v.Field("color", color);
  v.Field("intensity", intensity);
  v.Field("range", range);
  v.Field("spotAngle", spotAngle);
  v.Field("shadows", shadows);
  v.Field("shadowStrength", shadowStrength);
}

Light::Kind Light::KindOf() const {
  // Matching is exact, so "Spot" with a capital gives a point light.
  if (type == "directional") return Kind::Directional;
  if (type == "spot") return Kind::Spot;
  return Kind::Point;
}

void Light::OnCreate() {
  if (type != "directional" && type != "point" && type != "spot")
    Log::Error("Light on '" + entity().Path() + "': unknown type '" + type +
               "' (directional, point or spot); drawn as a point light");
}

}  // namespace km
