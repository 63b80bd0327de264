#pragma once
// A light: the directional sun (with shadows), or point and spot lights for the lamps.
// The light shines along its entity's forward (+z) for directional and spot lights.
#include <string>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace km {

class Light : public Component {
 public:
  KM_COMPONENT(Light)

  std::string type = "directional";  // "directional", "point" or "spot"
  Color color = Color::White();
  float intensity = 1;
  float range = 10;       // point and spot: the light fades to nothing at this distance
  float spotAngle = 30;   // spot: full cone angle, degrees
  bool shadows = false;   // directional only: the sun's shadow map
  float shadowStrength = 0.8f;

  void VisitFields(FieldVisitor& v) override;

  enum class Kind { Directional, Point, Spot };
  Kind KindOf() const;  // unknown type names read as point (logged once on create)
  void OnCreate() override;
};

}  // namespace km
