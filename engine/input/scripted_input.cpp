/*
 * Queues scripted presses, moves and touches on the engine's own InputService. Each call adds one
 * event, and this class keeps no key, button or finger state.
 */
#include "engine/input/scripted_input.h"

namespace km {

ScriptedInput::ScriptedInput(Engine& engine) : input_(engine.Service<InputService>()) {
  // Done in the constructor, so the service is attached before this object can queue anything.
  input_.Attach(engine);
}
void ScriptedInput::Press(Key key) { input_.QueueKey(key, true); }
void ScriptedInput::Release(Key key) { input_.QueueKey(key, false); }
void ScriptedInput::MouseMove(Vec2 p) { input_.QueueMouseMove(p); }
void ScriptedInput::MouseDown(Vec2 p, int button) { input_.QueueMouseButton(button, true, p); }
void ScriptedInput::MouseUp(Vec2 p, int button) { input_.QueueMouseButton(button, false, p); }
void ScriptedInput::FingerDown(int id, Vec2 p) { input_.QueueFinger(id, TouchPhase::Began, p); }
void ScriptedInput::FingerMove(int id, Vec2 p) { input_.QueueFinger(id, TouchPhase::Moved, p); }
void ScriptedInput::FingerUp(int id, Vec2 p) { input_.QueueFinger(id, TouchPhase::Ended, p); }

}  // namespace km
