#pragma once
// The SDL2 backend: turns SDL events into input events (keys, mouse, touch fingers).
// The window loop polls SDL and hands every event here. Game controllers come through SDL's
// game controller API (opened as SDL reports them, closed when they are unplugged).
#include <SDL2/SDL_events.h>

#include <utility>
#include <vector>

#include "engine/input/input.h"

namespace km {

class SdlInput {
 public:
  // `windowHeight` flips SDL's top-left y to our bottom-left pixels.
  explicit SdlInput(InputService& input);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;
  void SetWindowSize(int width, int height) { width_ = width, height_ = height; }
  // True when the event was an input event.
  bool Handle(const SDL_Event& e);
  static Key KeyFromSdl(SDL_Keycode code);

 private:
  void ControllerAdded(int deviceIndex);
  void ControllerRemoved(int instanceId);
  void OpenAccelerometer();
  InputService& input_;
  bool controllersInit_ = false;
  std::vector<std::pair<int, struct _SDL_GameController*>> controllers_;  // instance id, device
  bool sensorsInit_ = false;
  struct _SDL_Sensor* accelerometer_ = nullptr;
  int width_ = 1280, height_ = 720;
};

}  // namespace km
