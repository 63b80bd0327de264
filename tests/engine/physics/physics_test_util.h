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
