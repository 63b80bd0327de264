#pragma once
// The ride's chase camera, `camSwitcher`: it follows its target (the bike) from behind with
// a smoothed heading and height, widens its field of view with the throttle of the scene's
// control hub ("gameScenario") and rolls a tenth of the target's roll. It moves late in the
// frame, so it sees the bike's drawn pose (blended between physics steps) and the picture
// stays smooth at any frame rate. The swap to the crash camera and the exposure fade of the
// ride's start belong to the bike's controller; this rig knows nothing of them.
#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"

namespace km::game {

class controlHub;

class camSwitcher : public Component {
 public:
  KM_COMPONENT(camSwitcher)
  // Scene data.
  Ref<Camera> backCamera;    // the chase camera that is driven
  Ref<Camera> aroundCamera;  // a second camera, kept disabled and hidden
  Ref<Entity> cameraTarget;  // what is followed (the bike)
  float dist = 3;            // metres behind the target, horizontally
  float height = 1;          // metres above the target's origin; the pitch is height x 10 degrees
  // Running state.
  Camera* currentCamera = nullptr;  // the camera moved each frame (the back camera)
  float currentTargetAngle = 0;     // camera roll, degrees
  Ref<Entity> ctrlHub;              // the object named "gameScenario"
  controlHub* outsideControls = nullptr;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;

  // The field-of-view rule for one frame: throttle widening, limits 50..85, drift to 60.
  static float NextFieldOfView(float fov, float throttle, float dt);
  // The roll rule: a tenth of the target's roll (Euler z, 0..360) either way; exactly 0 or
  // 180 keeps `current`.
  static float NextRoll(float current, float targetRollDeg);
};

}  // namespace km::game
