#pragma once
// What a ride entered from the older level menu takes with it into the ride scene: the ride
// choice the ride's panels read (level mode for "Level<N>", the free ride for "Free"), and,
// when the menu's steering is tilt, the tilt steering, which lives across the scene load and
// goes when a scene that is not a ride loads.
//
// Tilt steering: with an accelerometer (SDL reports one on phones), tipping the device
// about its long side past `kTiltOn` g steers (-1 left, +1 right), back inside `kTiltOff`
// stops; it writes the ride's steering only when its own command changes, so the display's
// buttons and the keys keep working between changes. Without an accelerometer the ride's
// keys steer (arrows or A/D), as in every ride.
#include <string>

#include "engine/assets/registry.h"
#include "engine/core/engine.h"

namespace km::game {

class LegacyRide {
 public:
  static void Prepare(Engine& engine, const std::string& scene, bool tilt);
  // The level of a "Level<N>" scene name, else 0.
  static int LevelOf(const std::string& scene);
  // Ride scenes: the free ride ("Free", "GameScene") and the levels.
  static bool IsRideScene(const std::string& scene);
};

// The scene "Free" of the older menu's free-ride entry: it passes straight on to the game's
// free-ride scene ("GameScene"), so both menus ride the one free course.
class FreeSceneEntry : public Component {
 public:
  KM_COMPONENT(FreeSceneEntry)
  std::string rideScene = "GameScene";
  void VisitFields(FieldVisitor& v) override { v.Field("rideScene", rideScene); }
  void OnStart() override;
};

class TiltSteering : public Component {
 public:
  KM_COMPONENT(TiltSteering)
  static constexpr float kTiltOn = 0.25f;   // g across the device to start steering
  static constexpr float kTiltOff = 0.15f;  // g back to stop

  void OnCreate() override;
  void OnDestroy() override;
  // The command for an acceleration across the device of `g` (landscape, the device's y
  // axis pointing left): -1, 0 or +1, with `previous` for the hysteresis.
  static float SteerFor(float g, float previous);
  float Steer() const { return steer_; }

 private:
  void Read();
  Engine::HookId hook_ = 0;
  float steer_ = 0;
  bool toldNoSensor_ = false;
};

}  // namespace km::game
