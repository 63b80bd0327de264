#pragma once
// Small pieces of the ride's presentation: the victory sparks, the rider ragdoll's links and
// the racing line stored with each course.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/physics/rigid_body.h"

namespace km::game {

// Sparks that circle and rise round the bike when the finish is reached.
class VictoryEffect : public Component {
 public:
  KM_COMPONENT(VictoryEffect)
  Ref<Entity> target;
  float spin = 160;   // degrees per second
  float rise = 1.2f;  // metres per second, wrapping every 4 m
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float time_ = 0;
};

// Keeps a ragdoll piece within `maxDistance` of the piece it hangs on: the physics layer has
// no joints, so the link removes the separating speed and pulls the pair back together.
class RagdollLink : public Component {
 public:
  KM_COMPONENT(RagdollLink)
  Ref<RigidBody> target;
  float maxDistance = 0.4f;
  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;

 private:
  float rest_ = 0;
};

// The course's racing line: points with target speeds (km/h) and the course length. Level
// data; the test autopilot rides it and the map could draw it.
class RideCourse : public Component {
 public:
  KM_COMPONENT(RideCourse)
  std::vector<Vec3> points;
  std::vector<float> speeds;
  float length = 0;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace km::game
