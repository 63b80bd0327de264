/*
 * Turns SDL surfaces and picture files into packed RGBA; LoadPicture finds and decodes a file,
 * then hands its surface to TakeSurfacePixels.
 */
#include "engine/render/sdl_pixels.h"

#include <SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace km {

bool TakeSurfacePixels(SDL_Surface* surface, PixelImage& out) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  // Freed before the check, so the caller's surface is released on failure too.
  SDL_FreeSurface(surface);
  if (!c) return false;
  out.width = c->w;
  out.height = c->h;
  out.rgba.resize(size_t(c->w) * c->h * 4);
  SDL_LockSurface(c);
  // Copied row by row because pitch may exceed width * 4.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&out.rgba[size_t(y) * c->w * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                size_t(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return true;
}

bool LoadPicture(const std::string& path, PixelImage& out) {
  auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
  if (!file) return false;
  SDL_Surface* s = IMG_Load(file->c_str());
  if (!s) {
    Log::Error("picture '" + path + "': " + IMG_GetError());
    return false;
  }
  return TakeSurfacePixels(s, out);
}

}  // namespace km
