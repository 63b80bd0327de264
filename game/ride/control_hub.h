#pragma once
// The scene's analogue ride commands, `controlHub`, on the object named "gameScenario", and
// its feeders: `keyboardControls` (keys and the "Vertical"/"Horizontal" axes) and
// `mobileControls` (two on-screen sticks and five buttons). In this game only the chase
// camera reads the hub; the bike itself reads RideCommands. `carScript` is a tiny test drive
// that pushes a wheel once Space was pressed.
#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace km::game {

class controlHub : public Component {
 public:
  KM_COMPONENT(controlHub)
  float Vertical = 0;             // throttle -1 .. 1
  float Horizontal = 0;           // steering -1 .. 1
  float VerticalMassShift = 0;    // rider's weight fore/aft -1 .. 1
  float HorizontalMassShift = 0;  // rider's weight sideways -1 .. 1
  bool ESPMode = false, rearBrakeOn = false, restartBike = false, fullRestartBike = false,
       reverse = false;
  void VisitFields(FieldVisitor& v) override;
};

// The hub of the scene ("gameScenario"), or nullptr with a logged error naming `who`.
controlHub* FindControlHub(Engine& engine, const char* who);

class keyboardControls : public Component {
 public:
  KM_COMPONENT(keyboardControls)
  Ref<Entity> ctrlHub;
  controlHub* outsideControls = nullptr;
  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
};

class mobileControls : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IDragHandler {
 public:
  KM_COMPONENT(mobileControls)
  Ref<UiRect> bgImgJoyRight, bgImgJoyLeft;  // stick backgrounds
  Ref<Image> joystickImg, joystickImgLeft;  // knobs: the image on each background's first child
  Vec3 inputVector, inputVectorLeft;        // x and z used
  Ref<Entity> ctrlHub;
  controlHub* outsideControls = nullptr;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  // The stick rule for a pointer at `position` (screen pixels).
  void Drag(Vec2 position);

 private:
  // The stick's value for a pointer over `bg`, its knob placed.
  static Vec3 StickValue(UiRect& bg, Image* knob, Vec2 position);
};

class carScript : public Component {
 public:
  KM_COMPONENT(carScript)
  Ref<WheelCollider> wheelRR, wheelRL;
  int enginePower = 0;
  bool go = false;
  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
};

}  // namespace km::game
