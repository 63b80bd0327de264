#pragma once
// Routes pointer input to the UI. The mouse, fingers, tests and scenarios push pointer
// input into the queue; in stage Input (after the layout pass) each queued input is ray
// cast and turned into enter, exit, down, up, click and drag events for the handler
// interfaces of engine/ui/pointer.h.
//
// A press goes to the nearest entity (from the topmost hit upward) with a down handler; a
// click is sent on release when the pointer is still over the entity that took the press.
// A drag starts after the pointer moved `dragThreshold` pixels; a drag taken by another
// entity (a scroll area under a button) cancels the click. Events aimed at entities that
// were destroyed or deactivated in the meantime are dropped.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer.h"
#include "engine/ui/raycaster.h"

namespace km {

struct PointerInput {
  enum class Kind { Down, Move, Up, Cancel };
  Kind kind = Kind::Move;
  int pointerId = kMousePointer;
  Vec2 position;  // screen pixels, origin bottom left
};

class UiEventSystem : public Service {
 public:
  UiEventSystem();
  static UiEventSystem& Get() { return Engine::Current().Service<UiEventSystem>(); }

  void Push(const PointerInput& in) { queue_.push_back(in); }
  // Input from the pointer devices (the mouse, screen fingers): dropped while `deviceInput`
  // is off (an input module reads another source, see standalone_input_module.h).
  void PushDevice(const PointerInput& in) {
    if (deviceInput) Push(in);
  }
  bool deviceInput = true;
  void PointerDown(int id, Vec2 p) { Push({PointerInput::Kind::Down, id, p}); }
  void PointerMove(int id, Vec2 p) { Push({PointerInput::Kind::Move, id, p}); }
  void PointerUp(int id, Vec2 p) { Push({PointerInput::Kind::Up, id, p}); }

  // Runs the queued input now (the Input stage does this every frame).
  void Process();

  float dragThreshold = 10;
  // When false the queue is emptied without effect (input blocked).
  bool enabled = true;

  // True when the pointer is down over (or hovering) a UI element.
  bool IsPointerOverUi(int pointerId) const;
  // The entity holding the press of this pointer, or nullptr.
  Entity* PressedEntity(int pointerId) const;

 private:
  struct PointerState {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool clickEligible = false;
    Vec2 position, pressPosition;
    Ref<Entity> press, click, drag;
    std::vector<Ref<Entity>> hover;  // the hit entity and its parents
  };
  PointerState& State(int id);
  void Handle(const PointerInput& in);
  void UpdateHover(PointerState& s, Entity* hit, PointerEventData& data);

  std::vector<PointerInput> queue_, processing_;
  std::vector<PointerState> pointers_;
  std::vector<UiHit> hits_;
  std::vector<Entity*> chain_;
};

}  // namespace km
