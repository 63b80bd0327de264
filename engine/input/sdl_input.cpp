#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>

namespace km {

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

bool SdlInput::Handle(const SDL_Event& e) {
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
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      int b = e.button.button == SDL_BUTTON_LEFT    ? 0
              : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b >= 0)
        input_.QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, flip(e.button.x, e.button.y));
      return true;
    }
    case SDL_MOUSEWHEEL:
      input_.QueueMouseWheel(float(e.wheel.y));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch coordinates are 0..1 of the window.
      Vec2 p{e.tfinger.x * width_, (1 - e.tfinger.y) * height_};
      TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                      : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      input_.QueueFinger(int(e.tfinger.fingerId & 0x7fffffff), ph, p);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace km
