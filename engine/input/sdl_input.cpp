/*
 * Translates SDL events into calls on the InputService and owns the SDL devices behind them. The
 * constructor starts the gamepad and sensor subsystems, and a failure of either leaves keyboard,
 * mouse and touch working. Handle then takes one event at a time, opens and closes pads as SDL
 * announces them, and converts coordinates, key codes and axis values to the engine's conventions.
 * Pointer positions depend on the stored window size, so SetWindowSize has to follow a resize
 * before later pointer events are handled.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace km {

SdlInput::SdlInput(InputService& input) : input_(input) {
  // Pads already plugged in are reported as "added" events by SDL after this.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) controllersInit_ = true;
  else Log::Warning(fmt::format("Gamepads unavailable: {}", SDL_GetError()));
  OpenAccelerometer();
}

// The first accelerometer SDL reports (phones and tablets; desktops usually have none).
void SdlInput::OpenAccelerometer() {
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
  // Set even if no accelerometer turns up below, because the destructor must balance the
  // successful init.
  sensorsInit_ = true;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    // One that fails to open is passed over and the search goes on.
    if (SDL_Sensor* s = SDL_SensorOpen(i)) {
      accelerometer_ = s;
      input_.SetAccelerometerPresent(true);
      // SDL may have no name for a sensor and return null, which must not reach the formatter.
      Log::Info(fmt::format("Accelerometer: {}", SDL_SensorGetName(s) ? SDL_SensorGetName(s) : "?"));
      return;
    }
  }
}

// Devices are closed before their subsystem quits, while their handles are still valid. Each quit
// depends on its own flag, so a failed init is not balanced by mistake.
SdlInput::~SdlInput() {
  if (accelerometer_) SDL_SensorClose(accelerometer_);
  if (sensorsInit_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  for (auto& [id, gc] : controllers_) SDL_GameControllerClose(gc);
  if (controllersInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::ControllerAdded(int deviceIndex) {
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) {
    Log::Warning(fmt::format("A gamepad could not be opened: {}", SDL_GetError()));
    return;
  }
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  for (auto& c : controllers_)
    if (c.first == id) {  // already open (the same pad reported again)
      // SDL counts opens of the same pad, so this gives back only the extra open and the stored
      // handle stays valid.
      SDL_GameControllerClose(gc);
      return;
    }
  controllers_.push_back({id, gc});
  input_.Pads().QueueConnected(id);
}

// An id that is not in the list, such as a pad that could not be opened, is ignored and queues no
// removal.
void SdlInput::ControllerRemoved(int instanceId) {
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (controllers_[i].first == instanceId) {
      SDL_GameControllerClose(controllers_[i].second);
      controllers_.erase(controllers_.begin() + long(i));
      input_.Pads().QueueRemoved(instanceId);
      return;
    }
}

namespace {
PadButton PadButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    // Buttons without a match here, such as the stick clicks, become Count.
    default: return PadButton::Count;
  }
}
}  // namespace

// Letters, digits and F1 to F12 are mapped by offset, so SDLK_c becomes Key::A + 2. This needs Key
// to list each of those runs consecutively and in the same order.
Key SdlInput::KeyFromSdl(SDL_Keycode c) {
  if (c >= SDLK_a && c <= SDLK_z) return Key(int(Key::A) + (c - SDLK_a));
  if (c >= SDLK_0 && c <= SDLK_9) return Key(int(Key::Digit0) + (c - SDLK_0));
  if (c >= SDLK_F1 && c <= SDLK_F12) return Key(int(Key::F1) + (c - SDLK_F1));
  switch (c) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    // Android's back button arrives as SDLK_AC_BACK and so acts as Escape.
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::None;
  }
}

// True means the event was of an input kind, even if it was then dropped, as key repeats are.
bool SdlInput::Handle(const SDL_Event& e) {
  // SDL counts rows down from the top. With a height of 720, y 0 becomes 719 and y 719 becomes 0.
  auto flip = [&](int x, int y) { return Vec2{float(x), float(height_ - 1 - y)}; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return true;
      input_.QueueKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // already seen as a finger
      input_.QueueMouseMove(flip(e.motion.x, e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // As with motion, the mouse events SDL makes up from touches would otherwise count the same
      // tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      int b = e.button.button == SDL_BUTTON_LEFT    ? 0
              : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      // Extra mouse buttons have no number here and are swallowed.
      if (b >= 0)
        input_.QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, flip(e.button.x, e.button.y));
      return true;
    }
    case SDL_MOUSEWHEEL:
      input_.QueueMouseWheel(float(e.wheel.y));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    // In a window 720 high, a touch at y 0.25 lands at 540 from the bottom.
    case SDL_FINGERUP: {
      // Touch coordinates are 0..1 of the window.
      Vec2 p{e.tfinger.x * width_, (1 - e.tfinger.y) * height_};
      TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                      : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      // SDL's finger ids are 64 bits wide. Keeping the low 31 bits fits them in an int that is
      // never negative.
      input_.QueueFinger(int(e.tfinger.fingerId & 0x7fffffff), ph, p);
      return true;
    }
    case SDL_SENSORUPDATE:
      // Readings from any other sensor are consumed without being used.
      if (accelerometer_ && e.sensor.which == SDL_SensorGetInstanceID(accelerometer_)) {
        // SDL gives m/s^2; the game reads g.
        constexpr float kG = 9.80665f;
        input_.SetAcceleration({e.sensor.data[0] / kG, e.sensor.data[1] / kG, e.sensor.data[2] / kG});
      }
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, valid only for opening the pad. The removal,
      // button and axis events carry the instance id instead, which is why controllers_ is keyed
      // by that.
      ControllerAdded(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      ControllerRemoved(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      input_.Pads().QueueButton(e.cbutton.which, PadButtonFromSdl(e.cbutton.button),
                                e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    // The two divisors make both ends exact: 32767 gives 1 and -32768 gives -1.
    case SDL_CONTROLLERAXISMOTION: {
      // SDL's sticks are -32768 .. 32767 with down positive; ours have up positive.
      float v = e.caxis.value >= 0 ? e.caxis.value / 32767.f : e.caxis.value / 32768.f;
      PadAxis a = PadAxis::Count;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: a = PadAxis::LeftX; break;
        case SDL_CONTROLLER_AXIS_LEFTY: a = PadAxis::LeftY, v = -v; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: a = PadAxis::RightX; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: a = PadAxis::RightY, v = -v; break;
        // SDL's triggers rest at 0 and only go positive, so v runs from 0 to 1 and needs no flip.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = PadAxis::TriggerLeft; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = PadAxis::TriggerRight; break;
        default: break;
      }
      input_.Pads().QueueAxis(e.caxis.which, a, v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace km
