#pragma once
// Scene-wide look: the sky gradient, ambient light and distance fog. One per scene; with
// none the defaults below apply.
#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace km {

class RenderSettings : public Component {
 public:
  KM_COMPONENT(RenderSettings)

  Color skyTop{0.22f, 0.45f, 0.80f, 1};
  Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
  Color skyBottom{0.55f, 0.58f, 0.60f, 1};
  Color ambient{0.38f, 0.42f, 0.50f, 1};
  bool fog = true;
  Color fogColor{0.78f, 0.86f, 0.95f, 1};
  float fogStart = 60;   // linear fog, world units from the camera
  float fogEnd = 400;

  void VisitFields(FieldVisitor& v) override;

  // The active scene's settings, or the defaults.
  static const RenderSettings& Current();
};

}  // namespace km
