#pragma once
// Player input of one engine: touches (fingers), the mouse (also reported as one finger and
// as the UI pointer), keys, and the named axes "Horizontal", "Vertical" and "Jump" with
// smoothing. Backends (SDL2 in a window, scripted in tests) queue raw events; the Input
// stage of each frame applies them, so a frame sees a stable picture.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/gamepad.h"
#include "engine/math/vec.h"

namespace km {

// Keys by name, independent of the backend.
enum class Key {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Left, Right, Up, Down, Space, Return, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
// "a", "left", "space", "escape", "f11" ...; Key::None for unknown names.
Key KeyFromName(const std::string& name);
const char* KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels from the bottom left
  Vec2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// A pointer change for the UI event system, in the order it happened this frame.
struct PointerEvent {
  enum class Type { Down, Move, Up } type = Type::Move;
  int pointerId = 0;  // -1 the mouse (left button), fingers their id
  Vec2 position;
};

// Axis smoothing: the value moves toward the raw input at `sensitivity` units per second,
// back to 0 at `gravity`; with `snap` an opposite input jumps through 0 at once.
struct AxisSettings {
  std::vector<Key> negative, positive;
  float gravity = 3;
  float sensitivity = 3;
  float dead = 0.001f;
  bool snap = true;
};

class InputService : public Service {
 public:
  InputService();
  // Applies the queued events at the Input stage of `engine` (once per engine).
  void Attach(Engine& engine);

  // ---- raw events from backends; applied at the next Input stage
  void QueueKey(Key key, bool down);
  // Mouse position in pixels from the bottom left; buttons 0 left, 1 right, 2 middle.
  void QueueMouseMove(Vec2 position);
  void QueueMouseButton(int button, bool down, Vec2 position);
  void QueueMouseWheel(float dy);
  // A finger of a touch screen (pixels from the bottom left).
  void QueueFinger(int fingerId, TouchPhase phase, Vec2 position);
  // Focus lost: every key, button and finger is released.
  void QueueReleaseAll();
  // Applies queued events now and advances axes by `dt` (the Input stage does this).
  void Update(double dt);

  // ---- reading, for the frame
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  bool AnyKey() const;
  bool AnyKeyDown() const;
  // Smoothed value in [-1, 1]; 0 for unknown names (logged once).
  float GetAxis(const std::string& name) const;
  // -1, 0 or +1 from the keys.
  float GetAxisRaw(const std::string& name) const;
  bool GetButton(const std::string& name) const;      // any key of the axis held
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  void SetAxis(const std::string& name, AxisSettings settings);
  void ResetAxes();

  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 MousePosition() const { return mouse_; }
  float MouseScrollDelta() const { return wheel_; }

  // Fingers of a touch screen, and the mouse's left button as one more finger (id -1 is
  // never used by the screen: the mouse finger takes id 0 when no screen finger is down,
  // otherwise the first free id).
  int TouchCount() const { return int(touches_.size()); }
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  bool MouseAsTouch() const { return mouseAsTouch_; }
  void SetMouseAsTouch(bool on) { mouseAsTouch_ = on; }

  // Game controllers (gamepads); applied at the same input stage as the keys.
  Gamepads& Pads() { return pads_; }
  const Gamepads& Pads() const { return pads_; }

  // An accelerometer (phones, tablets): the latest reading in g along the device's axes
  // (x right, y up, z out of the screen in its natural orientation; at rest face up it
  // reads (0, 0, -1)). Present once a backend reports a sensor; readings apply at once.
  bool HasAccelerometer() const { return accelerometer_; }
  Vec3 Acceleration() const { return acceleration_; }
  void SetAccelerometerPresent(bool present) { accelerometer_ = present; }
  void SetAcceleration(Vec3 g) { acceleration_ = g; }

  // The pointer changes of this frame (the UI event system reads these).
  const std::vector<PointerEvent>& PointerEvents() const { return pointerEvents_; }
  // Fired at the Input stage for every pointer change, after the frame's state is set.
  Event<const PointerEvent&>& OnPointer() { return onPointer_; }

 private:
  struct Raw {
    enum class Kind { Key, MouseMove, MouseButton, Wheel, Finger, ReleaseAll } kind = Kind::Key;
    Key key = Key::None;
    bool down = false;
    int index = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 pos;
    float amount = 0;
  };
  struct Finger {
    int id;
    Vec2 pos, lastPos;
    TouchPhase phase;
    bool fromMouse;
  };
  void Apply(const Raw& r);
  void FingerChange(int id, TouchPhase phase, Vec2 pos, bool fromMouse);
  void ReleaseEverything();
  float RawValue(const AxisSettings& a) const;

  std::vector<Raw> queue_;
  bool keys_[int(Key::Count)] = {};
  bool keysDown_[int(Key::Count)] = {};
  bool keysUp_[int(Key::Count)] = {};
  bool mouseButtons_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
  Vec2 mouse_{};
  float wheel_ = 0;
  bool mouseAsTouch_ = true;
  int mouseFingerId_ = -1;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  std::vector<PointerEvent> pointerEvents_;
  std::vector<PointerEvent> pendingPointer_;
  Event<const PointerEvent&> onPointer_;
  Gamepads pads_;
  bool accelerometer_ = false;
  Vec3 acceleration_{0, 0, -1};
  std::map<std::string, AxisSettings> axes_;
  std::map<std::string, float> axisValues_;
  mutable std::set<std::string> warnedAxes_;
  Engine::HookId hook_ = 0;
  Engine* engine_ = nullptr;
};

// The current engine's input, for game code.
struct Input {
  static InputService& Service() { return Engine::Current().Service<InputService>(); }
  static bool GetKey(Key k) { return Service().GetKey(k); }
  static bool GetKeyDown(Key k) { return Service().GetKeyDown(k); }
  static bool GetKeyUp(Key k) { return Service().GetKeyUp(k); }
  static float GetAxis(const std::string& n) { return Service().GetAxis(n); }
  static float GetAxisRaw(const std::string& n) { return Service().GetAxisRaw(n); }
  static bool GetButton(const std::string& n) { return Service().GetButton(n); }
  static bool GetButtonDown(const std::string& n) { return Service().GetButtonDown(n); }
  static bool GetMouseButton(int b) { return Service().GetMouseButton(b); }
  static bool GetMouseButtonDown(int b) { return Service().GetMouseButtonDown(b); }
  static bool GetMouseButtonUp(int b) { return Service().GetMouseButtonUp(b); }
  static Vec2 mousePosition() { return Service().MousePosition(); }
  static int touchCount() { return Service().TouchCount(); }
  static const Touch& GetTouch(int i) { return Service().GetTouch(i); }
};

}  // namespace km
