/*
 * Brings touches to the UI event system by one of two routes. ConnectDevicePointer forwards each
 * pointer change of the input service as it is reported. With an override installed, Process
 * instead compares the source's current touches with pointers_, the module's record of what it has
 * pressed and where, and pushes the differences. SetInputOverride switches between the routes
 * through the event system's deviceInput flag.
 */
#include "engine/ui/standalone_input_module.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"

namespace km {

// An index out of range gives a default Touch instead of reaching the service.
Touch UiInput::GetTouch(int index) const {
  const InputService& in = Input::Service();
  return index >= 0 && index < in.TouchCount() ? in.GetTouch(index) : Touch{};
}

UiInput& UiInput::Default() {
  static UiInput defaultInput;
  return defaultInput;
}

void ConnectDevicePointer(Engine& engine) {
  Engine* e = &engine;
  engine.Service<InputService>().OnPointer().AddListener([e](const PointerEvent& p) {
    PointerInput in;
    in.kind = p.type == PointerEvent::Type::Down ? PointerInput::Kind::Down
              : p.type == PointerEvent::Type::Up ? PointerInput::Kind::Up
                                                 : PointerInput::Kind::Move;
    in.pointerId = p.pointerId;
    in.position = p.position;
    e->Service<UiEventSystem>().PushDevice(in);
  });
}

void StandaloneInputModule::OnDestroy() { SetInputOverride(nullptr); }

void StandaloneInputModule::SetInputOverride(UiInput* source) {
  // Setting the same source again must not cancel presses in progress.
  if (source == inputOverride_) return;
  // This must come before the list is cleared, since the list is what tells which pointers are
  // still pressed.
  CancelAll();
  inputOverride_ = source;
  pointers_.clear();
  engine().Service<UiEventSystem>().deviceInput = source == nullptr;
}

void StandaloneInputModule::ActivateModule() {
  active_ = true;
  pointers_.clear();
}

void StandaloneInputModule::DeactivateModule() {
  CancelAll();
  active_ = false;
}

// Clearing `down` makes a repeated call harmless: disabling and then destroying the component
// cancels each press once. The event system runs only if something was cancelled.
void StandaloneInputModule::CancelAll() {
  UiEventSystem& ui = engine().Service<UiEventSystem>();
  bool any = false;
  for (auto& p : pointers_)
    if (p.down) {
      ui.Push({PointerInput::Kind::Cancel, p.id, p.position});
      p.down = false;
      any = true;
    }
  if (any) ui.Process();
}

// The returned reference points into pointers_, so a later call that adds a pointer may invalidate
// it. A new pointer starts unpressed at the touch's own position.
StandaloneInputModule::Pointer& StandaloneInputModule::Track(int id, Vec2 at) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({id, false, at, false});
  return pointers_.back();
}

void StandaloneInputModule::Process() {
  if (!inputOverride_ || !active_ || !IsActiveAndEnabled()) return;
  UiEventSystem& ui = engine().Service<UiEventSystem>();
  using K = PointerInput::Kind;
  // Marks left from the last frame would hide touches that have since vanished.
  for (auto& p : pointers_) p.seen = false;
  const UiInput& src = *inputOverride_;
  const int n = src.TouchCount();
  for (int i = 0; i < n; ++i) {
    const Touch t = src.GetTouch(i);
    Pointer& p = Track(t.fingerId, t.position);
    p.seen = true;
    switch (t.phase) {
      case TouchPhase::Began:
        if (p.down) ui.Push({K::Cancel, p.id, p.position});
        ui.Push({K::Down, p.id, t.position});
        p.down = true;
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!p.down) {
          ui.Push({K::Down, p.id, t.position});
          p.down = true;
        } else if (t.position != p.position) {
          ui.Push({K::Move, p.id, t.position});
        }
        break;
      case TouchPhase::Ended:
        if (!p.down) ui.Push({K::Down, p.id, t.position});
        else if (t.position != p.position) ui.Push({K::Move, p.id, t.position});
        ui.Push({K::Up, p.id, t.position});
        p.down = false;
        break;
      case TouchPhase::Canceled:
        if (p.down) ui.Push({K::Cancel, p.id, t.position});
        p.down = false;
        break;
    }
    // Updated only after the switch, whose cases compare the touch with its previous position.
    p.position = t.position;
  }
  for (auto& p : pointers_)
    if (!p.seen && p.down) {
      // The source no longer reports this touch, so its last known position is used.
      ui.Push({K::Cancel, p.id, p.position});
      p.down = false;
    }
  // Ended touches the source still lists are not pressed again next frame.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.seen && !p.down; });
  ui.Process();
}

KM_REGISTER_COMPONENT(StandaloneInputModule);

}  // namespace km
