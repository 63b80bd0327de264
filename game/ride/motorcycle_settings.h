#pragma once
// The player's motorcycle in three plain parts: what a level sets (numbers, with units),
// which of the level's objects the bike drives and shows, and what changes while riding.
// KestrelMotorcycleController is made of the three; level files set only the first two
// (tools/make_levels.py writes them), and the running state is never read from a file.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/text.h"
#include "game/ride/torque_curve.h"

namespace km::game {

// What a level sets. Speeds in km/h, engine speeds in revolutions per minute, torques in
// N·m, angles in degrees.
struct MotorcycleSettings {
  float EngineTorque = 1500;   // N·m: peak motor torque on the rear wheel
  float MaxEngineRPM = 6000;   // rpm: upper clamp of the engine speed
  float MinEngineRPM = 1000;   // rpm: lower clamp and idle base
  float gearShiftRate = 10;    // engine rpm per summed wheel rpm
  std::vector<float> gearSpeed;  // km/h: downshift thresholds, one per target gear
  int totalGears = 6;          // gears 0 .. totalGears - 1
  float maxSpeed = 180;        // km/h: no drive torque above it
  float Brake = 2500;          // N·m: brake torque scale
  // Degrees: the low-speed steer lock as set; from the first physics step on it reads the
  // current speed-dependent lock (the level's value is kept in `defsteerAngle`).
  float SteerAngle = 40;
  float highSpeedSteerAngle = 5;           // degrees: the lock at and above the speed below
  float highSpeedSteerAngleAtSpeed = 80;   // km/h
  float chassisVerticalLean = 4;    // degrees of chassis pitch per rad/s of pitch rate
  float chassisHorizontalLean = 4;  // degrees of chassis lean per rad/s of yaw rate
  int pointSayisi = 1;              // "Finish" passes that finish the level

  void VisitSettings(FieldVisitor& v);
};

// The level's objects the bike uses.
struct MotorcycleParts {
  Ref<WheelCollider> FrontWheelCollider;  // steered; steer angle and brake
  Ref<WheelCollider> RearWheelCollider;   // driven; motor torque and brake
  Ref<Entity> COM;                        // centre-of-mass marker
  std::vector<Ref<TorqueCurve>> engineTorqueCurve;  // one per gear, factor over km/h
  Ref<Entity> FrontWheelTransform, RearWheelTransform;  // the visible wheels
  Ref<Entity> Fender, SteeringHandlebar, pedal;         // optional
  Ref<Entity> chassis;                                  // leans; hidden after a crash
  AssetPath WheelSlipTemplate;                          // optional wheel-slip effect
  Ref<Text> meter;                                      // the distance read-out
  Ref<Entity> playercam, diecam;                        // ride and crash cameras
  AssetPath adamragdoll, bike1Die;                      // made at a crash
  Ref<Entity> kazaneffect;                              // shown at the finish
  Ref<Entity> bike1, bike2, bike3, bike4;               // one shown, by the stored choice

  void VisitParts(FieldVisitor& v);
};

// What changes while riding. Visited for inspection (the dump, expect-field, set-field);
// no level sets it.
struct MotorcycleState {
  Ref<RigidBody> rigid;  // the body on the bike's own entity, found at the start
  float defsteerAngle = 40;  // degrees: the level's steer lock, copied at the start
  float Speed = 0;           // km/h
  float EngineRPM = 0;       // rpm
  int currentGear = 0;
  bool changingGear = false;
  float motorInput = 0;  // this step's command: +1 throttle, -1 brake
  float steerInput = 0;  // this step's command: -1 left, +1 right
  bool reversing = false;
  bool brakingNow = false;
  float verticalLean = 0;    // degrees, within [-10, 10]
  float horizontalLean = 0;  // degrees, within [-50, 50]
  float RotationValue1 = 0, RotationValue2 = 0;  // degrees of visible spin, front and rear
  std::vector<Ref<Entity>> WheelParticles;
  bool oyunaktif = false;   // the ride is running
  bool oyunaktif2 = false;  // the end handling has not run yet
  bool isOver = false;      // the ended ride was won
  int gecilenpointSayisi = 0;
  float metre = 0;  // the distance counter (3000 a read-out unit)

  void VisitState(FieldVisitor& v);
};

}  // namespace km::game
