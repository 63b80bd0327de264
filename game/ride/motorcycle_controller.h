#pragma once
// The player's motorcycle: drivetrain (every physics step: inputs, engine, braking, gears),
// the visible wheels, handlebar and chassis lean (every frame), and the course of a ride
// from its start to the crash or the finish, with the outcome raised two seconds later.
// It sits on the bike's root, which carries the rigid body; two wheel colliders carry it.
// Commands come from the ride's commands record (ride_commands.h); the ride's end and
// outcome go out as events (ride_outcome.h). Nothing here reaches a panel.
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/routine.h"
#include "game/ride/motorcycle_settings.h"

namespace km::game {

struct RideCommands;
struct RideGauges;

class KestrelMotorcycleController : public Component,
                                    public MotorcycleSettings,
                                    public MotorcycleParts,
                                    public MotorcycleState {
 public:
  KM_COMPONENT(KestrelMotorcycleController)

  // The number of the top gear.
  int _totalGears() const { return totalGears - 1; }

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
  void OnDestroy() override;

  // Starts the gear change towards `gear`: one change at a time, ending 0.5 s of game time
  // later with that gear engaged. A change asked for while one runs is refused.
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
  // Raise the ride's outcome (the flow side opens the win or the lost panel).
  void Win();
  void Lost();

 private:
  // The gear change under way: counted in physics steps, so the new gear engages at the
  // same step at any frame rate (a replay depends on it).
  void GearChangeStep();
  int gearTarget_ = 0;
  double gearChangeLeft_ = 0;  // seconds of physics steps
  Routine FadeIn();
  Routine OutcomeAfterDelay();
  void oyunbitti();
  void SmokeInit();
  void SetCentreOfMass();
  void EndRide(bool won);
  void AlignWheel(WheelCollider& wheel, Entity* visible, float& spin, bool front);
  // False (logged once) when the level lacks what the physics steps need.
  bool ready_ = false;
  // The engine's records, found once (a service lives as long as its engine).
  RideCommands* commands_ = nullptr;
  RideGauges* gauges_ = nullptr;
  float chassisYaw_ = 0;  // degrees: the chassis's laid-out yaw, kept under the lean
};

}  // namespace km::game
