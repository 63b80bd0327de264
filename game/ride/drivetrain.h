#pragma once
// The drivetrain's arithmetic, one function per rule, so the boundaries can be checked
// without a physics world. KestrelMotorcycleController strings them together each step.
#include <optional>
#include <vector>

namespace km::game::ride {

// The speed-dependent steer lock: `lowSpeedLock` standing, falling linearly to
// `highSpeedLock` at `atSpeed` km/h and held there above.
float SteerLock(float lowSpeedLock, float highSpeedLock, float atSpeed, float speedKmh);

// Engine speed from the summed wheel rates (summed before the absolute value), divided
// together with the idle base by the gear number + 1, then clamped.
float EngineRpm(float minRpm, float maxRpm, float shiftRate, float frontRpm, float rearRpm,
                int gear);

struct DriveInput {
  float speedKmh = 0;
  float maxSpeed = 180;
  float motorInput = 0;
  bool reversing = false;
  bool changingGear = false;
  float engineTorque = 1500;
  float curveFactor = 1;  // the current gear's torque curve at the current speed
};

// The rear wheel's motor torque for this step, or nothing when the last value is to be
// kept (a gear change in progress while driving forwards).
std::optional<float> RearMotorTorque(const DriveInput& in);

struct BrakeOutput {
  bool brakingNow = false;
  float front = 0;
  float rear = 0;
};

// Brake torques: a small idle brake with no command, the rider's brake split 1:5 front to
// rear, nothing while accelerating or reversing.
BrakeOutput BrakeTorques(float motorInput, bool reversing, float brake);

// The automatic gearbox's upshift test.
bool ShouldUpshift(int gear, int totalGears, bool changingGear, float engineRpm, float maxRpm,
                   float rearWheelRpm);
// Whether the downshift table is consulted this step.
bool ShouldTestDownshift(int gear, bool changingGear, float engineRpm, float minRpm);
// The downshift's one target: the highest index of the table whose speed (km/h) lies below
// the current speed (it may equal or exceed the gear engaged), or nothing when none does.
std::optional<int> DownshiftTarget(const std::vector<float>& gearSpeed, float speedKmh);

}  // namespace km::game::ride
