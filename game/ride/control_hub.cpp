/*
 * Fills the scene's shared command hub from keys or from touch. Both feeders find the hub at start
 * and disable themselves without it. The keyboard feeder polls and rewrites its commands each
 * frame, while the touch feeder writes only on pointer events, so its values stand until the next
 * event. Where both run, the keyboard's next update therefore replaces what a stick has set. The
 * wheel test drive at the end does not touch the hub.
 */
#include "game/ride/control_hub.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(controlHub);
KM_REGISTER_COMPONENT(keyboardControls);
KM_REGISTER_COMPONENT(mobileControls);
KM_REGISTER_COMPONENT(carScript);

void controlHub::VisitFields(FieldVisitor& v) {
  v.Field("Vertical", Vertical);
  v.Field("Horizontal", Horizontal);
  v.Field("VerticalMassShift", VerticalMassShift);
  v.Field("HorizontalMassShift", HorizontalMassShift);
  v.Field("ESPMode", ESPMode);
  v.Field("rearBrakeOn", rearBrakeOn);
  v.Field("restartBike", restartBike);
  v.Field("fullRestartBike", fullRestartBike);
  v.Field("reverse", reverse);
}

controlHub* FindControlHub(Engine& engine, const char* who) {
  Entity* e = engine.Find("gameScenario");
  controlHub* hub = e ? e->GetComponent<controlHub>() : nullptr;
  if (!hub)
    Log::Error(fmt::format("{}: no object \"gameScenario\" with a controlHub; it cannot start", who));
  return hub;
}

// ---- keyboardControls

void keyboardControls::VisitFields(FieldVisitor&) {}

void keyboardControls::OnStart() {
  outsideControls = FindControlHub(engine(), "keyboardControls");
  // The entity reference is kept beside the raw hub pointer, which is what the update uses.
  if (outsideControls) ctrlHub = Ref<Entity>(&outsideControls->entity());
  else SetEnabled(false);
}

void keyboardControls::OnUpdate() {
  controlHub* hub = outsideControls;
  InputService* in = engine().GetService<InputService>();
  if (!hub || !in) return;
  // Forward throttle is scaled down; the axis's backward half passes as it is.
  if (!in->GetKey(Key::Digit2)) {
    // Full forward on the axis gives about 0.9, so only the 2 key reaches 1. For a negative axis
    // the multiplication undoes the division: -0.5 stays -0.5.
    float v = in->GetAxis("Vertical") / 1.112f;
    if (v < 0) v *= 1.112f;
    hub->Vertical = v;
  }
  hub->Horizontal = in->GetAxis("Horizontal");
  if (in->GetKey(Key::Digit2)) hub->Vertical = 1;
  // The weight moves 0.1 per frame, not per second, so it takes ten frames from 0 to the limit.
  // Releasing both keys drops it straight to 0, and the first key wins when both are held.
  auto shift = [in](float& value, Key up, Key down) {
    if (in->GetKey(up)) value = std::min(1.f, value + 0.1f);
    else if (in->GetKey(down)) value = std::max(-1.f, value - 0.1f);
    else value = 0;
  };
  shift(hub->VerticalMassShift, Key::F, Key::V);
  shift(hub->HorizontalMassShift, Key::E, Key::Q);
  // Toggled on the press alone, since a held key would flip the mode every frame. The brake and
  // restart flags below follow their keys for as long as they are held, whereas reverse is true
  // only in the frame of the press.
  if (in->GetKeyDown(Key::Z)) hub->ESPMode = !hub->ESPMode;
  hub->rearBrakeOn = in->GetKey(Key::X);
  hub->restartBike = in->GetKey(Key::R);
  hub->fullRestartBike = in->GetKey(Key::RightShift);
  hub->reverse = in->GetKeyDown(Key::C);
}

// ---- mobileControls

void mobileControls::VisitFields(FieldVisitor& v) {
  v.Field("bgImgJoyRight", bgImgJoyRight);
  v.Field("bgImgJoyLeft", bgImgJoyLeft);
}

void mobileControls::OnStart() {
  outsideControls = FindControlHub(engine(), "mobileControls");
  if (outsideControls) ctrlHub = Ref<Entity>(&outsideControls->entity());
  else SetEnabled(false);
  // Yields null for a missing background or one without children; the stick then still gives
  // values, with no knob to move.
  auto knob = [](UiRect* bg) -> Image* {
    if (!bg || bg->entity().Children().empty()) return nullptr;
    return bg->entity().Children().front()->GetComponent<Image>();
  };
  joystickImg = Ref<Image>(knob(bgImgJoyRight.Get()));
  joystickImgLeft = Ref<Image>(knob(bgImgJoyLeft.Get()));
}

void mobileControls::OnPointerDown(const PointerEventData& e) {
  controlHub* hub = outsideControls;
  if (!hub) return;
  UiSystem* ui = engine().GetService<UiSystem>();
  std::vector<UiHit> hits;
  if (ui) UiRaycaster::RaycastAll(*ui, e.position, hits);
  // Only the first hit counts, so an element in front of a button takes the press. With no hit the
  // empty name matches no branch.
  const std::string name = hits.empty() ? std::string() : hits.front().entity->Name();
  if (name == "Stick") Drag(e.position);
  else if (name == "Button_X") hub->rearBrakeOn = true;
  else if (name == "Button_R") hub->restartBike = true;
  else if (name == "Button_Rf") hub->fullRestartBike = true;
  else if (name == "Button_E") hub->ESPMode = !hub->ESPMode;
  else if (name == "Button_rev") hub->reverse = true;
}

// A drag is judged by position alone, whatever element it began on.
void mobileControls::OnDrag(const PointerEventData& e) { Drag(e.position); }

Vec3 mobileControls::StickValue(UiRect& bg, Image* knob, Vec2 position) {
  // The pointer in the background's own units, measured from its pivot.
  Vec2 size = bg.localSize;
  // An unsized background would divide by zero below, so it reads as a centred stick and leaves
  // the knob where it is.
  if (size.x <= 0 || size.y <= 0) return {};
  float scale = bg.scaleFactor > 0 ? bg.scaleFactor : 1;
  Vec2 pivotAt{bg.screenRect.x + bg.pivot.x * bg.screenRect.w,
               bg.screenRect.y + bg.pivot.y * bg.screenRect.h};
  Vec2 local{(position.x - pivotAt.x) / scale, (position.y - pivotAt.y) / scale};
  Vec2 p{local.x / size.x, local.y / size.y};
  // The stick's centre lies half a width to the left of the pivot and half a height above it,
  // which suits a pivot at x = 1, y = 0. On a 200 x 200 background, a pointer at local (-50, 150)
  // gives p = (-0.25, 0.75) and a value of (0.5, 0, 0.5). Changing the pivot in the scene shifts
  // the centre for both sticks.
  Vec3 v{2 * p.x + 1, 0, 2 * p.y - 1};
  float len = std::sqrt(v.x * v.x + v.z * v.z);
  // Limits the value to the unit circle, so a full diagonal reads about 0.71 on each axis.
  if (len > 1) v = {v.x / len, 0, v.z / len};
  if (knob)
    if (UiRect* r = knob->GetComponent<UiRect>())
      r->anchoredPosition = {v.x * size.x * 0.5f, v.z * size.y * 0.5f};
  return v;
}

void mobileControls::Drag(Vec2 position) {
  controlHub* hub = outsideControls;
  UiSystem* ui = engine().GetService<UiSystem>();
  if (!hub || !ui) return;
  int half = ui->ScreenWidth() / 2;
  // The right half takes the pointer at any height, the left only below y = 170. A pointer exactly
  // on the middle moves neither stick.
  if (position.x > half) {
    if (UiRect* bg = bgImgJoyRight.Get()) {
      inputVector = StickValue(*bg, joystickImg.Get(), position);
      hub->Vertical = inputVector.z;
      hub->Horizontal = inputVector.x;
    }
  } else if (position.x < half && position.y < 170) {
    if (UiRect* bg = bgImgJoyLeft.Get()) {
      inputVectorLeft = StickValue(*bg, joystickImgLeft.Get(), position);
      hub->VerticalMassShift = inputVectorLeft.z;
      hub->HorizontalMassShift = inputVectorLeft.x;
    }
  }
}

// Releasing a pointer recentres both sticks and clears the held commands, whichever element it was
// on. ESPMode is left alone because it is a toggle and must outlast the press.
void mobileControls::OnPointerUp(const PointerEventData&) {
  inputVector = inputVectorLeft = {};
  for (Image* knob : {joystickImg.Get(), joystickImgLeft.Get()})
    if (knob)
      if (UiRect* r = knob->GetComponent<UiRect>()) r->anchoredPosition = {0, 0};
  if (controlHub* hub = outsideControls) {
    hub->rearBrakeOn = hub->restartBike = hub->fullRestartBike = hub->reverse = false;
    hub->Vertical = hub->Horizontal = hub->VerticalMassShift = hub->HorizontalMassShift = 0;
  }
}

// ---- carScript

void carScript::VisitFields(FieldVisitor& v) {
  v.Field("wheelRR", wheelRR);
  v.Field("wheelRL", wheelRL);
  v.Field("enginePower", enginePower);
}

void carScript::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  // Latches: one press keeps the torque applied in every later frame.
  if (in && in->GetKeyDown(Key::Space)) go = true;
  if (go)
    if (WheelCollider* w = wheelRR.Get()) w->motorTorque = float(enginePower);
}

}  // namespace km::game
