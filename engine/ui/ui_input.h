#pragma once
// What the UI's input module reads from the pointer devices: the answers of the engine's
// default input (the InputService of the current engine), or of an override that a
// component installs in the module (a browser host's forwarded touches).
#include <string>

#include "engine/input/input.h"

namespace km {

class UiInput {
 public:
  virtual ~UiInput() = default;
  // The default answers: the desktop has a mouse and reports no touch screen of its own
  // (fingers reach the UI through the device path either way).
  virtual bool TouchSupported() const { return false; }
  virtual bool MousePresent() const { return true; }
  virtual int TouchCount() const { return Input::touchCount(); }
  virtual Touch GetTouch(int index) const;
  virtual Vec2 MousePosition() const { return Input::mousePosition(); }
  virtual bool GetMouseButton(int button) const { return Input::GetMouseButton(button); }
  virtual bool GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
  virtual bool GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
  virtual float GetAxisRaw(const std::string& axis) const { return Input::GetAxisRaw(axis); }
  virtual bool GetButtonDown(const std::string& button) const { return Input::GetButtonDown(button); }

  // The engine's default input (one shared object: it holds no state).
  static UiInput& Default();
};

}  // namespace km
