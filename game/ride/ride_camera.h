#pragma once
// The ride camera: follows the bike from behind and above, turning with its heading (not
// its pitch), with a little lag so jumps and bends read well.
#include "engine/assets/registry.h"

namespace km::game {

class RideCamera : public Component {
 public:
  KM_COMPONENT(RideCamera)
  Ref<Entity> target;
  float distance = 6;
  float height = 2.4f;
  float lookHeight = 1.1f;
  float followRate = 6;  // per second: how fast the camera closes on its place
  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Place(float t);
};

// The crash camera: circles the wreck slowly from higher up.
class CrashCamera : public Component {
 public:
  KM_COMPONENT(CrashCamera)
  Ref<Entity> target;
  float distance = 9;
  float height = 5;
  float orbitSpeed = 18;  // degrees per second
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  float angle_ = 0;
};

}  // namespace km::game
