/*
 * Turns queued raw events into a per-frame view of keys, mouse, fingers and smoothed axes. The
 * Queue methods only record. Once per frame Update clears the one-frame flags, passes events in
 * order to Apply, updates the pads, rebuilds the touch list, advances the axes and lastly fires
 * the pointer events. Finger changes from both the screen and the mouse go through FingerChange,
 * which decides the phase a frame shows. The getters read this state and change nothing in it.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace km {

namespace {
// Indexed by the value of Key, so the order must match the enum. The assert below checks only the
// length, not the order.
const char* const kKeyNames[] = {
    "none", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
    "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6",
    "7", "8", "9", "left", "right", "up", "down", "space", "return", "escape", "backspace",
    "tab", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(Key::Count));

bool InRange(int button) { return button >= 0 && button < 3; }
}  // namespace

// Case is ignored and two aliases are mapped first: "ESC" becomes "esc", then "escape". The search
// starts at 1, so "none" ends as Key::None just like an unknown name.
Key KeyFromName(const std::string& name) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  if (n == "enter") n = "return";
  if (n == "esc") n = "escape";
  for (int i = 1; i < int(Key::Count); ++i)
    if (n == kKeyNames[i]) return Key(i);
  return Key::None;
}

const char* KeyName(Key key) {
  int i = int(key);
  return i >= 0 && i < int(Key::Count) ? kKeyNames[i] : "none";
}

InputService::InputService() { ResetAxes(); }

void InputService::ResetAxes() {
  // Custom axes go too. Until the next Update fills axisValues_, GetAxis finds no value and
  // returns 0.
  axes_.clear();
  axisValues_.clear();
  axes_["Horizontal"] = {{Key::Left, Key::A}, {Key::Right, Key::D}, 3, 3, 0.001f, true};
  axes_["Vertical"] = {{Key::Down, Key::S}, {Key::Up, Key::W}, 3, 3, 0.001f, true};
  // At 1000 units per second a 16 ms frame allows a step of 16, so Jump reaches 1 or 0 within a
  // single frame.
  axes_["Jump"] = {{}, {Key::Space}, 1000, 1000, 0.001f, false};
}

void InputService::SetAxis(const std::string& name, AxisSettings settings) {
  axes_[name] = std::move(settings);
  axisValues_[name] = 0;
}

void InputService::Attach(Engine& engine) {
  // Attaching again to the same engine must not add a second hook, or Update would run twice a
  // frame and the second run would wipe the pressed and released flags.
  if (engine_ == &engine) return;
  engine_ = &engine;
  hook_ = engine.AddStageHook(Stage::Input, [this] { Update(engine_->time().unscaledDeltaTime); });
}

void InputService::QueueKey(Key key, bool down) {
  // Update and Apply index the key arrays without a check, so None and values from Count up stop
  // here.
  if (key == Key::None || int(key) >= int(Key::Count)) return;
  Raw r;
  r.kind = Raw::Kind::Key;
  r.key = key;
  r.down = down;
  queue_.push_back(r);
}
void InputService::QueueMouseMove(Vec2 position) {
  Raw r;
  r.kind = Raw::Kind::MouseMove;
  r.pos = position;
  queue_.push_back(r);
}
void InputService::QueueMouseButton(int button, bool down, Vec2 position) {
  if (!InRange(button)) return;
  Raw r;
  r.kind = Raw::Kind::MouseButton;
  r.index = button;
  r.down = down;
  r.pos = position;
  queue_.push_back(r);
}
void InputService::QueueMouseWheel(float dy) {
  Raw r;
  r.kind = Raw::Kind::Wheel;
  r.amount = dy;
  queue_.push_back(r);
}
void InputService::QueueFinger(int fingerId, TouchPhase phase, Vec2 position) {
  Raw r;
  r.kind = Raw::Kind::Finger;
  r.index = fingerId;
  r.phase = phase;
  r.pos = position;
  queue_.push_back(r);
}
void InputService::QueueReleaseAll() { Raw r;
  r.kind = Raw::Kind::ReleaseAll;
  queue_.push_back(r); }

void InputService::Update(double dt) {
  // These flags last one frame. They are cleared before the events run because the deferral test
  // below reads them to learn what was pressed in this same pass.
  std::fill(std::begin(keysDown_), std::end(keysDown_), false);
  std::fill(std::begin(keysUp_), std::end(keysUp_), false);
  std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
  std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
  wheel_ = 0;
  pointerEvents_.clear();
  // Fingers that ended last frame go; the rest stand still until an event moves them.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
  });
  for (auto& f : fingers_) {
    f.phase = TouchPhase::Stationary;
    // Set once per frame, so several moves add up: from x 10 to 12 to 15 gives a delta of 5.
    f.lastPos = f.pos;
  }

  // A release that follows its press within one frame waits for the next frame, so the
  // frame still sees the press (a quick tap is never lost).
  std::vector<Raw> events;
  // Leaves queue_ empty, so whatever it holds during the loop is a deferred event for the next
  // frame.
  events.swap(queue_);
  for (const Raw& r : events) {
    bool defer = false;
    // keysDown_ is true only if this pass applied the press. With down and up queued together,
    // this frame reports the press and the next one the release.
    if (r.kind == Raw::Kind::Key && !r.down && keysDown_[int(r.key)]) defer = true;
    if (r.kind == Raw::Kind::MouseButton && !r.down && mouseDown_[r.index]) defer = true;
    if (r.kind == Raw::Kind::Finger &&
        (r.phase == TouchPhase::Ended || r.phase == TouchPhase::Canceled)) {
      // Without the wait, Ended would overwrite Began and no frame would show the start of the
      // touch. The mouse finger is left out because its button release is deferred above.
      for (auto& f : fingers_)
        if (f.id == r.index && !f.fromMouse && f.phase == TouchPhase::Began) defer = true;
    }
    if (!queue_.empty()) defer = true;  // keep the order once something waits
    if (defer) queue_.push_back(r);
    else Apply(r);
  }

  // Runs after the events, so a release-all that ReleaseEverything passes on to the pads takes
  // effect in this frame.
  pads_.Update();

  touches_.clear();
  for (auto& f : fingers_)
    touches_.push_back({f.id, f.pos, f.pos - f.lastPos, f.phase});

  for (auto& [name, a] : axes_) {
    float raw = RawValue(a);
    float& v = axisValues_[name];
    float step = float(dt);
    if (raw != 0) {
      // Example with sensitivity 3 and a step of 0.1 s: at 0.6, pressing the opposite key resets
      // to 0 and then moves to -0.3 in the same frame. Without snap the value would be 0.3.
      if (a.snap && v != 0 && (raw > 0) != (v > 0)) v = 0;
      v = MoveTowards(v, raw, a.sensitivity * step);
    } else {
      v = MoveTowards(v, 0, a.gravity * step);
    }
    if (std::fabs(v) < a.dead) v = 0;
  }

  // Handlers run last, so they read the finished state of the frame. What they queue waits for the
  // next Update.
  for (const auto& p : pointerEvents_) onPointer_.Invoke(p);
}

void InputService::Apply(const Raw& r) {
  switch (r.kind) {
    case Raw::Kind::Key: {
      int k = int(r.key);
      // Compared with the held state, so key repeat from a backend causes no second press.
      if (r.down && !keys_[k]) keysDown_[k] = true;
      if (!r.down && keys_[k]) keysUp_[k] = true;
      keys_[k] = r.down;
      break;
    }
    case Raw::Kind::MouseMove:
      if (mouse_ == r.pos) break;
      mouse_ = r.pos;
      pointerEvents_.push_back({PointerEvent::Type::Move, -1, mouse_});
      if (mouseFingerId_ >= 0) FingerChange(mouseFingerId_, TouchPhase::Moved, mouse_, true);
      break;
    case Raw::Kind::MouseButton: {
      int b = r.index;
      if (r.pos != mouse_) {
        mouse_ = r.pos;
        // The finger is moved before the button change, so a release ends it at the final
        // position. No Move event is added here, since the Down or Up below carries the position.
        if (mouseFingerId_ >= 0) FingerChange(mouseFingerId_, TouchPhase::Moved, mouse_, true);
      }
      if (r.down == mouseButtons_[b]) break;
      mouseButtons_[b] = r.down;
      (r.down ? mouseDown_ : mouseUp_)[b] = true;
      if (b != 0) break;
      pointerEvents_.push_back(
          {r.down ? PointerEvent::Type::Down : PointerEvent::Type::Up, -1, mouse_});
      if (!mouseAsTouch_) break;
      if (r.down) {
        int id = 0;
        // Takes the lowest unused id: with screen fingers 0 and 1 down the mouse gets 2. Fingers
        // that ended this frame are still listed and keep their ids taken.
        while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
          return f.id == id;
        }))
          ++id;
        mouseFingerId_ = id;
        FingerChange(id, TouchPhase::Began, mouse_, true);
      } else if (mouseFingerId_ >= 0) {
        FingerChange(mouseFingerId_, TouchPhase::Ended, mouse_, true);
        mouseFingerId_ = -1;
      }
      break;
    }
    case Raw::Kind::Wheel:
      wheel_ += r.amount;
      break;
    case Raw::Kind::Finger: {
      // A screen finger whose id the mouse finger holds moves the mouse finger aside.
      for (auto& f : fingers_)
        if (f.id == r.index && f.fromMouse && r.phase == TouchPhase::Began) {
          // The mouse finger still counts under its old id, so the search cannot return the id the
          // screen finger needs. If both want 0, the mouse moves to 1 or higher.
          int id = 0;
          while (std::any_of(fingers_.begin(), fingers_.end(),
                             [&](const Finger& g) { return g.id == id; }))
            ++id;
          f.id = mouseFingerId_ = id;
        }
      FingerChange(r.index, r.phase, r.pos, false);
      auto type = r.phase == TouchPhase::Began ? PointerEvent::Type::Down
                  : (r.phase == TouchPhase::Ended || r.phase == TouchPhase::Canceled)
                      ? PointerEvent::Type::Up
                      : PointerEvent::Type::Move;
      pointerEvents_.push_back({type, r.index, r.pos});
      break;
    }
    case Raw::Kind::ReleaseAll:
      ReleaseEverything();
      break;
  }
}

void InputService::FingerChange(int id, TouchPhase phase, Vec2 pos, bool fromMouse) {
  // Both id and source must match, so screen events cannot alter the mouse finger.
  auto it = std::find_if(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.id == id && f.fromMouse == fromMouse; });
  if (it == fingers_.end()) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) return;  // unknown finger
    // A first Moved or Stationary also starts the finger as Began, with both positions equal so
    // that its delta is 0.
    fingers_.push_back({id, pos, pos, TouchPhase::Began, fromMouse});
    return;
  }
  Finger& f = *it;
  if (f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled) return;
  f.pos = pos;
  if (phase == TouchPhase::Began) phase = TouchPhase::Moved;  // a repeated down
  if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
    // A new finger that moves in its first frame keeps Began, though its position and delta do
    // change.
    if (f.phase != TouchPhase::Began && f.pos != f.lastPos) f.phase = TouchPhase::Moved;
  } else {
    f.phase = phase;
  }
}

// Works on the state directly rather than through queued releases. Only keys and buttons that were
// held get a released flag, and open fingers become Canceled, to be erased by the next Update.
void InputService::ReleaseEverything() {
  pads_.QueueReleaseAll();
  for (int k = 0; k < int(Key::Count); ++k)
    if (keys_[k]) keys_[k] = false, keysUp_[k] = true;
  for (int b = 0; b < 3; ++b)
    if (mouseButtons_[b]) mouseButtons_[b] = false, mouseUp_[b] = true;
  if (mouseFingerId_ >= 0) pointerEvents_.push_back({PointerEvent::Type::Up, -1, mouse_});
  mouseFingerId_ = -1;
  for (auto& f : fingers_) {
    if (f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled) continue;
    f.phase = TouchPhase::Canceled;
    // The mouse finger is skipped because its Up was already sent above under pointer id -1.
    if (!f.fromMouse) pointerEvents_.push_back({PointerEvent::Type::Up, f.id, f.pos});
  }
}

// Several keys on one side count once, and opposite sides cancel: Left with A gives -1, Left with
// D gives 0.
float InputService::RawValue(const AxisSettings& a) const {
  float v = 0;
  for (Key k : a.negative)
    if (keys_[int(k)]) { v -= 1; break; }
  for (Key k : a.positive)
    if (keys_[int(k)]) { v += 1; break; }
  return v;
}

bool InputService::GetKey(Key key) const { return int(key) > 0 && int(key) < int(Key::Count) && keys_[int(key)]; }
bool InputService::GetKeyDown(Key key) const { return int(key) > 0 && int(key) < int(Key::Count) && keysDown_[int(key)]; }
bool InputService::GetKeyUp(Key key) const { return int(key) > 0 && int(key) < int(Key::Count) && keysUp_[int(key)]; }
// Mouse buttons count as keys here.
bool InputService::AnyKey() const {
  return std::any_of(std::begin(keys_), std::end(keys_), [](bool b) { return b; }) ||
         mouseButtons_[0] || mouseButtons_[1] || mouseButtons_[2];
}
bool InputService::AnyKeyDown() const {
  return std::any_of(std::begin(keysDown_), std::end(keysDown_), [](bool b) { return b; }) ||
         mouseDown_[0] || mouseDown_[1] || mouseDown_[2];
}

float InputService::GetAxis(const std::string& name) const {
  auto it = axisValues_.find(name);
  if (it != axisValues_.end()) return it->second;
  // insert reports true only for a name not yet in the set, so each unknown name is logged once. A
  // defined axis without a value yet returns 0 with no message.
  if (!axes_.count(name) && warnedAxes_.insert(name).second)
    Log::Error("input: no axis named '" + name + "'");
  return 0;
}
float InputService::GetAxisRaw(const std::string& name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return RawValue(it->second);
  if (warnedAxes_.insert(name).second) Log::Error("input: no axis named '" + name + "'");
  return 0;
}
bool InputService::GetButton(const std::string& name) const { return GetAxisRaw(name) != 0; }
bool InputService::GetButtonDown(const std::string& name) const {
  auto it = axes_.find(name);
  // For an unknown name GetAxisRaw logs the error and returns 0, so the result is false.
  if (it == axes_.end()) return GetAxisRaw(name) != 0;
  // Looks at single keys, not the axis: with Left held, pressing A reports "Horizontal" as pressed
  // again.
  for (Key k : it->second.positive) if (keysDown_[int(k)]) return true;
  for (Key k : it->second.negative) if (keysDown_[int(k)]) return true;
  return false;
}
bool InputService::GetButtonUp(const std::string& name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) return GetAxisRaw(name) != 0;
  for (Key k : it->second.positive) if (keysUp_[int(k)]) return true;
  for (Key k : it->second.negative) if (keysUp_[int(k)]) return true;
  return false;
}

bool InputService::GetMouseButton(int b) const { return InRange(b) && mouseButtons_[b]; }
bool InputService::GetMouseButtonDown(int b) const { return InRange(b) && mouseDown_[b]; }
bool InputService::GetMouseButtonUp(int b) const { return InRange(b) && mouseUp_[b]; }

// The reference points into touches_, which the next Update rebuilds, so copy the touch to keep it
// longer. A bad index logs an error and gives a shared default touch.
const Touch& InputService::GetTouch(int index) const {
  static const Touch none{};
  if (index < 0 || index >= int(touches_.size())) {
    Log::Error("input: no touch at index " + std::to_string(index));
    return none;
  }
  return touches_[index];
}

}  // namespace km
