#pragma once
// Input for tests and scenarios: presses, releases, taps and finger moves written in code,
// queued on the engine's input service like a device would.
#include "engine/input/input.h"

namespace km {

class ScriptedInput {
 public:
  explicit ScriptedInput(Engine& engine);
  void Press(Key key);
  void Release(Key key);
  void MouseMove(Vec2 position);
  void MouseDown(Vec2 position, int button = 0);
  void MouseUp(Vec2 position, int button = 0);
  void FingerDown(int id, Vec2 position);
  void FingerMove(int id, Vec2 position);
  void FingerUp(int id, Vec2 position);

 private:
  InputService& input_;
};

}  // namespace km
