/*
 * Computes steering, engine speed, torque, braking and gear choice as pure functions. The caller
 * holds gear and speed and passes them back in each step; an empty optional tells it to leave the
 * present value as it is.
 */
#include "game/ride/drivetrain.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace km::game::ride {

float SteerLock(float lowSpeedLock, float highSpeedLock, float atSpeed, float speedKmh) {
  // A zero reference speed means the high-speed lock applies at once.
  float t = atSpeed > 0 ? speedKmh / atSpeed : 1.0f;
  return Lerp(lowSpeedLock, highSpeedLock, t);
}

float EngineRpm(float minRpm, float maxRpm, float shiftRate, float frontRpm, float rearRpm,
                int gear) {
  // Gears count from 0, so the + 1 also keeps the divisor above zero. With minRpm 1000, shiftRate
  // 10, both wheels at 200 and gear 1, the result is (1000 + 4000) / 2 = 2500.
  float rpm = (minRpm + shiftRate * std::fabs(frontRpm + rearRpm)) / float(gear + 1);
  return Clamp(rpm, minRpm, maxRpm);
}

std::optional<float> RearMotorTorque(const DriveInput& in) {
  std::optional<float> torque;
  if (in.speedKmh > in.maxSpeed) {
    torque = 0.0f;
  } else if (!in.reversing && !in.changingGear) {
    // Negative input clamps to zero torque here; slowing down is left to BrakeTorques.
    torque = in.engineTorque * Clamp(in.motorInput, 0.0f, 1.0f) * in.curveFactor;
  }
  // Reversing overrides both cases above, the speed limit included.
  if (in.reversing) torque = in.speedKmh < 10 ? in.motorInput * in.engineTorque / 5 : 0.0f;
  return torque;
}

BrakeOutput BrakeTorques(float motorInput, bool reversing, float brake) {
  BrakeOutput out;
  if (std::fabs(motorInput) <= 0.05f) {
    out.front = out.rear = brake / 25;
  } else if (motorInput < 0 && !reversing) {
    out.brakingNow = true;
    // With brake 500 and input -0.5, the front gets 50 and the rear 250.
    out.front = std::fabs(motorInput) / 5 * brake;
    out.rear = brake * std::fabs(motorInput);
  }
  return out;
}

bool ShouldUpshift(int gear, int totalGears, bool changingGear, float engineRpm, float maxRpm,
                   float rearWheelRpm) {
  return gear < totalGears - 1 && !changingGear && engineRpm > maxRpm - 500 &&
         rearWheelRpm >= 0;
}

bool ShouldTestDownshift(int gear, bool changingGear, float engineRpm, float minRpm) {
  return gear >= 1 && engineRpm < minRpm + 500 && !changingGear;
}

std::optional<int> DownshiftTarget(const std::vector<float>& gearSpeed, float speedKmh) {
  std::optional<int> target;
  // The last match wins: for speeds {0, 20, 40}, 30 km/h gives 1, while standing still gives
  // nothing.
  for (size_t i = 0; i < gearSpeed.size(); ++i)
    if (speedKmh > gearSpeed[i]) target = int(i);
  return target;
}

}  // namespace km::game::ride
