#pragma once
// The physics world of an engine: one Bullet world per loaded scene (rebuilt on every scene
// load; bodies of entities kept across scenes move into the new world), stepped once per
// engine physics step, after which collision and trigger callbacks reach the components.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

class btDiscreteDynamicsWorld;

namespace km {

class Collider;
class RigidBody;
class WheelCollider;

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  // The engine's world, made (and hooked into the frame) on first use.
  static PhysicsWorld& Of(Engine& engine);

  // One step of `dt` seconds: wheels, Bullet, entity poses, callbacks.
  void Step(float dt);
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    int layerMask, TriggerQuery triggers);
  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  // Interpolated drawing (on by default). Between frames the entity of every moving dynamic
  // body shows its pose blended between the last two steps by `fraction` (how far the frame
  // is into the next step); before the steps it gets its simulated pose back, so fixed-step
  // code and the simulation never see a drawn pose. An entity moved by someone else in the
  // meantime keeps that pose: a teleport, which snaps.
  void RestoreSimulatedPoses();
  void ShowDrawnPoses(float fraction);
  bool Interpolates() const { return interpolate_; }
  void SetInterpolation(bool on);
  // Pairs of objects the broadphase has asked about since the world was made: the work of
  // finding pairs, which grows with what moving objects meet, never with static pairs.
  long long PairChecks() const;
  // The depth of the broadphase's tree of static colliders (tests, benchmarks): what each
  // insertion and each query descends through.
  int StaticTreeDepth() const;
  // Steps since the world was made (or last rebuilt).
  long long StepCount() const { return steps_; }
  // Drops every contact and overlap and makes a fresh Bullet world with the live objects.
  void Rebuild();
  // Empties the Bullet world at once (the scene is going); what remains comes back at the
  // next sync.
  void DropAll();
  btDiscreteDynamicsWorld* Bullet();

  // Used by the components.
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(RigidBody* b);
  void Remove(RigidBody* b);
  void Add(WheelCollider* w);
  void Remove(WheelCollider* w);
  void MarkDirty() { dirty_ = true; }
  void MarkShapeChanged(Collider* c);
  // Pushes a body's mass, gravity, damping, kinematic and sleep settings to Bullet.
  void ApplySettings(RigidBody* b);
  // Moves the centre of mass of a body that is in the world.
  void ApplyCenterOfMass(RigidBody* b, Vec3 previous);
  // Applies pending changes of colliders and bodies to Bullet.
  void Sync();

  struct Impl;

 private:
  Engine* engine_;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  bool dirty_ = true;
  friend struct Impl;
  long long steps_ = 0;
  bool interpolate_ = true;
  float lastFraction_ = 0;
  Engine::HookId hooks_[3] = {0, 0, 0};
};

}  // namespace km
