/*
 * Hands the motorcycle's settings, object references and running state to a FieldVisitor, each
 * under a text name. The same lists serve whatever the visitor does, since fields are passed
 * straight through without checks or conversion. The text names are independent of the C++
 * members: a member can be renamed freely, but changing its text cuts off level files or tools
 * that use the old one.
 */
#include "game/ride/motorcycle_settings.h"

namespace km::game {

void MotorcycleSettings::VisitSettings(FieldVisitor& v) {
  v.Field("EngineTorque", EngineTorque);
  v.Field("MaxEngineRPM", MaxEngineRPM);
  v.Field("MinEngineRPM", MinEngineRPM);
  v.Field("gearShiftRate", gearShiftRate);
  v.Field("gearSpeed", gearSpeed);
  // This is a count, not the top gear: 6 means gears 0 to 5.
  v.Field("totalGears", totalGears);
  v.Field("maxSpeed", maxSpeed);
  v.Field("Brake", Brake);
  v.Field("SteerAngle", SteerAngle);
  v.Field("highSpeedSteerAngle", highSpeedSteerAngle);
  v.Field("highSpeedSteerAngleAtSpeed", highSpeedSteerAngleAtSpeed);
  v.Field("chassisVerticalLean", chassisVerticalLean);
  v.Field("chassisHorizontalLean", chassisHorizontalLean);
  v.Field("pointSayisi", pointSayisi);
}

void MotorcycleParts::VisitParts(FieldVisitor& v) {
  v.Field("FrontWheelCollider", FrontWheelCollider);
  v.Field("RearWheelCollider", RearWheelCollider);
  v.Field("COM", COM);
  v.Field("engineTorqueCurve", engineTorqueCurve);
  v.Field("FrontWheelTransform", FrontWheelTransform);
  v.Field("RearWheelTransform", RearWheelTransform);
  v.Field("Fender", Fender);
  v.Field("SteeringHandlebar", SteeringHandlebar);
  v.Field("pedal", pedal);
  v.Field("chassis", chassis);
  v.Field("WheelSlipTemplate", WheelSlipTemplate);
  v.Field("meter", meter);
  v.Field("playercam", playercam);
  v.Field("diecam", diecam);
  v.Field("adamragdoll", adamragdoll);
  v.Field("bike1Die", bike1Die);
  v.Field("kazaneffect", kazaneffect);
  v.Field("bike1", bike1);
  v.Field("bike2", bike2);
  v.Field("bike3", bike3);
  v.Field("bike4", bike4);
}

void MotorcycleState::VisitState(FieldVisitor& v) {
  v.Field("rigid", rigid);
  v.Field("defsteerAngle", defsteerAngle);
  v.Field("Speed", Speed);
  v.Field("EngineRPM", EngineRPM);
  v.Field("currentGear", currentGear);
  v.Field("changingGear", changingGear);
  v.Field("motorInput", motorInput);
  v.Field("steerInput", steerInput);
  v.Field("reversing", reversing);
  v.Field("brakingNow", brakingNow);
  v.Field("verticalLean", verticalLean);
  v.Field("horizontalLean", horizontalLean);
  v.Field("RotationValue1", RotationValue1);
  v.Field("RotationValue2", RotationValue2);
  v.Field("WheelParticles", WheelParticles);
  // The three flags are read together. While oyunaktif is true the ride runs; false with
  // oyunaktif2 still true means it has ended and oyunbitti is due; with both false after a ride,
  // isOver tells a win from a crash.
  v.Field("oyunaktif", oyunaktif);
  v.Field("oyunaktif2", oyunaktif2);
  v.Field("isOver", isOver);
  v.Field("gecilenpointSayisi", gecilenpointSayisi);
  v.Field("metre", metre);
}

}  // namespace km::game
