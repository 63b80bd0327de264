// The drivetrain half of the controller and its start: fields, body set-up, and the four
// parts of every physics step.
#include "game/ride/motorcycle_controller.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/ride/drivetrain.h"
#include "game/ride/ride_commands.h"
#include "game/ride/ride_gauges.h"
#include "game/ride/ride_links.h"

namespace km::game {

KM_REGISTER_COMPONENT(KestrelMotorcycleController);

void KestrelMotorcycleController::VisitFields(FieldVisitor& v) {
  VisitSettings(v);
  VisitParts(v);
  VisitState(v);
}

// Collects the names of absent references so that OnStart can log one error for each. The list is
// for reporting only: a missing camera or meter appears in it but does not keep the bike from
// running.
std::vector<std::string> KestrelMotorcycleController::MissingLevelFields() const {
  std::vector<std::string> missing;
  auto need = [&](bool present, const char* name) {
    if (!present) missing.emplace_back(name);
  };
  need(bool(FrontWheelCollider), "FrontWheelCollider");
  need(bool(RearWheelCollider), "RearWheelCollider");
  need(bool(COM), "COM");
  // Each gear needs its own curve: with totalGears 5, a list of four fails, and so does a list of
  // five with one empty. The loop runs only while `curves` holds, so a short list is never indexed
  // past its end.
  bool curves = int(engineTorqueCurve.size()) >= totalGears && totalGears >= 1;
  for (int g = 0; curves && g < totalGears; ++g) curves = bool(engineTorqueCurve[size_t(g)]);
  need(curves, "engineTorqueCurve");
  need(bool(FrontWheelTransform), "FrontWheelTransform");
  need(bool(RearWheelTransform), "RearWheelTransform");
  need(bool(chassis), "chassis");
  need(bool(meter), "meter");
  need(bool(playercam), "playercam");
  need(bool(diecam), "diecam");
  need(!adamragdoll.Empty(), "adamragdoll");
  need(!bike1Die.Empty(), "bike1Die");
  need(bool(kazaneffect), "kazaneffect");
  need(bool(bike1), "bike1");
  need(bool(bike2), "bike2");
  need(bool(bike3), "bike3");
  need(bool(bike4), "bike4");
  return missing;
}

// Layout problems are logged but do not end the start. The remaining set-up still runs for
// whatever exists, and `ready_` alone decides whether OnFixedUpdate does anything.
void KestrelMotorcycleController::OnStart() {
  // 1. The body on the same object.
  rigid = Ref<RigidBody>(GetComponent<RigidBody>());
  std::string level = entity().GetScene() ? entity().GetScene()->Name() : std::string("?");
  std::vector<std::string> missing = MissingLevelFields();
  if (!rigid) missing.insert(missing.begin(), "rigid");
  for (const std::string& field : missing)
    Log::Error(fmt::format("{}: the motorcycle '{}' has no '{}'; the ride cannot run as laid out",
                           level, entity().Name(), field));
  // The steps touch only what is there; without a body, wheels, centre marker or curves the
  // bike stays inert rather than reading missing objects.
  ready_ = rigid && FrontWheelCollider && RearWheelCollider && COM &&
           int(engineTorqueCurve.size()) >= totalGears && totalGears >= 1;
  for (int g = 0; ready_ && g < totalGears; ++g) ready_ = bool(engineTorqueCurve[size_t(g)]);

  // 2.
  if (kazaneffect) kazaneffect->SetActive(false);
  gecilenpointSayisi = 0;
  // 3.
  if (Camera* c = playercam ? playercam->GetComponent<Camera>() : nullptr) c->exposure = 0;
  if (Camera* c = diecam ? diecam->GetComponent<Camera>() : nullptr) c->exposure = 1;
  // 4.
  StartRoutine(FadeIn());
  // 5.
  Log::Info("初始化自行车模型");
  // 6.
  int bike = ride::CurrentBikeNumber();
  // The stored number counts from 0 while the fields count from 1, so number 2 shows `bike3` and
  // hides the others.
  Entity* models[4] = {bike1.Get(), bike2.Get(), bike3.Get(), bike4.Get()};
  if (bike >= 0 && bike <= 3) {
    for (int i = 0; i < 4; ++i)
      if (models[i]) models[i]->SetActive(i == bike);
  } else {
    Log::Warning(fmt::format("{}: stored bike number {} is not 0..3; the bikes stay as laid out",
                             level, bike));
  }
  // 7.
  if (diecam) diecam->SetActive(false);
  // 8.
  metre = 0;
  oyunaktif = true;
  oyunaktif2 = true;
  // 9.
  if (!WheelSlipTemplate.Empty()) SmokeInit();
  // 10. Body set-up.
  if (RigidBody* body = rigid.Get()) {
    body->SetFreezeRotation(false, false, true);
    SetCentreOfMass();
    body->SetMaxAngularVelocity(2);
    body->SetUseGravity(true);
    body->SetCanSleep(false);
  }
  // EngineStep overwrites SteerAngle on each step, so the laid-out angle is kept here as the base.
  // Without the copy each reduction would start from the one before.
  defsteerAngle = SteerAngle;
  if (chassis) chassisYaw_ = chassis->transform().LocalEulerAngles().y;
  commands_ = &RideCommands::Of(engine());
  gauges_ = &RideGauges::Of(engine());
  // The commands are obtained from the engine, not owned by the bike, so they are cleared before
  // the first step reads them.
  commands_->Clear();
}

// Scales the marker's local position by the bike's own scale, axis by axis: a marker at y -0.5 on
// a bike scaled by 2 gives -1. Does nothing when the body or the marker is missing.
void KestrelMotorcycleController::SetCentreOfMass() {
  RigidBody* body = rigid.Get();
  Entity* marker = COM.Get();
  if (!body || !marker) return;
  Vec3 p = marker->transform().LocalPosition();
  Vec3 s = transform().LocalScale();
  body->SetCenterOfMass({p.x * s.x, p.y * s.y, p.z * s.z});
}

// The order matters. Inputs sets the speed, throttle and reversing flag that the next two steps
// read, and EngineStep sets the EngineRPM that ShiftGears tests. The gauges are filled last, so
// they show this step's values.
void KestrelMotorcycleController::OnFixedUpdate() {
  if (!ready_) return;
  Inputs();
  EngineStep();
  Braking();
  ShiftGears();
  GearChangeStep();
  if (!gauges_) gauges_ = &RideGauges::Of(engine());
  RideGauges& gauges = *gauges_;
  gauges.running = oyunaktif;
  gauges.speedKmh = Speed;
  gauges.engineRpm = EngineRPM;
  gauges.minRpm = MinEngineRPM;
  gauges.maxRpm = MaxEngineRPM;
}

void KestrelMotorcycleController::OnDestroy() {
  // The gauges are reached through the engine and may be absent by now, hence the check.
  if (auto* gauges = engine().GetService<RideGauges>()) gauges->running = false;
}

void KestrelMotorcycleController::Inputs() {
  RigidBody* body = rigid.Get();
  Vec3 velocity = body->Velocity();
  // Metres per second to km/h: 10 m/s gives 36.
  Speed = velocity.Length() * 3.6f;
  // The body's roll is held by its frozen z rotation (set up at the start), nothing else:
  // the physics world keeps it at zero, and the visible lean is the chassis's.
  if (!commands_) commands_ = &RideCommands::Of(engine());
  // The step source runs before the commands are read, so what it writes takes effect in this same
  // step.
  if (commands_->stepSource) commands_->stepSource->BeforeStep(*commands_, *this);
  const RideCommands& commands = *commands_;
  motorInput = commands.motorInput;
  steerInput = commands.steerInput;
  // Negative throttle alone is not reversing; the bike must also be moving backwards along its own
  // z axis. At -1 throttle, a local z speed of 3 gives false and -1 gives true.
  reversing = motorInput < 0 && transform().InverseTransformDirection(velocity).z < 0;
}

void KestrelMotorcycleController::EngineStep() {
  // With `oyunaktif` false, this step leaves steering, EngineRPM and motor torque untouched;
  // braking and gear changes still run.
  if (!oyunaktif) return;
  WheelCollider& front = *FrontWheelCollider;
  WheelCollider& rear = *RearWheelCollider;
  SteerAngle = ride::SteerLock(defsteerAngle, highSpeedSteerAngle, highSpeedSteerAngleAtSpeed, Speed);
  front.steerAngle = SteerAngle * steerInput;
  EngineRPM = ride::EngineRpm(MinEngineRPM, MaxEngineRPM, gearShiftRate, front.rpm(), rear.rpm(),
                              currentGear);
  ride::DriveInput in;
  in.speedKmh = Speed;
  in.maxSpeed = maxSpeed;
  in.motorInput = motorInput;
  in.reversing = reversing;
  in.changingGear = changingGear;
  in.engineTorque = EngineTorque;
  // Keeps the index inside the list: with five curves, gear 5 reads the last one, index 4.
  // `ready_` guarantees at least one curve, so the upper bound is never negative.
  int gear = Clamp(currentGear, 0, int(engineTorqueCurve.size()) - 1);
  TorqueCurve* curve = engineTorqueCurve[size_t(gear)].Get();
  // The curve is read at the road speed in km/h, not at the engine speed.
  in.curveFactor = curve ? curve->curve.Evaluate(Speed) : 0.0f;
  // An empty result leaves the rear wheel's previous motor torque in place.
  if (auto torque = ride::RearMotorTorque(in)) rear.motorTorque = *torque;
}

void KestrelMotorcycleController::Braking() {
  ride::BrakeOutput b = ride::BrakeTorques(motorInput, reversing, Brake);
  brakingNow = b.brakingNow;
  FrontWheelCollider->brakeTorque = b.front;
  RearWheelCollider->brakeTorque = b.rear;
}

// An upshift sets `changingGear` at once, so the downshift test below already sees it and one step
// starts at most one change.
void KestrelMotorcycleController::ShiftGears() {
  if (ride::ShouldUpshift(currentGear, totalGears, changingGear, EngineRPM, MaxEngineRPM,
                          RearWheelCollider->rpm()))
    ChangingGear(currentGear + 1);
  // The new gear is worked out from `gearSpeed` and the current speed, and there may be none.
  if (ride::ShouldTestDownshift(currentGear, changingGear, EngineRPM, MinEngineRPM))
    if (auto target = ride::DownshiftTarget(gearSpeed, Speed)) ChangingGear(*target);
}

void KestrelMotorcycleController::ChangingGear(int gear) {
  // One change at a time, with one target: the gear engaged never depends on the order in
  // which routines resume.
  if (changingGear) return;
  changingGear = true;
  gearTarget_ = gear;
  // Seconds, counted down by GearChangeStep. Until they run out `currentGear` keeps the old gear,
  // which EngineStep goes on using.
  gearChangeLeft_ = 0.5;
}

void KestrelMotorcycleController::GearChangeStep() {
  if (!changingGear) return;
  gearChangeLeft_ -= engine().time().fixedDeltaTime;
  // The tolerance absorbs rounding: at a step of 0.02 s, 25 subtractions should reach zero but may
  // leave a tiny remainder, which would cost one more step.
  if (gearChangeLeft_ > 1e-9) return;
  changingGear = false;
  currentGear = gearTarget_;
}

}  // namespace km::game
