#pragma once
// Scenes for the physics tests: a flat ground, boxes, a bike-like body on two wheels.
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace km::test {

// One physics step per frame.
inline void Steps(Engine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
}

// A static box whose top face lies at y = `top`.
inline Entity* Ground(Engine& engine, float top = 0, Vec3 size = {400, 1, 400}) {
  Entity* g = engine.CreateEntity("Ground");
  g->transform().SetPosition({0, top - size.y / 2, 0});
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

inline Entity* Box(Engine& engine, const char* name, Vec3 at, float mass = 1,
                   Vec3 size = {1, 1, 1}) {
  Entity* e = engine.CreateEntity(name);
  e->transform().SetPosition(at);
  e->AddComponent<BoxCollider>()->size = size;
  e->AddComponent<RigidBody>()->SetMass(mass);
  return e;
}

}  // namespace km::test

namespace km::test {

// A 250 kg bike-like body: a chassis box held clear of the ground and two wheels 1.4 m apart
// (r 0.3, travel 0.2), roll frozen as the ride does. No damping, never sleeps.
struct Bike {
  Entity* root = nullptr;
  RigidBody* body = nullptr;
  WheelCollider* front = nullptr;
  WheelCollider* rear = nullptr;
};

inline Bike MakeBike(Engine& engine, Vec3 at, float yawDeg = 0, float mass = 250) {
  Bike b;
  b.root = engine.CreateEntity("Bike");
  b.root->transform().SetPositionAndRotation(at, Quat::Euler(0, yawDeg, 0));
  auto* chassis = b.root->AddComponent<BoxCollider>();
  chassis->size = {0.4f, 0.4f, 1.6f};
  b.body = b.root->AddComponent<RigidBody>();
  b.body->SetMass(mass);
  b.body->SetDrag(0);
  b.body->SetAngularDrag(0);
  b.body->SetCanSleep(false);
  b.body->SetFreezeRotation(false, false, true);
  auto wheel = [&](const char* name, float z) {
    Entity* w = engine.CreateEntity(name, b.root);
    w->transform().SetLocalPosition({0, -0.2f, z});
    auto* c = w->AddComponent<WheelCollider>();
    c->radius = 0.3f;
    c->suspensionDistance = 0.2f;
    c->wheelDampingRate = 0;
    return c;
  };
  b.front = wheel("Front", 0.7f);
  b.rear = wheel("Rear", -0.7f);
  return b;
}

// Speed along the bike's own forward axis.
inline float ForwardSpeed(const Bike& b) {
  return b.body->InverseTransformDirection(b.body->Velocity()).z;
}

}  // namespace km::test
