#pragma once
// The SDL2 backend: turns SDL events into input events (keys, mouse, touch fingers).
// The window loop polls SDL and hands every event here.
#include <SDL2/SDL_events.h>

#include "engine/input/input.h"

namespace km {

class SdlInput {
 public:
  // `windowHeight` flips SDL's top-left y to our bottom-left pixels.
  explicit SdlInput(InputService& input) : input_(input) {}
  void SetWindowSize(int width, int height) { width_ = width, height_ = height; }
  // True when the event was an input event.
  bool Handle(const SDL_Event& e);
  static Key KeyFromSdl(SDL_Keycode code);

 private:
  InputService& input_;
  int width_ = 1280, height_ = 720;
};

}  // namespace km
