#include "game/ride/ride_keyboard.h"

#include "engine/assets/registry.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(RideKeyboard);

void RideKeyboard::VisitFields(FieldVisitor& v) {
  v.Field("leftBtn", leftBtn);
  v.Field("rightBtn", rightBtn);
  v.Field("accelBtn", accelBtn);
  v.Field("brakeBtn", brakeBtn);
  v.Field("pauseBtn", pauseBtn);
}

namespace {
Vec2 CentreOf(TouchButton* b) {
  UiRect* r = b ? b->GetComponent<UiRect>() : nullptr;
  return r ? r->ScreenCenter() : Vec2{-1000, -1000};
}
}  // namespace

void RideKeyboard::Drive(int slot, TouchButton* button, bool down, bool up) {
  UiEventSystem& ui = UiEventSystem::Get();
  int id = kFirstPointer + slot;
  if (down && !held_[slot] && button) {
    held_[slot] = true;
    ui.PointerDown(id, CentreOf(button));
  } else if (up && held_[slot]) {
    held_[slot] = false;
    ui.PointerUp(id, CentreOf(button));
  }
}

void RideKeyboard::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  if (!in) return;
  auto down = [in](Key a, Key b) { return in->GetKeyDown(a) || in->GetKeyDown(b); };
  // Released only when neither key of the pair is still held.
  auto up = [in](Key a, Key b) {
    return (in->GetKeyUp(a) || in->GetKeyUp(b)) && !in->GetKey(a) && !in->GetKey(b);
  };
  Drive(0, leftBtn.Get(), down(Key::Left, Key::A), up(Key::Left, Key::A));
  Drive(1, rightBtn.Get(), down(Key::Right, Key::D), up(Key::Right, Key::D));
  Drive(2, accelBtn.Get(), down(Key::Up, Key::W), up(Key::Up, Key::W));
  Drive(3, brakeBtn.Get(), down(Key::Down, Key::S), up(Key::Down, Key::S));
  if (down(Key::Escape, Key::P) && pauseBtn) {
    UiEventSystem& ui = UiEventSystem::Get();
    Vec2 c = CentreOf(pauseBtn.Get());
    ui.PointerDown(kFirstPointer + 4, c);
    ui.PointerUp(kFirstPointer + 4, c);
  }
}

void RideKeyboard::OnDisable() {
  // Let go of held buttons so a hidden display does not leave a command stuck.
  UiEventSystem* ui = engine().GetService<UiEventSystem>();
  for (int slot = 0; slot < 4; ++slot) {
    if (!held_[slot]) continue;
    held_[slot] = false;
    if (ui) ui->PointerUp(kFirstPointer + slot, {-1000, -1000});
  }
}

}  // namespace km::game
