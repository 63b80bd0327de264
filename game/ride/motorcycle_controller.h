#pragma once
// The player's motorcycle: drivetrain (every physics step: inputs, engine, braking, gears),
// the visible wheels, handlebar and chassis lean (every frame), and the course of a ride
// from its start to the crash or the finish and the outcome panel two seconds later.
// It sits on the bike's root, which carries the rigid body; two wheel colliders carry it.
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/routine.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/text.h"
#include "game/ride/torque_curve.h"

namespace km::game {

class KestrelMotorcycleController : public Component {
 public:
  KM_COMPONENT(KestrelMotorcycleController)

  // ---- drivetrain
  Ref<RigidBody> rigid;
  Ref<WheelCollider> FrontWheelCollider;
  Ref<WheelCollider> RearWheelCollider;
  Ref<Entity> COM;
  std::vector<Ref<TorqueCurve>> engineTorqueCurve;
  float EngineTorque = 1500;
  float MaxEngineRPM = 6000;
  float MinEngineRPM = 1000;
  float gearShiftRate = 10;
  std::vector<float> gearSpeed;
  int totalGears = 6;
  int currentGear = 0;
  bool changingGear = false;
  float maxSpeed = 180;
  float Brake = 2500;
  float SteerAngle = 40;
  float defsteerAngle = 40;
  float highSpeedSteerAngle = 5;
  float highSpeedSteerAngleAtSpeed = 80;
  float Speed = 0;
  float EngineRPM = 0;
  float motorInput = 0;
  float steerInput = 0;
  bool reversing = false;
  bool brakingNow = false;

  // ---- visible wheels and lean
  Ref<Entity> FrontWheelTransform;
  Ref<Entity> RearWheelTransform;
  Ref<Entity> Fender;
  Ref<Entity> SteeringHandlebar;
  Ref<Entity> pedal;
  Ref<Entity> chassis;
  float chassisVerticalLean = 4;
  float chassisHorizontalLean = 4;
  float verticalLean = 0;
  float horizontalLean = 0;
  float RotationValue1 = 0;
  float RotationValue2 = 0;
  AssetPath WheelSlipTemplate;
  std::vector<Ref<Entity>> WheelParticles;

  // ---- course and outcome
  bool oyunaktif = false;
  bool oyunaktif2 = false;
  bool isOver = false;
  int pointSayisi = 1;
  int gecilenpointSayisi = 0;
  float metre = 0;
  Ref<Text> meter;
  Ref<Entity> playercam;
  Ref<Entity> diecam;
  AssetPath adamragdoll;
  AssetPath bike1Die;
  Ref<Entity> kazaneffect;
  Ref<Entity> bike1, bike2, bike3, bike4;

  // The number of the top gear.
  int _totalGears() const { return totalGears - 1; }

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;

  // Starts the gear-change routine towards `gear`.
  void ChangingGear(int gear);
  // The fields the level must provide that are missing, by name (empty when complete).
  std::vector<std::string> MissingLevelFields() const;
  // The four per-step parts, in their order (public for tests and the benchmark).
  void Inputs();
  void EngineStep();
  void Braking();
  void ShiftGears();
  // The frame parts.
  void Guncelle();
  void WheelAlign();
  void Lean();
  void Win();
  void Lost();

 private:
  Routine ChangingGearRoutine(int gear);
  Routine FadeIn();
  Routine OutcomeAfterDelay();
  void oyunbitti();
  void SmokeInit();
  void SetCentreOfMass();
  void EndRide(bool won);
  void AlignWheel(WheelCollider& wheel, Entity* visible, float& spin, bool front);
  // False (logged once) when the level lacks what the physics steps need.
  bool ready_ = false;
};

}  // namespace km::game
