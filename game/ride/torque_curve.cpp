/*
 * Registers the gear's curve component and exposes its curve as a field.
 */
#include "game/ride/torque_curve.h"

#include "engine/assets/registry.h"

namespace km::game {

KM_REGISTER_COMPONENT(TorqueCurve);

void TorqueCurve::VisitFields(FieldVisitor& v) { v.Field("curve", curve); }

}  // namespace km::game
