#pragma once
// One gear's torque factor as a curve over speed (km/h). The bike's controller lists one
// per gear in `engineTorqueCurve`, in gear order.
#include "engine/assets/registry.h"
#include "engine/math/curve.h"

namespace km::game {

class TorqueCurve : public Component {
 public:
  KM_COMPONENT(TorqueCurve)
  Curve curve;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace km::game
