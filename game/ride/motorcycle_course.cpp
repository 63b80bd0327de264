// The frame half of the controller: the course of the ride (distance, crash and finish
// rules, the end handling and the outcome panels) and the visible wheels and chassis lean.
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/ride/course_referee.h"
#include "game/ride/minimap_marker.h"
#include "game/ride/motorcycle_controller.h"
#include "game/ride/ride_links.h"
#include "game/ride/ride_outcome.h"

namespace km::game {

Routine KestrelMotorcycleController::FadeIn() {
  float f = 0;
  while (f < 1) {
    if (Camera* c = playercam ? playercam->GetComponent<Camera>() : nullptr) c->exposure = f;
    co_await NextFrame();
    // 0.02 for a 1/60 s frame, scaled by the frame's game time: the same half second at
    // any frame rate, held while game time stands still.
    f += float(0.02 * Time::deltaTime() * 60.0);
  }
}

void KestrelMotorcycleController::OnUpdate() {
  if (oyunaktif) {
    Guncelle();
  } else {
    // oyunbitti clears oyunaktif2 and so runs once for an ended ride, while the rest of this
    // branch repeats on each frame the ride stays inactive.
    if (oyunaktif2) oyunbitti();
    RigidBody* body = rigid.Get();
    if (!isOver) {
      if (body) body->SetUseGravity(false);
      if (chassis) chassis->SetActive(false);
      if (diecam) diecam->SetActive(true);
    }
    // Zeroed each frame and not just once, because after a win gravity is left on here and would
    // set the body moving again.
    if (body) body->SetVelocity(Vec3::Zero());
  }
  // WheelAlign and Lean dereference the wheel colliders and the body unchecked, so they must stay
  // behind this test.
  if (!ready_) return;
  WheelAlign();
  Lean();
}

void KestrelMotorcycleController::Guncelle() {
  metre += ride::DistanceStep(Speed, Time::deltaTime());
  if (Text* t = meter.Get()) {
    long long units = ride::DistanceUnits(metre);
    // Reformatting only on change keeps the frame free of allocations.
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%lld", units);
    if (t->text.compare(0, std::string::npos, buf, size_t(n)) != 0) t->SetText(std::string(buf, size_t(n)));
  }
}

// Only records the result. The next OnUpdate finds oyunaktif false and oyunaktif2 still set and
// does the end handling, so the physics callbacks neither spawn the crash objects nor raise the
// ride's events themselves.
void KestrelMotorcycleController::EndRide(bool won) {
  oyunaktif = false;
  isOver = won;
}

// Gathers plain facts and leaves the decision to JudgeContact. Sound and crash are separate
// answers, so a contact may be heard without ending the ride.
void KestrelMotorcycleController::OnCollisionEnter(const Collision& c) {
  ride::ContactFacts facts;
  facts.hasContacts = !c.contacts.empty();
  facts.relativeSpeed = c.relativeVelocity.Length();
  if (facts.hasContacts) {
    Collider* own = c.contacts.front().thisCollider;
    Entity* rootParent = entity().Parent();
    facts.ownColliderIsRootParent = own && rootParent && &own->entity() == rootParent;
  }
  facts.otherIsObstacle = c.entity && c.entity->CompareTag("Engel");
  ride::ContactVerdict verdict = ride::JudgeContact(facts);
  if (verdict.impactSound) ride::PlayImpactSound();
  if (verdict.crash) EndRide(false);
}

void KestrelMotorcycleController::OnTriggerEnter(Collider& other) {
  Entity& e = other.entity();
  bool checkpoint = e.CompareTag("Finish");
  // JudgeTrigger gets the count as it would stand after this pass; the stored count rises only in
  // the two cases that accept it. With pointSayisi 3 and two passes made, it is handed 3 and 3.
  switch (ride::JudgeTrigger(e.CompareTag("Engel2"), checkpoint, gecilenpointSayisi + 1, pointSayisi)) {
    case ride::TriggerVerdict::None:
      return;
    case ride::TriggerVerdict::Crash:
      EndRide(false);
      return;
    case ride::TriggerVerdict::Finished:
      gecilenpointSayisi += 1;
      EndRide(true);
      if (kazaneffect) kazaneffect->SetActive(true);
      return;
    case ride::TriggerVerdict::Counted:
      gecilenpointSayisi += 1;
      if (MinimapMarker* marker = e.GetComponentInParent<MinimapMarker>()) {
        marker->SetEnabled(false);
        marker->Hide();
      }
      return;
  }
}

void KestrelMotorcycleController::oyunbitti() {
  oyunaktif2 = false;
  // Only a crash makes these objects. They take the bike's position but not its rotation, and an
  // empty path or a failed load skips just that one.
  if (!isOver) {
    Vec3 at = transform().Position();
    for (const AssetPath* t : {&adamragdoll, &bike1Die}) {
      if (t->Empty()) continue;
      if (Entity* made = Resources::Instantiate(t->path)) {
        made->transform().SetPositionAndRotation(at, Quat::Identity());
      }
    }
  }
  RideOutcomeEvents::Of(engine()).ended.Invoke(isOver);
  StartRoutine(OutcomeAfterDelay());
}

Routine KestrelMotorcycleController::OutcomeAfterDelay() {
  co_await Seconds(2);
  if (isOver) Win();
  else Lost();
}

void KestrelMotorcycleController::Win() { RideOutcomeEvents::Of(engine()).outcome.Invoke(true); }

void KestrelMotorcycleController::Lost() { RideOutcomeEvents::Of(engine()).outcome.Invoke(false); }

// Makes two copies of the slip effect, gives both the same name, then finds them by that name in a
// walk over the whole scene. The first one found goes to the front wheel, the second to the rear.
void KestrelMotorcycleController::SmokeInit() {
  // The effects ride on the wheel colliders; a level without them is reported at the start.
  if (!FrontWheelCollider || !RearWheelCollider) return;
  std::string name;
  for (int i = 0; i < 2; ++i) {
    Entity* made = Resources::Instantiate(WheelSlipTemplate.path);
    if (!made) return;
    name = made->Name() + "(Clone)";
    made->SetName(name);
    made->transform().SetPositionAndRotation(transform().Position(), transform().Rotation());
  }
  WheelParticles.clear();
  std::function<void(Entity&)> collect = [&](Entity& e) {
    if (e.Name() == name) WheelParticles.emplace_back(&e);
    for (auto& ch : e.Children()) collect(*ch);
  };
  engine().ForEachRoot(collect);
  if (WheelParticles.size() < 2) return;
  Entity* wheels[2] = {&FrontWheelCollider->entity(), &RearWheelCollider->entity()};
  for (int i = 0; i < 2; ++i) {
    Entity* p = WheelParticles[size_t(i)].Get();
    p->transform().SetPosition(wheels[i]->transform().Position());
    p->SetParent(wheels[i], true);
  }
}

// ---- visible wheels and lean

void KestrelMotorcycleController::AlignWheel(WheelCollider& wheel, Entity* visible, float& spin,
                                             bool front) {
  // Casts a ray down the suspension and seats the visible wheel one radius above the ground. With
  // suspension 0.2, radius 0.3 and scale 1 the ray is 0.5 long: ground 0.4 below the origin puts
  // the hub 0.1 below it, and no ground puts it at the full 0.2.
  Transform& wt = wheel.transform();
  float scale = transform().LocalScale().y;
  Vec3 up = wt.Up();
  Vec3 origin = wt.TransformPoint(wheel.center);
  float length = (wheel.suspensionDistance + wheel.radius) * scale;
  auto hit = Physics::Raycast(origin, -up, length, Layers::kDefaultRaycast);
  if (hit) {
    Entity* hitEntity = hit->entity();
    // A ray that meets the bike's own layer says nothing about the ground, so wheel and fender are
    // not moved by it.
    bool own = hitEntity && hitEntity->Layer() == Layers::kBike;
    if (!own) {
      if (visible) visible->transform().SetPosition(hit->point + up * wheel.radius * scale);
      if (front && Fender)
        Fender->transform().SetPosition(hit->point +
                                        up * (wheel.radius + wheel.suspensionDistance) * scale);
    }
  } else if (visible) {
    visible->transform().SetPosition(origin - up * wheel.suspensionDistance * scale);
  }
  // One rpm is 6 degrees per second, so 600 rpm adds 60 degrees in a 1/60 s frame. The reference
  // leads to RotationValue1 or RotationValue2, which carries the angle between frames.
  spin += wheel.rpm() * 6 * float(Time::deltaTime());
  // Steered about the wheel's up axis, then spun about its axle.
  if (visible) visible->transform().SetRotation(wt.Rotation() * Quat::Euler(spin, wheel.steerAngle, 0));
}

void KestrelMotorcycleController::WheelAlign() {
  AlignWheel(*FrontWheelCollider, FrontWheelTransform.Get(), RotationValue1, true);
  AlignWheel(*RearWheelCollider, RearWheelTransform.Get(), RotationValue2, false);
  WheelCollider& front = *FrontWheelCollider;
  // Steering without spin, shared by the handlebar and the fender; the fender's position comes
  // from the front AlignWheel call above.
  Quat turned = front.transform().Rotation() * Quat::Euler(0, front.steerAngle, 0);
  if (SteeringHandlebar) SteeringHandlebar->transform().SetRotation(turned);
  if (Entity* crank = pedal.Get()) {
    // In the bike's frame, turned about the axle by 51 degrees per km/h.
    crank->transform().SetRotation(transform().Rotation() * Quat::Euler(51 * Speed, 0, 0));
  }
  if (Fender) Fender->transform().SetRotation(turned);
}

void KestrelMotorcycleController::Lean() {
  RigidBody& body = *rigid;
  float dt = float(Time::deltaTime());
  Vec3 worldSpin = body.AngularVelocity();
  Vec3 w = transform().InverseTransformDirection(worldSpin);
  verticalLean = Clamp(Lerp(verticalLean, w.x * chassisVerticalLean, dt * 5), -10.0f, 10.0f);
  Vec3 v = transform().InverseTransformDirection(body.Velocity());
  // Flips the lean when the bike rolls backwards; standing still takes the backward sign too.
  float s = v.z > 0 ? -1.0f : 1.0f;
  // Moving forward at a yaw rate of 2 rad/s with a setting of 4, the target is -8 degrees; from
  // upright, one 1/60 s frame reaches -0.4.
  horizontalLean =
      Clamp(Lerp(horizontalLean, chassisHorizontalLean * s * w.y, dt * 3), -50.0f, 50.0f);
  // Pitch and lean under the chassis's own laid-out heading.
  if (Entity* c = chassis.Get())
    c->transform().SetLocalRotation(Quat::Euler(verticalLean, chassisYaw_, horizontalLean));
  SetCentreOfMass();
}

}  // namespace km::game
